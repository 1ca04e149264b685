/*
 * Turns the DOS side of an extraction, the current directory and the archive named in a job, into
 * host paths and an open target directory. OpenTarget joins the two, and the check for files that
 * would be replaced goes through it, so it looks into the directory where members would land.
 * Failures travel as a Result with a reason, except in that check, which then reports no jobs.
 * Per-job results keep the index of the job in the list passed in.
 */
#include "host/extraction_target.h"

#include <system_error>

#include "pure/fixed_text.h"

namespace kivo {
namespace {

namespace fsys = std::filesystem;

// Whether a path lies at or below root (both canonical).
bool Inside(const fsys::path& path, const fsys::path& root) {
  // Compares whole components: from root /a/b, the path /a/b/c gives c, while /a/bc gives ../bc
  // and is outside.
  const fsys::path rel = path.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

Result<fsys::path> CurrentTargetPath(const DosFileSystem& fs) {
  const char drive = fs.CurrentDrive();
  const auto dir = fs.Resolve(std::string(1, drive) + ":" + fs.CurrentDir(drive));
  const auto root = fs.DriveRoot(drive);
  if (!dir || !root) return Failure("the current directory is gone");
  std::error_code ec;
  fsys::path real = fsys::canonical(*dir, ec);
  if (ec) return Failure(ec, "the current directory is gone");
  // Both paths have their links resolved before they are compared, since Inside works on the text
  // alone.
  const fsys::path real_root = fsys::canonical(*root, ec);
  if (ec) return Failure(ec, "the current drive is gone");
  if (real != real_root && !Inside(real, real_root)) return Failure("the current directory is outside its drive");
  return real;
}

Result<fsys::path> ArchiveOfJob(const DosFileSystem& fs, const MemberJob& job) {
  const std::string dos = job.command.operands.empty() ? "" : std::string(TrimBlanks(job.command.operands[0]));
  auto archive = fs.Resolve(dos);
  if (!archive) return Failure("cannot find the archive " + dos);
  return std::move(*archive);
}

Result<TargetDirectory> OpenTarget(const DosFileSystem& fs, const fsys::path& archive) {
  const Result<fsys::path> target = CurrentTargetPath(fs);
  if (!target) return target.failure();
  return TargetDirectory::Open(*target, IdentityOf(archive));
}

// The indexes are those in jobs, not positions among the jobs that passed the tests. A landing
// path that does not parse is passed over here; LandingPathsOf gives the reason for it.
std::vector<size_t> JobsReplacingFiles(const TargetDirectory& target, const std::vector<MemberJob>& jobs) {
  std::vector<size_t> replaced;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (!jobs[i].refused.empty() || IsDirectoryJob(jobs[i])) continue;
    const Result<LandingPath> path = ParseLandingPath(jobs[i].landing);
    if (path && target.Look(*path) == Standing::kFile) replaced.push_back(i);
  }
  return replaced;
}

std::vector<size_t> JobsReplacingFiles(const DosFileSystem& fs, const std::vector<MemberJob>& jobs) {
  if (jobs.empty()) return {};
  // Only the first job's archive is looked up, so all the jobs must belong to the same one.
  const Result<fsys::path> archive = ArchiveOfJob(fs, jobs.front());
  if (!archive) return {};
  const Result<TargetDirectory> target = OpenTarget(fs, *archive);
  if (!target) return {};
  return JobsReplacingFiles(*target, jobs);
}

std::vector<std::optional<LandingPath>> LandingPathsOf(const std::vector<MemberJob>& jobs, ExtractionReport& report) {
  // Drops any outcomes the report held and leaves one for each job, so that report.members, the
  // returned paths and jobs share their indexes. A path without a value means the reason is
  // already in the report.
  report.members.assign(jobs.size(), {});
  std::vector<std::optional<LandingPath>> paths(jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (!jobs[i].refused.empty()) {
      report.members[i].reason = jobs[i].refused;
      continue;
    }
    Result<LandingPath> parsed = ParseLandingPath(jobs[i].landing);
    if (!parsed) {
      report.members[i].reason = parsed.failure().why();
      continue;
    }
    paths[i] = *std::move(parsed);
  }
  return paths;
}

// The test for an empty path must come first, as back() needs a character: "SUB/" is a directory,
// "SUB/A.TXT" and "" are not.
bool IsDirectoryJob(const MemberJob& job) { return !job.landing.empty() && job.landing.back() == '/'; }

}  // namespace kivo

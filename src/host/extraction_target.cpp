#include "host/extraction_target.h"

#include <system_error>

#include "pure/fixed_text.h"

namespace kivo {
namespace {

namespace fsys = std::filesystem;

// Whether a path lies at or below root (both canonical).
bool Inside(const fsys::path& path, const fsys::path& root) {
  const fsys::path rel = path.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

std::variant<fsys::path, std::string> CurrentTargetPath(const DosFileSystem& fs) {
  const char drive = fs.CurrentDrive();
  const auto dir = fs.Resolve(std::string(1, drive) + ":" + fs.CurrentDir(drive));
  const auto root = fs.DriveRoot(drive);
  if (!dir || !root) return std::string("the current directory is gone");
  std::error_code ec;
  const fsys::path real = fsys::canonical(*dir, ec);
  if (ec) return std::string("the current directory is gone");
  const fsys::path real_root = fsys::canonical(*root, ec);
  if (ec) return std::string("the current drive is gone");
  if (real != real_root && !Inside(real, real_root)) return std::string("the current directory is outside its drive");
  return real;
}

std::variant<fsys::path, std::string> ArchiveOfJob(const DosFileSystem& fs, const MemberJob& job) {
  const std::string dos = job.command.operands.empty() ? "" : std::string(TrimBlanks(job.command.operands[0]));
  const auto archive = fs.Resolve(dos);
  if (!archive) return "cannot find the archive " + dos;
  return *archive;
}

std::variant<TargetDirectory, std::string> OpenTarget(const DosFileSystem& fs, const fsys::path& archive) {
  const auto target = CurrentTargetPath(fs);
  if (const auto* why = std::get_if<std::string>(&target)) return *why;
  std::string error;
  auto dir = TargetDirectory::Open(std::get<fsys::path>(target), IdentityOf(archive), &error);
  if (!dir) return error;
  return std::move(*dir);
}

std::vector<size_t> JobsReplacingFiles(const TargetDirectory& target, const std::vector<MemberJob>& jobs) {
  std::vector<size_t> replaced;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (!jobs[i].refused.empty() || IsDirectoryJob(jobs[i])) continue;
    const auto path = ParseLandingPath(jobs[i].landing);
    if (const auto* parsed = std::get_if<LandingPath>(&path); parsed && target.Look(*parsed) == Standing::kFile) {
      replaced.push_back(i);
    }
  }
  return replaced;
}

bool IsDirectoryJob(const MemberJob& job) { return !job.landing.empty() && job.landing.back() == '/'; }

}  // namespace kivo

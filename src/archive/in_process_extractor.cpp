#include "archive/in_process_extractor.h"

#include <map>
#include <optional>
#include <string>

#include "archive/byte_source.h"
#include "archive/libarchive_extractor.h"
#include "archive/member_path.h"
#include "host/extraction_target.h"
#include "host/landing.h"
#include "host/member_files.h"
#include "pure/fixed_text.h"

namespace kivo {
namespace {

namespace fsys = std::filesystem;

// Writes whatever member comes under one fixed path (the copy to view).
class RenamingSink final : public MemberSink {
 public:
  RenamingSink(MemberSink& sink, std::vector<std::string> parts) : sink_(sink), parts_(std::move(parts)) {}
  Result<void> MakeDirectory(const std::vector<std::string>&) override { return {}; }
  Result<void> BeginFile(const std::vector<std::string>&, bool executable) override {
    return sink_.BeginFile(parts_, executable);
  }
  Result<void> Write(std::string_view bytes) override { return sink_.Write(bytes); }
  Result<void> EndFile(bool keep, std::optional<FileTime> modified) override {
    return sink_.EndFile(keep, modified);
  }
  void RemoveFile(const std::vector<std::string>&) override { sink_.RemoveFile(parts_); }

 private:
  MemberSink& sink_;
  std::vector<std::string> parts_;
};

std::string SinkProblem(const Failure& failure) {
  return "cannot write into the private directory: " + failure.why();
}

}  // namespace

std::vector<size_t> InProcessExtractor::WouldReplace(const std::vector<MemberJob>& jobs) {
  return JobsReplacingFiles(fs_, jobs);
}

ExtractionReport InProcessExtractor::Extract(const std::vector<MemberJob>& jobs, const ExtractionProgress& progress) {
  ExtractionReport report;
  const std::vector<std::optional<LandingPath>> paths = LandingPathsOf(jobs, report);
  Batch batch;  // the files: the directories need no pass over the archive
  bool any = false;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (!paths[i]) continue;
    if (!paths[i]->directory) batch.push_back(i);
    any = true;
  }
  if (!any) return report;
  const auto fail = [&](const std::vector<size_t>& which, const std::string& why) {
    for (size_t i : which) report.members[i].reason = why;
    return report;
  };
  std::vector<size_t> all;
  for (size_t i = 0; i < jobs.size(); ++i)
    if (paths[i]) all.push_back(i);

  const Result<fsys::path> archive = ArchiveOfJob(fs_, jobs.front());
  if (!archive) return fail(all, archive.failure().why());
  const Result<TargetDirectory> opened = OpenTarget(fs_, *archive);
  if (!opened) return fail(all, opened.failure().why());
  const TargetDirectory& target = *opened;

  // The members no pass is needed for are done first: the refused ones, and
  // the directories, which are made.
  bool stopped = false;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (paths[i] && !paths[i]->directory) continue;
    if (stopped) {
      if (paths[i]) report.members[i].reason = kStoppedBeforeIt;
      continue;
    }
    if (paths[i]) report.members[i] = target.MakeDirectory(*paths[i]);
    stopped = progress.done && !progress.done(i);
  }
  if (batch.empty()) return report;
  if (stopped || (progress.starting && !progress.starting(batch))) return fail(batch, std::string(kStoppedBeforeIt));

  // The archive as the drive gives it: a regular file, opened without blocking.
  const std::string archive_dos(TrimBlanks(jobs.front().command.operands.front()));
  const auto file = fs_.OpenRead(archive_dos);
  if (!file) return fail(batch, "cannot open the archive: " + file.failure().why());
  Result<std::unique_ptr<Landing>> made = Landing::Make(target);
  if (!made) return fail(batch, made.failure().why());
  const std::unique_ptr<Landing>& landing = *made;
  // The distinct names asked for, each with the jobs that name it.
  std::vector<std::string> names;
  std::vector<std::vector<size_t>> jobs_of_name;
  {
    std::map<std::string_view, size_t> known;
    for (size_t i : batch) {
      const auto [at, added] = known.emplace(jobs[i].name, names.size());
      if (added) {
        names.push_back(jobs[i].name);
        jobs_of_name.emplace_back();
      }
      jobs_of_name[at->second].push_back(i);
    }
  }
  // Each member lands as soon as the pass has written it, and is done then,
  // the first time its name is met. A later member of the same name (the
  // listing held only the first) lands over it, as in tar; what landed
  // decides, so one refused leaves the earlier standing.
  std::vector<bool> met(jobs.size(), false);
  bool go_on = true;
  const auto land = [&](size_t name, const MemberOutcome& outcome) {
    for (size_t i : jobs_of_name[name]) {
      if (outcome.extracted) {
        const Result<MemberPath> written = SplitMemberPath(jobs[i].name);
        report.members[i] = landing->Land(written ? written->Joined() : std::string(), *paths[i]);
      } else if (!report.members[i].landed) {
        report.members[i].reason = outcome.reason;
      }
      if (!met[i]) {
        met[i] = true;
        if (progress.done && !progress.done(i)) go_on = false;
      }
    }
    return go_on;
  };
  std::vector<MemberOutcome> outcomes;
  {
    auto sink = MemberFiles::Open(landing->dir_fd());
    if (!sink) {
      (void)landing->Remove();
      return fail(batch, SinkProblem(sink.failure()));
    }
    outcomes = ExtractLibarchiveMembers(FileBytes(*file), names, *sink, stop_, land);
  }
  // The members never met whole: not in the archive, cut short, not reached, stopped before.
  for (size_t name = 0; name < names.size(); ++name) {
    for (size_t i : jobs_of_name[name])
      if (!met[i]) report.members[i].reason = outcomes[name].reason;
  }
  if (const Result<void> removed = landing->Remove(); !removed) {
    report.problem = "left " + landing->dir().filename().string() + " behind: " + removed.failure().why();
  }
  return report;
}

ExtractRun InProcessExtractor::ExtractInto(const MemberJob& job, const fsys::path& dir) {
  ExtractRun into;
  into.result.started = false;
  into.written = job.landing;
  const auto fail = [&](std::string why) {
    into.result.error = into.reason = std::move(why);
    return into;
  };
  if (!job.refused.empty()) return fail(job.refused);
  const std::string archive_dos(job.command.operands.empty() ? "" : TrimBlanks(job.command.operands.front()));
  const auto file = fs_.OpenRead(archive_dos);
  if (!file) return fail("cannot open the archive: " + file.failure().why());
  auto sink = MemberFiles::OpenDirectory(dir);
  if (!sink) return fail(SinkProblem(sink.failure()));
  RenamingSink copy(*sink, {job.landing});
  const std::vector<MemberOutcome> outcomes = ExtractLibarchiveMembers(FileBytes(*file), {&job.name, 1}, copy, stop_);
  into.result.started = true;
  if (!outcomes.front().extracted) {
    into.result.exit_status = 1;
    into.result.error = into.reason = outcomes.front().reason;
  }
  return into;
}

}  // namespace kivo

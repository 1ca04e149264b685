#include "host/external_extractor.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "host/extraction_target.h"
#include "host/landing.h"

namespace kivo {
namespace {

namespace fsys = std::filesystem;

bool Has8Bit(std::string_view name) {
  for (char c : name) {
    if (static_cast<uint8_t>(c) >= 0x80) return true;
  }
  return false;
}

// unzip converts the name's 8-bit bytes through its code page tables.
bool Converted(const MemberJob& job) { return ZipJob(job) && job.dos_code_page && Has8Bit(job.name); }

// One message of the program: a line and the lines indented below it,
// joined with "; ", runs of blanks made one.
std::vector<std::string> Messages(std::string_view captured) {
  std::vector<std::string> messages;
  size_t start = 0;
  while (start < captured.size()) {
    size_t end = captured.find('\n', start);
    if (end == std::string_view::npos) end = captured.size();
    const std::string_view line = captured.substr(start, end - start);
    start = end + 1;
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos) continue;
    std::string text;
    bool blank = false;
    for (char c : line.substr(indent)) {
      if (c == ' ' || c == '\t' || c == '\r') {
        blank = true;
        continue;
      }
      if (blank && !text.empty()) text += ' ';
      blank = false;
      text += c;
    }
    if (indent >= 5 && !messages.empty()) messages.back() += "; " + text;
    else messages.push_back(text);
  }
  return messages;
}

// Where `name` stands in text as a word of its own (blanks or the ends
// around it, or a full stop after it); npos when it does not.
size_t FindWord(const std::string& text, const std::string& name) {
  if (name.empty()) return std::string::npos;
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const size_t after = at + name.size();
    const bool before_ok = at == 0 || text[at - 1] == ' ';
    const bool after_ok = after == text.size() || text[after] == ' ' || text[after] == ';' ||
                          (text[after] == '.' && (after + 1 == text.size() || text[after + 1] == ' '));
    if (before_ok && after_ok) return at;
  }
  return std::string::npos;
}

std::string WithoutName(std::string text, size_t at, size_t length) {
  text.erase(at, length);
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  for (size_t p; (p = out.find(" ;")) != std::string::npos;) out.erase(p, 1);
  for (size_t p; (p = out.find(" .")) != std::string::npos;) out.erase(p, 1);
  while (!out.empty() && (out.back() == ' ' || out.back() == '.' || out.back() == ';' || out.back() == ':')) {
    out.pop_back();
  }
  return out;
}

std::string NotWritten() { return "the extractor wrote no file for it"; }

}  // namespace

bool ZipJob(const MemberJob& job) {
  return job.command.program == Program::kZipExtract || job.command.program == Program::kZipExtractForView;
}

std::string WrittenName(const MemberJob& job) {
  if (!ZipJob(job)) return job.name;  // arc writes the name as it stands
  if (Converted(job)) return {};
  std::string written = job.name;
  // unzip takes an MS-DOS name's backslashes for separators when it has no '/'.
  if (job.from_msdos && written.find('/') == std::string::npos) {
    for (char& c : written) {
      if (c == '\\') c = '/';
    }
  }
  return written;
}

std::string Selector(const MemberJob& job) {
  if (!ZipJob(job)) return job.name;
  const bool converted = Converted(job);
  std::string out;
  for (size_t i = 0; i < job.name.size(); ++i) {
    const char c = job.name[i];
    if (converted && static_cast<uint8_t>(c) >= 0x80) {
      out += '?';  // one byte for one: the conversion keeps the length
      continue;
    }
    // A leading '-' is escaped too, so no name reads as an option of unzip.
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\' || (i == 0 && c == '-')) out += '\\';
    out += c;
  }
  return out;
}

std::vector<Batch> MakeBatches(const std::vector<MemberJob>& jobs) {
  std::vector<Batch> known, alone;
  size_t bytes = 0;
  for (size_t i = 0; i < jobs.size(); ++i) {
    const MemberJob& job = jobs[i];
    if (!job.refused.empty() || job.landing.empty() || IsDirectoryJob(job)) continue;
    if (WrittenName(job).empty()) {
      alone.push_back({i});
      continue;
    }
    const size_t size = Selector(job).size() + 1;
    if (known.empty() || known.back().size() == kBatchMembers || bytes + size > kBatchBytes) {
      known.emplace_back();
      bytes = 0;
    }
    known.back().push_back(i);
    bytes += size;
  }
  known.insert(known.end(), alone.begin(), alone.end());
  return known;
}

ProcessSpec ExtractorSpec(const fsys::path& archive, const std::vector<const MemberJob*>& batch,
                          const fsys::path& private_dir) {
  ProcessSpec spec;
  spec.cwd = private_dir;
  spec.input = Stream::kNull;
  spec.output = Stream::kCapture;
  spec.error = Stream::kCapture;
  const bool zip = !batch.empty() && ZipJob(*batch.front());
  if (zip) {
    // Overwrite (only a member stored twice meets itself here), quiet but for errors.
    spec.argv = {"unzip", "-o", "-qq", archive.string()};
    spec.unset_env = {"UNZIP", "UNZIPOPT"};
    spec.set_env = {{"LC_ALL", "C.UTF-8"}};
  } else {
    // x: extract; o: overwrite without asking.
    spec.argv = {"arc", "xo", archive.string()};
  }
  for (const MemberJob* job : batch) spec.argv.push_back(Selector(*job));
  return spec;
}

std::string ExtractorReason(const ProcessResult& run, const MemberJob& job) {
  if (!run.started) return run.error;
  const std::vector<std::string> messages = Messages(run.captured);
  for (const std::string& name : {job.name, WrittenName(job)}) {
    for (const std::string& message : messages) {
      if (const size_t at = FindWord(message, name); at != std::string::npos) {
        const std::string reason = WithoutName(message, at, name.size());
        if (!reason.empty()) return reason;
      }
    }
  }
  // 1 is a warning (bytes before the archive, say): what landed decides.
  if (run.exit_status > 1) {
    if (!messages.empty()) return messages.front();
    return (ZipJob(job) ? std::string("unzip") : std::string("arc")) + " ended with status " +
           std::to_string(run.exit_status);
  }
  return NotWritten();
}

std::vector<size_t> ExternalExtractor::WouldReplace(const std::vector<MemberJob>& jobs) {
  return JobsReplacingFiles(fs_, jobs);
}

ExtractionReport ExternalExtractor::Extract(const std::vector<MemberJob>& jobs, const ExtractionProgress& progress) {
  ExtractionReport report;
  bool stopped = false;
  const auto done = [&](size_t i) {
    if (progress.done && !progress.done(i)) stopped = true;
  };
  const std::vector<std::optional<LandingPath>> paths = LandingPathsOf(jobs, report);
  const bool any = std::any_of(paths.begin(), paths.end(), [](const auto& path) { return path.has_value(); });
  if (!any) return report;
  auto fail_all = [&](const std::string& why) {
    for (size_t i = 0; i < jobs.size(); ++i)
      if (paths[i]) report.members[i].reason = why;
    return report;
  };

  const Result<fsys::path> archive = ArchiveOfJob(fs_, jobs.front());
  if (!archive) return fail_all(archive.failure().why());
  const Result<TargetDirectory> target = OpenTarget(fs_, *archive);
  if (!target) return fail_all(target.failure().why());
  const TargetDirectory* dir = &*target;

  // The members no run is needed for are done first: the refused ones, and
  // the directories, which are made.
  for (size_t i = 0; i < jobs.size() && !stopped; ++i) {
    if (paths[i] && paths[i]->directory) report.members[i] = dir->MakeDirectory(*paths[i]);
    if (!paths[i] || paths[i]->directory) done(i);
  }
  for (const Batch& batch : MakeBatches(jobs)) {
    if (stopped || (progress.starting && !progress.starting(batch))) {
      stopped = true;
      for (size_t i : batch) report.members[i].reason = kStoppedBeforeIt;
      continue;
    }
    Result<std::unique_ptr<Landing>> made = Landing::Make(*dir);
    if (!made) {
      for (size_t i : batch) {
        report.members[i].reason = made.failure().why();
        done(i);
      }
      continue;
    }
    const std::unique_ptr<Landing>& landing = *made;
    std::vector<const MemberJob*> members;
    for (size_t i : batch) members.push_back(&jobs[i]);
    const ProcessResult run = processes_.Run(ExtractorSpec(*archive, members, landing->dir()));
    // The whole batch is written: a stop asked for meanwhile takes effect
    // after it is landed, before the next run.
    for (size_t i : batch) {
      LandingOutcome outcome = landing->Land(WrittenName(jobs[i]), *paths[i]);
      if (!outcome.landed && outcome.reason == NotWritten()) outcome.reason = ExtractorReason(run, jobs[i]);
      report.members[i] = std::move(outcome);
      done(i);
    }
    if (const Result<void> removed = landing->Remove(); !removed && report.problem.empty()) {
      report.problem = "left " + landing->dir().filename().string() + " behind: " + removed.failure().why();
    }
  }
  // Members a stop came before: those of the directories and refused ones not reached.
  if (stopped) {
    for (size_t i = 0; i < jobs.size(); ++i) {
      if (paths[i] && paths[i]->directory && !report.members[i].landed && report.members[i].reason.empty())
        report.members[i].reason = kStoppedBeforeIt;
    }
  }
  return report;
}

ExtractRun ExternalExtractor::ExtractInto(const MemberJob& job, const fsys::path& dir) {
  ExtractRun into;
  into.result.started = false;
  const Result<fsys::path> archive = ArchiveOfJob(fs_, job);
  if (!archive) {
    into.result.error = into.reason = archive.failure().why();
    return into;
  }
  const ProcessResult run = processes_.Run(ExtractorSpec(*archive, {&job}, dir));
  into.result.started = run.started;
  into.result.exit_status = run.exit_status;
  into.result.error = run.error;
  into.written = WrittenName(job);
  into.reason = ExtractorReason(run, job);
  return into;
}

}  // namespace kivo

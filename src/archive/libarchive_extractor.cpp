#include "archive/libarchive_extractor.h"

#include <cerrno>
#include <map>
#include <optional>

#include "archive/member_path.h"
#include "pure/member_extraction.h"

namespace kivo {
namespace {

constexpr size_t kBlock = 65536;

const char* Refusal(const StreamMember& member) {
  switch (member.kind) {
    case MemberKind::kSymlink: return "it is a symbolic link";
    case MemberKind::kHardlink: return "it is a hard link";
    case MemberKind::kDevice: return "it is a device";
    case MemberKind::kFifo: return "it is a FIFO";
    case MemberKind::kSocket: return "it is a socket";
    case MemberKind::kFile:
    case MemberKind::kDirectory: break;
  }
  if (member.name_cut) return "its name is too long";
  return member.encrypted ? "it is encrypted" : nullptr;
}

std::string SinkReason(const Failure& failure) {
  if (failure.code() == std::errc::file_exists) return "something of that name is in the way";
  if (failure.code() == std::errc::not_a_directory) return "a file stands where its directory should be";
  return failure.why();
}

// The outcome of one member's data: empty when it landed whole.
struct Landing {
  std::string reason;
  bool stream_failed = false;  // the archive cannot be read on
};

Landing WriteFile(LibarchiveStream& stream, const StreamMember& member, const MemberPath& path, MemberSink& sink,
                  std::vector<char>& buffer) {
  if (const Result<void> begun = sink.BeginFile(path.parts, member.executable); !begun) {
    return {SinkReason(begun.failure())};
  }
  uint64_t written = 0;
  Landing landing;
  for (;;) {
    const int64_t n = stream.Read(buffer);
    if (n < 0) {
      landing = {stream.cut_short() ? "the archive ends inside it" : stream.problem(), true};
      break;
    }
    if (n == 0) break;
    written += static_cast<uint64_t>(n);
    if (member.size && written > *member.size) {
      landing.reason = "it holds more than its header says";
      break;
    }
    if (const Result<void> wrote = sink.Write(std::string_view(buffer.data(), static_cast<size_t>(n))); !wrote) {
      landing.reason = SinkReason(wrote.failure());
      break;
    }
  }
  if (landing.reason.empty() && member.size && written < *member.size) landing.reason = "the archive ends inside it";
  std::optional<FileTime> modified;
  if (member.mtime) modified = FileTime{*member.mtime, member.mtime_nsec};
  const Result<void> closed = sink.EndFile(landing.reason.empty(), modified);
  if (landing.reason.empty() && !closed) landing.reason = SinkReason(closed.failure());
  // What is left of the member's data is passed over; a failure there ends the stream.
  if (!landing.stream_failed && !landing.reason.empty() && !stream.Skip()) landing.stream_failed = true;
  return landing;
}

}  // namespace

std::vector<MemberOutcome> ExtractLibarchiveMembers(const ByteSource& archive, std::span<const std::string> names,
                                                    MemberSink& sink, const StopRequest& stop,
                                                    const MemberMet& met) {
  std::vector<MemberOutcome> outcomes;
  std::map<std::string, size_t, std::less<>> wanted;  // name -> its outcome
  for (const auto& name : names) {
    if (wanted.emplace(name, outcomes.size()).second) outcomes.push_back({name, false, ""});
  }
  std::vector<bool> seen(outcomes.size(), false);
  size_t unseen = outcomes.size();
  const auto finish = [&](const std::string& reason) {
    for (size_t i = 0; i < outcomes.size(); ++i)
      if (!seen[i]) outcomes[i].reason = reason;
    return outcomes;
  };

  const auto stream = LibarchiveStream::Open(archive, stop);
  if (!stream) return finish(stop && stop() ? "stopped" : "the file is not an archive kivo reads");
  std::vector<char> buffer(kBlock);
  StreamMember member;
  for (;;) {
    const LibarchiveStream::Step step = stream->Next(member);
    if (step == LibarchiveStream::Step::kEnd) break;
    if (step == LibarchiveStream::Step::kFailed) {
      // Members already written stand; the rest were not reached.
      if (unseen > 0) return finish(stream->stopped() ? "stopped" : "not reached: " + stream->problem());
      break;
    }
    const auto it = wanted.find(member.name);
    if (it == wanted.end()) {
      if (!stream->Skip()) {
        if (unseen > 0) return finish(stream->stopped() ? "stopped" : "not reached: " + stream->problem());
        break;
      }
      continue;
    }
    MemberOutcome& outcome = outcomes[it->second];
    if (!seen[it->second]) seen[it->second] = true, --unseen;
    const auto go_on = [&] { return !met || met(it->second, outcome); };
    const Result<MemberPath> path = SplitMemberPath(member.name);
    const bool is_file = member.kind != MemberKind::kDirectory && path && !path->parts.empty();
    // A later member of the same name takes the place of the earlier one.
    if (outcome.extracted && path && !(is_file && Refusal(member) == nullptr)) sink.RemoveFile(path->parts);
    outcome.extracted = false;
    Landing landing;
    if (const char* refusal = Refusal(member)) {
      landing.reason = refusal;
    } else if (!path) {
      landing.reason = path.failure().why();
    } else if (!is_file) {
      if (const Result<void> made = sink.MakeDirectory(path->parts); !made) landing.reason = SinkReason(made.failure());
    } else {
      landing = WriteFile(*stream, member, *path, sink, buffer);
      if (landing.stream_failed) {
        outcome.reason = stream->stopped() ? "stopped" : landing.reason;
        if (unseen > 0) return finish(stream->stopped() ? "stopped" : "not reached: " + stream->problem());
        break;
      }
      outcome.extracted = landing.reason.empty();
      outcome.reason = landing.reason;
      if (!go_on()) return finish(std::string(kStoppedBeforeIt));
      continue;  // the data was read or passed over
    }
    outcome.extracted = landing.reason.empty();
    outcome.reason = landing.reason;
    if (!go_on()) return finish(std::string(kStoppedBeforeIt));
    if (!stream->Skip()) {
      if (unseen > 0) return finish(stream->stopped() ? "stopped" : "not reached: " + stream->problem());
      break;
    }
  }
  return finish("it is not in the archive");
}

}  // namespace kivo

// Feeds arbitrary bytes to the libarchive reader (tar in every compression,
// 7z, RAR, LHA, ISO 9660, cpio, xar, cab) and, when it lists members, to the
// extractor with a sink that only counts: listing and unpacking alike must
// stay inside their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archive/archive_window.h"
#include "archive/extraction.h"
#include "archive/libarchive_extractor.h"
#include "archive/libarchive_reader.h"
#include "archive/member_jobs.h"
#include "host/landing.h"
#include "reader_checks.h"

namespace {

// Takes what the extractor writes and checks the sink's rules are kept.
class CountingSink final : public kivo::MemberSink {
 public:
  kivo::Result<void> MakeDirectory(const std::vector<std::string>& parts) override {
    Check(parts);
    return {};
  }
  kivo::Result<void> BeginFile(const std::vector<std::string>& parts, bool) override {
    if (open_ || parts.empty()) std::abort();
    Check(parts);
    open_ = true;
    return {};
  }
  // Like a full disk past 64 MiB, so a bomb costs the run no more than that.
  kivo::Result<void> Write(std::string_view bytes) override {
    if (!open_) std::abort();
    written_ += bytes.size();
    if (written_ > (uint64_t{64} << 20)) return kivo::Failure(std::make_error_code(std::errc::no_space_on_device));
    return {};
  }
  kivo::Result<void> EndFile(bool, std::optional<kivo::FileTime>) override {
    if (!open_) std::abort();
    open_ = false;
    return {};
  }
  void RemoveFile(const std::vector<std::string>& parts) override { Check(parts); }

 private:
  // Every part is a plain name: nothing the extractor hands on leads out.
  static void Check(const std::vector<std::string>& parts) {
    for (const auto& part : parts)
      if (part.empty() || part == "." || part == ".." || part.find_first_of("/\\") != std::string::npos) std::abort();
  }
  bool open_ = false;
  uint64_t written_ = 0;
};

// What the window makes of each member: a path line that fits the frame,
// and jobs that land nowhere but below the target (or are refused).
void CheckWindowJobs(const kivo::EntryTable& entries) {
  // The members as the window hands them over: each its own copy.
  const std::vector<kivo::ArchiveEntry> owned(entries.begin(), entries.end());
  std::vector<const kivo::ArchiveEntry*> members;
  for (const auto& entry : owned) {
    members.push_back(&entry);
    if (kivo::FramePath(kivo::DisplayName(entry), kivo::kFramePathWidth).size() > kivo::kFramePathWidth) std::abort();
  }
  const auto line = [](const kivo::ArchiveEntry& e) {
    return kivo::ExtractCommand(kivo::ArchiveFormat::kLibarchive, "C:\\X.TAR ", e);
  };
  for (const kivo::MemberJob& job : kivo::JobsFor(members, entries, line)) {
    if (!job.refused.empty()) continue;
    const auto parsed = kivo::ParseLandingPath(job.landing);
    if (!parsed) std::abort();  // a refusal it should have said
  }
  for (const auto& entry : owned) {
    const kivo::MemberJob view = kivo::ViewJobFor(entry, line(entry));
    if (view.refused.empty() && (view.landing.empty() || view.landing.find('/') != std::string::npos)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kivo::MemoryBytes bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  const kivo::LibarchiveDirectory result = kivo::ReadLibarchiveDirectory(bytes);
  const auto* listing = std::get_if<kivo::LibarchiveListing>(&result);
  if (listing == nullptr) return 0;
  kivo::CheckTable(listing->entries);
  CheckWindowJobs(listing->entries);
  std::vector<std::string> names;
  for (const auto& entry : listing->entries) names.emplace_back(entry.stored_name);
  CountingSink sink;
  const auto outcomes = kivo::ExtractLibarchiveMembers(bytes, names, sink);
  if (outcomes.size() > names.size()) std::abort();
  return 0;
}

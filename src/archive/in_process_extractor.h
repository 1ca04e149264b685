// Extracting the members of the archives read through libarchive (tarballs,
// 7z, RAR, LHA, ISO 9660, cpio ...) in kivo itself, with no program and no
// shell: one pass over the archive writes the members asked for into a
// private directory of the landing step (host/landing.h), and kivo moves each
// into the current directory from there, as soon as it is written, by the
// same rules as every other extraction. Only regular files and directories
// are ever written.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "archive/libarchive_stream.h"
#include "host/dos_fs.h"
#include "host/view_space.h"
#include "pure/member_extraction.h"

namespace kivo {

class InProcessExtractor final : public MemberExtractor {
 public:
  // fs must outlive the extractor; stop is asked between blocks of the
  // archive (a quit request ends the pass, the members not reached are told).
  InProcessExtractor(const DosFileSystem& fs, StopRequest stop) : fs_(fs), stop_(std::move(stop)) {}

  std::vector<size_t> WouldReplace(const std::vector<MemberJob>& jobs) override;
  // All the members in one batch: a compressed archive is read through once.
  // Each member is done once it has landed, so the extraction can stop
  // between any two.
  ExtractionReport Extract(const std::vector<MemberJob>& jobs, const ExtractionProgress& progress) override;

  // Writes the one member into dir, a private directory of the caller's (a
  // member to view), under the job's landing name.
  ExtractRun ExtractInto(const MemberJob& job, const std::filesystem::path& dir);

 private:
  const DosFileSystem& fs_;
  StopRequest stop_;
};

}  // namespace kivo

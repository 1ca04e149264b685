// The two ways members are extracted, chosen by the jobs' line: kivo itself
// for the archives it reads through libarchive, the external programs (unzip,
// arc) for ZIP and ARC archives. Either lands through the landing step.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "archive/in_process_extractor.h"
#include "host/external_extractor.h"
#include "pure/member_extraction.h"

namespace kivo {

class MemberExtractors final : public MemberExtractor {
 public:
  // Both must outlive this.
  MemberExtractors(ExternalExtractor& external, InProcessExtractor& in_process)
      : external_(external), in_process_(in_process) {}

  // The jobs of one call come from one archive: the first one's line decides.
  std::vector<size_t> WouldReplace(const std::vector<MemberJob>& jobs) override;
  ExtractionReport Extract(const std::vector<MemberJob>& jobs, const ExtractionProgress& progress) override;
  // One member into a private directory of the caller's, to be viewed.
  ExtractRun ExtractInto(const MemberJob& job, const std::filesystem::path& dir);

 private:
  MemberExtractor& For(const std::vector<MemberJob>& jobs);
  ExternalExtractor& external_;
  InProcessExtractor& in_process_;
};

// Whether kivo unpacks the job's member itself (no program runs for it).
bool UnpackedInProcess(const MemberJob& job);

}  // namespace kivo

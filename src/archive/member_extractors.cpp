/*
 * Routes each call to one of two extractors by the program in the job's command. A list is judged
 * by its first job alone, so it must not mix jobs of both kinds.
 */
#include "archive/member_extractors.h"

namespace kivo {

bool UnpackedInProcess(const MemberJob& job) {
  return job.command.program == Program::kUnpack || job.command.program == Program::kUnpackForView;
}

MemberExtractor& MemberExtractors::For(const std::vector<MemberJob>& jobs) {
  // An empty list has no first job to read and goes to the external extractor.
  if (!jobs.empty() && UnpackedInProcess(jobs.front())) return in_process_;
  return external_;
}

std::vector<size_t> MemberExtractors::WouldReplace(const std::vector<MemberJob>& jobs) {
  return For(jobs).WouldReplace(jobs);
}

ExtractionReport MemberExtractors::Extract(const std::vector<MemberJob>& jobs, const ExtractionProgress& progress) {
  return For(jobs).Extract(jobs, progress);
}

ExtractRun MemberExtractors::ExtractInto(const MemberJob& job, const std::filesystem::path& dir) {
  return UnpackedInProcess(job) ? in_process_.ExtractInto(job, dir) : external_.ExtractInto(job, dir);
}

}  // namespace kivo

// Extracting through the external programs, Info-ZIP unzip for ZIP archives
// and arc for ARC ones: each run writes into a private directory of the
// landing step (host/landing.h), from which kivo moves the members into the
// current directory. What a program might write elsewhere, under other
// names or through links never reaches the user's files: only the files
// expected land, each checked as it does.
//
// A run takes a batch of members: those whose written names kivo can tell
// beforehand together (up to kBatchMembers and kBatchBytes of names), each
// of the others alone, its one file then taken whatever its name (unzip
// converts the 8-bit bytes of DOS code page names through tables of its own).
// unzip matches names exactly (no -C: a case twin is another member) and
// runs with the C.UTF-8 locale (Unicode Path names come out as UTF-8) and
// without the UNZIP and UNZIPOPT variables, whose options would change what
// it writes. What the programs say is captured and gives the reason for a
// member that did not land.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_fs.h"
#include "host/process_runner.h"
#include "host/view_space.h"
#include "pure/member_extraction.h"

namespace kivo {

inline constexpr size_t kBatchMembers = 500;
inline constexpr size_t kBatchBytes = 64 * 1024;

// Whether the job's program is the ZIP extractor (else the ARC one).
bool ZipJob(const MemberJob& job);

// Where the program will write the member's file, relative to its working
// directory; "" when that cannot be told beforehand (a DOS code page name
// with 8-bit bytes, which unzip converts).
std::string WrittenName(const MemberJob& job);

// What the program is told to select the member by: for unzip its name with
// the wildcard characters escaped (each 8-bit byte of a name it converts
// matched by "?"), for arc the name itself.
std::string Selector(const MemberJob& job);

// The batches of the jobs that need a run (not refused, not directories),
// in order: jobs with a known written name together, the others alone.
std::vector<Batch> MakeBatches(const std::vector<MemberJob>& jobs);

// The run of one batch: the program, the archive and the selectors, in the
// private directory, its output and errors captured, nothing to ask on.
ProcessSpec ExtractorSpec(const std::filesystem::path& archive, const std::vector<const MemberJob*>& batch,
                          const std::filesystem::path& private_dir);

// Why the program wrote no file for the member, from what it said (the
// message naming the member, its lines joined), else from how it ended.
std::string ExtractorReason(const ProcessResult& run, const MemberJob& job);

class ExternalExtractor final : public MemberExtractor {
 public:
  // The references must outlive the extractor.
  ExternalExtractor(const DosFileSystem& fs, ProcessRunner& processes) : fs_(fs), processes_(processes) {}

  std::vector<size_t> WouldReplace(const std::vector<MemberJob>& jobs) override;
  ExtractionReport Extract(const std::vector<MemberJob>& jobs, const ExtractionProgress& progress) override;

  // Runs the program for one member in dir, a private directory of the
  // caller's (a member to view), and says where its file should stand
  // ("" when it cannot be told: the one file written).
  ExtractRun ExtractInto(const MemberJob& job, const std::filesystem::path& dir);

 private:
  const DosFileSystem& fs_;
  ProcessRunner& processes_;
};

}  // namespace kivo

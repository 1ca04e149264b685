// The directory an extraction lands in: the current directory of the
// current drive, held open, the archive being read known so that no member
// replaces it. Shared by every extractor (external programs and kivo's own).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_fs.h"
#include "host/landing.h"
#include "pure/member_extraction.h"
#include "pure/result.h"

namespace kivo {

// The current directory of the current drive as a canonical host path that
// lies inside its drive, or why there is none.
Result<std::filesystem::path> CurrentTargetPath(const DosFileSystem& fs);

// The host path of the archive a job's line names (its first operand, a DOS
// path; the blanks after it are not part of it), or why there is none.
Result<std::filesystem::path> ArchiveOfJob(const DosFileSystem& fs, const MemberJob& job);

// Opens the current directory as the target, the archive never replaced.
Result<TargetDirectory> OpenTarget(const DosFileSystem& fs, const std::filesystem::path& archive);

// The jobs, by index, that would replace a file in the target: refused jobs,
// directories and those that would be refused (a read-only file, the
// archive, a link on the way) never count.
std::vector<size_t> JobsReplacingFiles(const TargetDirectory& target, const std::vector<MemberJob>& jobs);

// The same in the current directory, for jobs of the archive the first job
// names; none when the archive or the target cannot be found (the
// extraction then names every member with the reason).
std::vector<size_t> JobsReplacingFiles(const DosFileSystem& fs, const std::vector<MemberJob>& jobs);

// Starts the report of an extraction, one outcome a job: the landing path
// of every job that may run; a job refused, or whose path cannot land, has
// none and its reason in the report.
std::vector<std::optional<LandingPath>> LandingPathsOf(const std::vector<MemberJob>& jobs, ExtractionReport& report);

// Whether the job lands a directory (its landing path ends in '/').
bool IsDirectoryJob(const MemberJob& job);

}  // namespace kivo

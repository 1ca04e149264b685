// Extracting archive members into the current directory: what the archive
// layer tells the host about each member, what becomes of it, and the
// interface of whatever extracts them (an external program, or code in kivo
// itself). However the members are written, they land in the directory only
// through kivo's own landing step (host/landing.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pure/command.h"
#include "pure/result.h"

namespace kivo {

// One member to extract.
struct MemberJob {
  // The line that extracts it, as kivo shows it ("PKUNZIP /o C:\X.ZIP  A.TXT
  // > Nul.tmp"): the program, the archive and the member's stored name.
  Command command;
  // The member's name as its extractor knows it (ZIP: the Unicode Path when
  // there is one, else the stored name), bytes unaltered.
  std::string name;
  // The name is in a DOS code page (a ZIP member from MS-DOS, OS/2 or
  // Windows without a Unicode Path): an extractor may convert its 8-bit bytes.
  bool dos_code_page = false;
  // A ZIP member from MS-DOS: an extractor may take its backslashes for '/'.
  bool from_msdos = false;
  // Where kivo puts it: a host path relative to the target directory, '/'
  // between its parts, a '/' at the end for a directory member.
  std::string landing;
  // Set when the member is not to be extracted at all: why, in words.
  std::string refused;
};

// What became of one member.
struct LandingOutcome {
  bool landed = false;    // it stands under its landing path
  bool replaced = false;  // it replaced a file that stood there
  std::string reason;     // why it did not land, in words
};

struct ExtractionReport {
  std::vector<LandingOutcome> members;  // one per job, in the order given
  std::string problem;                 // what went wrong beyond the members (something left behind), in words
};

// How a member's name is written.
enum class NameCharset {
  kUtf8,         // UTF-8
  kCodePage437,  // a DOS name: code page 437
  kHostBytes,    // bytes of the host that made it, of no known character set
};

// The host path a member lands under, from its name: a backslash parts it
// as '/' does, a code page 437 name becomes UTF-8, other names keep their
// bytes. Or why it cannot be a path here: a control character, a drive
// ("C:") or a root at its start. The rest of the checks are the landing's.
Result<std::string> LandingNameOf(std::string_view name, NameCharset charset);

// The indices of one batch: the members one extractor run writes.
using Batch = std::vector<size_t>;

// The reason of a member the extraction was stopped before.
inline constexpr std::string_view kStoppedBeforeIt = "the extraction was stopped before it";

// What an extraction tells while it goes on, and where it may be stopped.
// Either may be empty.
struct ExtractionProgress {
  // Called before each extractor run with the members it takes (kivo's own
  // extractor takes all the files in one run: one pass over the archive).
  // False: no further run starts.
  std::function<bool(const Batch&)> starting;
  // Called once for each member as it is done with, landed or not: for
  // kivo's own extractor as the pass writes it (or refuses it), for a
  // program's batch as each member is landed after the run, and for the
  // members no run is needed for (refused ones, directories) before the
  // first run. False stops the extraction there: no further member is
  // begun, the members written so far still land, and the others are given
  // kStoppedBeforeIt.
  std::function<bool(size_t job)> done;
};

class MemberExtractor {
 public:
  virtual ~MemberExtractor() = default;
  // The jobs, by index, that would replace an existing file in the current
  // directory (refused jobs and those that would be refused never count).
  virtual std::vector<size_t> WouldReplace(const std::vector<MemberJob>& jobs) = 0;
  // Extracts the jobs into the current directory in batches: one extractor
  // run per batch into a private directory of its own, and the batch's
  // landing after it, telling `progress` how it goes.
  virtual ExtractionReport Extract(const std::vector<MemberJob>& jobs, const ExtractionProgress& progress) = 0;
};

}  // namespace kivo

// Extracting members of the archives read through libarchive, in-process:
// the archive layer unpacks, the host's MemberSink writes (host/member_files.h).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "archive/byte_source.h"
#include "archive/libarchive_stream.h"
#include "host/member_files.h"

namespace kivo {

// What became of one member asked for.
struct MemberOutcome {
  std::string name;  // the full stored name, as asked for
  bool extracted = false;
  std::string reason;  // why not, when not extracted
};

// Streams the members named (by their full stored names, exactly) out of the
// archive into the sink, in one pass over the archive. Only regular files and
// directories are made, with the directories above them; links, devices,
// FIFOs and sockets are refused, and so are encrypted members and names that
// are empty, absolute, start with a drive, hold ".." or pass 64 KiB. Declared sizes are not
// trusted: a file gets the bytes the stream holds, and one cut short or
// longer than its header says is removed again. A later member of the same
// name replaces an earlier one, as in tar. Returns one outcome per distinct
// name, in the order asked; the stop request is asked between blocks.
// `met`, when given, is called each time a member asked for is met and done
// with (written whole, or refused), with the index of its name's outcome and
// the outcome as it stands (a name stored twice is met twice); the file it
// wrote may be taken from the sink's directory then. False ends the pass
// there: the names not met yet are given kStoppedBeforeIt.
using MemberMet = std::function<bool(size_t index, const MemberOutcome& outcome)>;
std::vector<MemberOutcome> ExtractLibarchiveMembers(const ByteSource& archive, std::span<const std::string> names,
                                                    MemberSink& sink, const StopRequest& stop = {},
                                                    const MemberMet& met = {});

}  // namespace kivo

// What kivo tells the extractor about each member it extracts or views: the
// line that does it, the name the extractor knows it by, where it lands, or
// why it is not extracted at all.
#pragma once

#include <functional>
#include <vector>

#include "archive/archive_entry.h"
#include "pure/member_extraction.h"

namespace kivo {

// What a member is, by its name and (ZIP) the Unix mode of its external
// attributes: a directory (a name ending in '/' or '\', or the mode says
// so), a symbolic link, some other special file (a FIFO or device), or a file.
enum class EntryKind { kFile, kDirectory, kLink, kOther };
EntryKind KindOf(const EntryView& entry);

// The character set of the member's name, as the readers found it.
NameCharset CharsetOf(const EntryView& entry);

// The job that extracts the entry with the given line. Refused: a link or
// other special file, and a name that cannot land here (see LandingNameOf
// and ParseLandingPath). A directory member lands under a path ending in '/'.
// A member of the libarchive formats lands at its name's parts without the
// empty and "." ones ("./src//a.c" at "src/a.c"), as kivo writes it.
MemberJob JobFor(const EntryView& entry, Command command);

// The job that extracts the entry for viewing: a file's name only has to
// stay inside the directory it is written in (any characters will do, the
// copy is viewed wherever it stands there); directories and links are refused.
// A member of the libarchive formats is written under its own name alone,
// control characters made "_".
MemberJob ViewJobFor(const EntryView& entry, Command command);

// The jobs of the members in order, as JobFor makes them; further refused:
// one whose name another entry of the archive (`all`) shares, a link or not
// (the extractor selects members by name and would write both), and one that
// a member before it lands under the same name.
std::vector<MemberJob> JobsFor(const std::vector<const ArchiveEntry*>& members, const EntryTable& all,
                               const std::function<Command(const ArchiveEntry&)>& command);

}  // namespace kivo

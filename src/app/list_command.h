// "kivo --list FILE": an archive's listing printed without the screen.
#pragma once

#include <filesystem>
#include <string>

#include "archive/archive_entry.h"

namespace kivo {

// Appends to out the archive window's header line for the file's kind and
// the listing lines sorted as the window shows them, trailing blanks removed,
// as UTF-8. The kind: ZIP or ARC by extension (.ZIP, .QWK, .REP, .ARC, any
// case), else whatever libarchive finds in the content (tar in every
// compression, 7z, RAR, LHA, ISO 9660, cpio, xar, cab). Returns 0; on a
// missing or unreadable file, a ZIP without an end record or a file that is
// no archive kivo reads, appends one line naming the file and the reason to
// err and returns 1; a listing cut short (a damaged or truncated stream)
// prints the lines before the damage, then says so in err, and returns 1.
// At most `capacity` members are listed, as the window holds them; when
// there are more, one line in err says how many were listed of how many
// (for the libarchive formats only that there are more: counting them would
// read the whole stream) and the option that lists them all.
int RunListCommand(const std::filesystem::path& file, std::string& out, std::string& err,
                   size_t capacity = kMaxArchiveEntries);

// "kivo --list-names FILE", for scripts: appends each member's full stored
// name to out, in archive order, one a line, as UTF-8 (a UTF-8 name as it
// is: ZIP names flagged, from a Unicode Path or from a host whose names are
// not in a DOS code page, and those of the libarchive formats that are valid
// UTF-8; others read as code page 437). Control characters and
// bytes that are not UTF-8 become '?', so every line is one member and no
// name can drive the terminal. Every member is printed, whatever the
// window's capacity; a listing cut short fails as RunListCommand's does.
int RunListNamesCommand(const std::filesystem::path& file, std::string& out, std::string& err);

// The member name as --list-names prints it (without the line end).
std::string MemberNameUtf8(const EntryView& entry);

}  // namespace kivo

// "kivo --list FILE": an archive's listing printed without the screen.
#pragma once

#include <filesystem>
#include <string>

#include "archive/archive_entry.h"

namespace kivo {

// Appends to out the archive window's header line for the file's kind (by extension:
// .ZIP, .QWK, .REP or .ARC, any case) and the listing lines sorted as the
// window shows them, trailing blanks removed, as UTF-8. Returns 0; on a
// missing or unreadable file, a ZIP without an end record or another
// extension, appends one line naming the file and the reason to err and returns 1.
int RunListCommand(const std::filesystem::path& file, std::string& out, std::string& err);

// "kivo --list-names FILE", for scripts: appends each member's full stored
// name to out, in archive order, one a line, as UTF-8 (a UTF-8 name as it
// is: flagged, a Unicode Path, or from a host whose names are not in a DOS
// code page; others read as code page 437). Control characters and
// bytes that are not UTF-8 become '?', so every line is one member and no
// name can drive the terminal. Fails as RunListCommand does.
int RunListNamesCommand(const std::filesystem::path& file, std::string& out, std::string& err);

// The member name as --list-names prints it (without the line end).
std::string MemberNameUtf8(const ArchiveEntry& entry);

}  // namespace kivo

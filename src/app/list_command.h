// "kivo --list FILE": an archive's listing printed without the screen.
#pragma once

#include <filesystem>
#include <string>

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
int RunListCommand(const std::filesystem::path& file, std::string& out, std::string& err);

}  // namespace kivo

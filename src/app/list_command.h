// "kivo --list FILE": an archive's listing printed without the screen.
#pragma once

#include <filesystem>
#include <string>

namespace kivo {

// Appends to out the archive window's header line for the file's kind (by extension:
// .ZIP, .QWK, .REP or .ARC, any case) and the listing lines sorted as the
// window shows them, trailing blanks removed, as UTF-8. Returns 0; on a
// missing or unreadable file, a ZIP without an end record or another
// extension, appends one line naming the file and the reason to err and returns 1.
int RunListCommand(const std::filesystem::path& file, std::string& out, std::string& err);

}  // namespace kivo

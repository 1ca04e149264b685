// Extracting and viewing archive members through the external programs.
// Commands are built as values (pure/command.h) and run through the
// context's CommandRunner; every member is named by its full stored name.
#pragma once

#include <string_view>
#include <vector>

#include "archive/archive_window.h"

namespace kivo {

// Extracts the members (the tagged entries in listing order, or the one
// under the bar when none is tagged) into the current directory, or with
// to_floppy into drive A:'s current directory, showing the "Extracting
// from:" box for each member. Members the extractor could not write are
// named in one box afterwards. Returns true when the extractor ran (so the
// directory may have received files, and the window clears every mark);
// false when drive A: is not mapped or cannot be made current, or the
// floppy prompt was answered by a request to quit. Once the program is
// asked to quit no further member is started.
// Pre: members is not empty. The caller saves the screen in slot 2 before
// and restores it after.
bool ExtractMembers(ArchiveContext& context, ArchiveFormat format, std::string_view path,
                    const std::vector<const ArchiveEntry*>& members, bool to_floppy);

// Extracts the entry into a private directory, shows it with the viewer
// program and removes the copy again (host/view_space.h); a failure, also a
// viewer that could not start or failed, is shown in a message box. The caller saves the screen in slot 2 before and
// restores it after. The screen is set to its rows again afterwards: the
// viewer program had the terminal.
void ViewMember(ArchiveContext& context, ArchiveFormat format, std::string_view path, const ArchiveEntry& entry);

// The commands of the two actions, as run.
Command ExtractCommand(ArchiveFormat format, std::string_view path, const ArchiveEntry& entry);
Command ExtractForViewCommand(ArchiveFormat format, std::string_view path, const ArchiveEntry& entry);
Command ViewCommand(const ArchiveEntry& entry);

}  // namespace kivo

// Extracting and viewing archive members: through the external programs,
// or for the formats read through libarchive by kivo itself.
// Commands are built as values (pure/command.h); members land through the
// context's MemberExtractor (every member named by its full stored name),
// and are viewed through its ViewSpace.
#pragma once

#include <string_view>
#include <vector>

#include "archive/archive_window.h"
#include "screen/window.h"

namespace kivo {

// Extracts the members (the tagged entries in listing order, or the one
// under the bar when none is tagged; `all` is the archive's every entry) into
// the current directory, or with to_floppy into drive A:'s current
// directory. Before anything runs, when members would replace existing
// files, one box asks: ESC keeps them and extracts nothing. The "Extracting
// from:" box is on the terminal before each extractor run; what landed
// decides, and every member that did not is named afterwards in one box
// with its reason. Returns true when the extraction ran (so the directory
// may have received files, and the window clears every mark); false when
// drive A: is not mapped or cannot be made current, a prompt was answered by
// a request to quit, or ESC kept the files. Once the program is asked to
// quit no further run is started.
// Pre: members is not empty. The caller saves the screen in slot 2 before
// and restores it after.
bool ExtractMembers(ArchiveContext& context, ArchiveFormat format, std::string_view path,
                    const std::vector<const ArchiveEntry*>& members, const EntryTable& all, bool to_floppy);

// Extracts the entry into a private directory, shows it with the viewer
// program and removes the directory again (host/view_space.h); a failure
// (also a viewer that could not start or failed), or something left behind,
// is shown in a message box. The caller saves the screen in slot 2 before
// and restores it after. The screen is set to its rows again afterwards: the
// viewer program had the terminal.
void ViewMember(ArchiveContext& context, ArchiveFormat format, std::string_view path, const ArchiveEntry& entry);

// The commands of the two actions, as shown. The members of the libarchive
// formats are unpacked by kivo itself: their lines name no program.
Command ExtractCommand(ArchiveFormat format, std::string_view path, const EntryView& entry);
Command ExtractForViewCommand(ArchiveFormat format, std::string_view path, const EntryView& entry);
Command ViewCommand(const EntryView& entry);

// The texts of the question asked before members replace existing files.
MessageLines ReplaceQuestion(size_t files);

}  // namespace kivo

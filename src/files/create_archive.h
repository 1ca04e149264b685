// Z and A in the Files window: the tagged files packed into a ZIP or ARC
// archive by the external packer, one run per file.
#pragma once

#include <string>
#include <string_view>

#include "files/files_window.h"
#include "files/name_prompt.h"
#include "host/dos_fs.h"
#include "pure/command.h"
#include "screen/modal.h"

namespace kivo {

enum class ArchiveKind { kZip, kArc };

// Returns the packer's command that adds the file of name field (the
// 14-character entry of the list) in dir to archive.
Command AddToArchiveCommand(ArchiveKind kind, std::string_view archive, std::string_view dir,
                            std::string_view name_field);

// Returns why a typed archive name cannot be used on the host, "" when it can.
std::string_view ArchiveNameProblem(std::string_view name);

// Asks for the archive's name on an empty field; after Esc or a blank name
// the main screen is back and nothing is run (false). A name the host cannot
// use, or a list with nothing tagged, gets a notice and nothing is run
// (false). Otherwise the bar walks to the first tagged file and each tagged
// file is added by a run of its own under a progress box, its mark cleared
// as it is done; then the bar walks back to entry 1, the list is read again
// and the main screen saved (true). dir is the directory the list shows and
// archive_dir the one the archive goes into (DOS paths ending in a
// backslash); the archive is named as typed, the packer adds its extension.
// Its output is discarded.
//
// A file the packer did not take (it is missing, it failed, the archive was
// refused, the file vanished) keeps its tag, also in the list read again,
// and one "Not added:" box names the first such file, how many more there
// are and the first reason, until a key comes.
bool CreateArchive(ArchiveKind kind, MainScreen& main, std::string_view dir, std::string_view archive_dir,
                   FilesWindow& files, const DosFileSystem& fs, ModalLoop& loop, CommandRunner& runner,
                   NamePrompt& prompt);

}  // namespace kivo

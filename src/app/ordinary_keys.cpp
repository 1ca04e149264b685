// One-character keys of the main screen.
#include "app/file_commands.h"
#include "app/key_tables.h"
#include "app/kivo.h"
#include "app/tree_commands.h"
#include "app/view_or_run.h"

namespace kivo {

namespace {

// SPACE and TAB would draw over the help box (and TAB save it as the main
// screen), so while the help is up they wait like the other pane keys.
constexpr OrdinaryKeyRow kRows[] = {
    {'\x1b', when::HelpShown, CloseHelp},
    {' ', when::FilesKeys, TagFile},
    {'Z', when::FilesKeys, CreateZipArchive},
    {'A', when::FilesKeys, CreateArcArchive},
    {'F', when::HelpHidden, LocateFileCommand},
    {'S', when::Always, ShellCommand},
    {'\r', when::FilesKeys, ViewOrRun},
    {'\r', when::TreeKeys, ToggleOutputPathLock},
    {'\t', when::HelpHidden, SwitchPane},
    {'-', when::TreeKeys, GoPreviousDrive},
    {'+', when::TreeKeys, GoNextDrive},
};

}  // namespace

std::span<const OrdinaryKeyRow> OrdinaryKeyTable() { return kRows; }

}  // namespace kivo

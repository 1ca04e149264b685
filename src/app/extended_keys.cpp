// Extended keys (a zero character and a scan code) of the main screen.
#include "app/file_commands.h"
#include "app/key_tables.h"
#include "app/kivo.h"
#include "app/tree_commands.h"
#include "pure/keys.h"

namespace kivo {
namespace {

// F10: leave the screen as a 25-row blank page; the terminal itself is
// restored when the host lets go of it.
void ExitProgram(Kivo& k, const Key&) {
  k.screen().SetTextRows(25);
  k.screen().Clear();
  k.EndProgram();
}

// F9 (a pane switch that leaves both panes dead) is deliberately not offered.
constexpr ExtendedKeyRow kRows[] = {
    {scan::kF1, when::Always, OpenHelp},
    {scan::kF10, when::Always, ExitProgram},
    {scan::kDel, when::TreeKeys, RescanDrive},
    {scan::kDel, when::FilesKeys, DeleteFilesCommand},
    {scan::kPgUp, when::TreeKeys, PageTreeUp},
    {scan::kPgDn, when::TreeKeys, PageTreeDown},
    {scan::kHome, when::TreeKeys, GoTreeHome},
    {scan::kEnd, when::TreeKeys, GoTreeEnd},
    {scan::kPgUp, when::FilesKeys, FilesPageUp},
    {scan::kPgDn, when::FilesKeys, FilesPageDown},
    {scan::kHome, when::FilesKeys, FilesHome},
    {scan::kEnd, when::FilesKeys, FilesEnd},
    {kAnyScanCode, when::FilesKeys, FilesStep},
    {kAnyScanCode, when::TreeKeys, StepTree},
    {kAnyScanCode, when::HelpShown, HelpKey},
};

}  // namespace

std::span<const ExtendedKeyRow> ExtendedKeyTable() { return kRows; }

}  // namespace kivo

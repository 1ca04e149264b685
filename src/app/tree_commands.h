// The commands of the tree pane, the output path and the help box, as the
// key tables call them: each is handed the key it acts on.
#pragma once

#include <vector>

#include "pure/keys.h"
#include "screen/colour_scheme.h"
#include "screen/screen.h"
#include "tree/tree_loader.h"

namespace kivo {

class Kivo;

// Draws the message box of one problem.
void DrawTreeProblem(Screen& screen, const ColourScheme& scheme, const TreeProblem& problem);
// Shows each problem in a message box naming the drive; any key closes it
// and the screen under it comes back.
void ShowTreeProblems(Kivo& k, const std::vector<TreeProblem>& problems);

// Up and Down: one step, and one more for each Up or Down waiting meanwhile
// (a held key repeating), all in the direction of the key handled; the
// Files window is then stale until the keyboard rests. Any other extended
// key moves nothing and marks the Files window stale unless a key is waiting.
void StepTree(Kivo& k, const Key& key);
void PageTreeUp(Kivo& k, const Key& key);
void PageTreeDown(Kivo& k, const Key& key);
void GoTreeHome(Kivo& k, const Key& key);
void GoTreeEnd(Kivo& k, const Key& key);
void GoPreviousDrive(Kivo& k, const Key& key);
void GoNextDrive(Kivo& k, const Key& key);
// Del in the tree: deletes the selected drive's tree file and loads every
// drive again, scanning that one; the selection goes back to entry 1 and the
// output path lock is released.
void RescanDrive(Kivo& k, const Key& key);
// ENTER in the tree: lock or unlock the output path.
void ToggleOutputPathLock(Kivo& k, const Key& key);

// F1: the help box, drawn anew when it is up already.
void OpenHelp(Kivo& k, const Key& key);
// ESC with the help up.
void CloseHelp(Kivo& k, const Key& key);
// Up and Down move the help bar; every other key leaves the help as it is.
void HelpKey(Kivo& k, const Key& key);

}  // namespace kivo

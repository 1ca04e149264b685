// The commands of the tree pane, the output path and the help box, as the
// key tables call them.
#pragma once

#include <cstdint>
#include <vector>

#include "app/loop_state.h"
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

// Single step Up or Down; keeps stepping while keys are waiting, each taken
// as one more step in the same direction. Any other key moves nothing. Once
// the keyboard falls idle the Files window is marked stale.
Next StepTreeSelection(Kivo& k, uint8_t scan_code);
Next PageTreeUp(Kivo& k);
Next PageTreeDown(Kivo& k);
Next GoTreeHome(Kivo& k);
Next GoTreeEnd(Kivo& k);
Next GoPreviousDrive(Kivo& k);
Next GoNextDrive(Kivo& k);
// Del in the tree: deletes the selected drive's tree file and loads every
// drive again, scanning that one; the selection goes back to entry 1 and the
// output path lock is released.
Next RescanDrive(Kivo& k);
// ENTER in the tree: lock or unlock the output path.
Next ToggleOutputPathLock(Kivo& k);

Next OpenHelp(Kivo& k);
Next CloseHelp(Kivo& k);
// Up and Down move the help bar; every other key leaves the help as it is.
Next HelpKey(Kivo& k);

}  // namespace kivo

// Handing memory the program no longer uses back to the system.
#pragma once

namespace kivo {

// Returns the free pages of the heap to the system, so that a large directory
// read once does not stay resident for the rest of the run.
void ReleaseUnusedMemory();

}  // namespace kivo

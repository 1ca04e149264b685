// The keys of the Files window.
#pragma once

#include "app/loop_state.h"

namespace kivo {

class Kivo;

Next TagFile(Kivo& k);              // SPACE: tag or untag, then down a line
Next DeleteFilesCommand(Kivo& k);   // Del: the selected file or the tagged ones
Next FilesPageUp(Kivo& k);
Next FilesPageDown(Kivo& k);
Next FilesHome(Kivo& k);
Next FilesEnd(Kivo& k);
Next FilesStep(Kivo& k);            // Up and Down; every other key does nothing
Next LocateFileCommand(Kivo& k);    // F: the next directory holding a file of the name asked for
Next CreateZipArchive(Kivo& k);     // Z: pack the tagged files into a ZIP archive
Next CreateArcArchive(Kivo& k);     // A: the same into an ARC archive
Next ShellCommand(Kivo& k);         // S: the user's shell; the screen comes back as it was

}  // namespace kivo

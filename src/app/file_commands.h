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

}  // namespace kivo

// The commands of the Files window and the two that work everywhere (F and
// S), as the key tables call them: each is handed the key it acts on.
#pragma once

#include "pure/keys.h"

namespace kivo {

class Kivo;

void TagFile(Kivo& k, const Key& key);             // SPACE: tag or untag, then down a line
void DeleteFilesCommand(Kivo& k, const Key& key);  // Del: the selected file or the tagged ones
void FilesPageUp(Kivo& k, const Key& key);
void FilesPageDown(Kivo& k, const Key& key);
void FilesHome(Kivo& k, const Key& key);
void FilesEnd(Kivo& k, const Key& key);
void FilesStep(Kivo& k, const Key& key);           // Up and Down; every other key does nothing
void LocateFileCommand(Kivo& k, const Key& key);   // F: the next directory holding a file of the name asked for
void CreateZipArchive(Kivo& k, const Key& key);    // Z: pack the tagged files into a ZIP archive
void CreateArcArchive(Kivo& k, const Key& key);    // A: the same into an ARC archive
void ShellCommand(Kivo& k, const Key& key);        // S: the user's shell; the screen comes back as it was
void SwitchPane(Kivo& k, const Key& key);          // TAB: the other pane gets the keys

}  // namespace kivo

// ENTER in the Files window.
#pragma once

#include "pure/keys.h"

namespace kivo {

class Kivo;

// Opens the selected file by its extension: .ZIP, .QWK and .REP in the ZIP
// viewer, .ARC in the ARC viewer (the Files window is read again when members
// went into the listed directory), .COM and .EXE run with a prompt under
// their output, anything else in the text viewer. With no output path
// locked, the file's directory becomes the current one first.
void ViewOrRun(Kivo& k, const Key& key);

}  // namespace kivo

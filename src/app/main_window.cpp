/*
 * Routes each key to the first table row whose key and condition both match, so row order matters
 * and one key can serve both panes. Tree commands that clear files_loaded make the idle methods
 * ask for a reload.
 */
#include "app/main_window.h"

#include "app/key_tables.h"
#include "app/kivo.h"
#include "pure/dos_name.h"

namespace kivo {

bool MainWindow::HandleKey(const Key& key) {
  // A request to quit drops the key undispatched.
  if (kivo_.loop().QuitRequested()) {
    kivo_.EndProgram();
    return true;
  }
  if (key.extended()) {
    for (const ExtendedKeyRow& row : ExtendedKeyTable()) {
      if ((row.scan == kAnyScanCode || row.scan == key.scan) && row.condition(kivo_)) {
        row.command(kivo_, key);
        break;
      }
    }
  } else {
    const char upper = dosname::Upper(key.ch);
    for (const OrdinaryKeyRow& row : OrdinaryKeyTable()) {
      if (row.key == upper && row.condition(kivo_)) {
        row.command(kivo_, key);
        break;
      }
    }
  }
  return kivo_.ended();
}

std::optional<std::chrono::milliseconds> MainWindow::IdleWorkRest() const {
  if (kivo_.panes().files_loaded) return std::nullopt;
  return kKeyboardRest;
}

void MainWindow::DoIdleWork() { kivo_.LoadFiles(ListArea::kBlankFirst); }

}  // namespace kivo

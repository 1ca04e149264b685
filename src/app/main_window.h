// The main screen as a window of the key loop: its keys go through the two
// key tables; between keys it reads a stale Files window once the keyboard
// has rested.
#pragma once

#include <chrono>
#include <optional>

#include "screen/modal.h"

namespace kivo {

class Kivo;

class MainWindow final : public ModalWindow {
 public:
  // How long the keyboard must be quiet before a stale Files window is read:
  // a held cursor key repeats faster, so holding a key in the tree starts no
  // directory read at all.
  static constexpr std::chrono::milliseconds kKeyboardRest{60};

  explicit MainWindow(Kivo& kivo) : kivo_(kivo) {}

  // A one-character key goes to the ordinary table (without regard to case),
  // an extended key to the extended table; a key no row takes does nothing.
  // Done once the program ends (F10, or a request to quit).
  bool HandleKey(const Key& key) override;
  // While the Files window is stale: read it once the keyboard has rested.
  std::optional<std::chrono::milliseconds> IdleWorkRest() const override;
  void DoIdleWork() override;

 private:
  Kivo& kivo_;
};

}  // namespace kivo

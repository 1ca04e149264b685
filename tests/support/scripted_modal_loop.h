// A modal loop over scripted keys, for windows tested without a whole kivo.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string_view>
#include <vector>

#include "screen/modal.h"
#include "screen/screen.h"

namespace kivo::testing {

class ScriptedModalLoop : public ModalLoop {
 public:
  // screen, when given, has its cells and cursor recorded before each key is handed on.
  explicit ScriptedModalLoop(const Screen* screen = nullptr) : screen_(screen) {}

  void Push(Key key) { keys_.push_back(key); }
  void PushText(std::string_view text) {
    for (char c : text) keys_.push_back(Key::Char(c));
  }
  void PushExtended(uint8_t code) { keys_.push_back(Key::Extended(code)); }
  bool empty() const { return keys_.empty(); }

  // Hands the keys on as the program's loop does: the Ins key flips the
  // insert state before the window sees it. Running out of keys fails the test.
  void Run(ModalWindow& window, ModalOptions options = {}) override {
    options_seen.push_back(options);
    while (true) {
      if (keys_.empty()) {
        ADD_FAILURE() << "the window waits for a key the script does not have";
        return;
      }
      const Key key = keys_.front();
      keys_.pop_front();
      if (key == Key::Extended(scan::kIns)) insert = !insert;
      if (screen_) {
        cursors_seen.push_back(screen_->cursor());
        grids_seen.push_back(screen_->grid());
      }
      if (window.HandleKey(key)) return;
    }
  }
  bool InsertOn() const override { return insert; }
  bool QuitRequested() const override { return false; }
  // No key arrives while a window works between keys.
  bool KeyWaiting() override { return false; }
  std::optional<Key> TakeWaitingKeyIf(std::initializer_list<Key>) override { return std::nullopt; }
  void RefreshIfDue() override {}
  // Long work that can be stopped finds the keys of typed_meanwhile.
  bool TakeTypedKey(const Key& key) override {
    const auto found = std::find(typed_meanwhile.begin(), typed_meanwhile.end(), key);
    if (found == typed_meanwhile.end()) return false;
    typed_meanwhile.erase(found);
    return true;
  }

  std::deque<Key> typed_meanwhile;  // keys typed while a window works, not handed to it
  // Keys in the script stand for keys typed after the screen showed; only counted.
  void DropTypedKeys() override { ++drops; }
  int drops = 0;

  bool insert = false;
  std::vector<ModalOptions> options_seen;  // the options of every Run
  std::vector<CursorState> cursors_seen;   // the cursor shown at each key
  std::vector<CellGrid> grids_seen;        // the cells shown at each key

 private:
  const Screen* screen_;
  std::deque<Key> keys_;
};

}  // namespace kivo::testing

// The program's one key loop: the keyboard, the keys typed ahead, the
// terminal refreshed at one pace, the insert state and the clock's tick.
// Every window runs in it, the main screen as much as a message box.
//
// A pass hands the window the next key: one typed ahead first, else one
// waiting in the keyboard. With none, the window's idle work runs once the
// keyboard has rested as long as the window asks; with no such work, the
// status line's clock ticks and the loop sleeps in the keyboard's wait until
// a key comes or the clock reaches its next second. The terminal is
// refreshed before every wait, and at the pace while keys stream in.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>

#include "pure/clock.h"
#include "pure/keys.h"
#include "screen/modal.h"
#include "screen/refresh_pace.h"
#include "screen/screen.h"

namespace kivo {

class KeyLoop final : public ModalLoop {
 public:
  // The references must outlive the loop.
  KeyLoop(KeySource& keys, const Clock& clock, Screen& screen);

  // Called before a wait of a window that lets the clock run: the status line.
  void SetClockTick(std::function<void()> tick) { tick_ = std::move(tick); }

  void Run(ModalWindow& window, ModalOptions options = {}) override;
  // As Run, and returns as well once no key is waiting and the window waits
  // with no work left to do (tests and benches run the program so).
  void RunUntilIdle(ModalWindow& window, ModalOptions options = {});

  bool InsertOn() const override { return insert_; }
  bool QuitRequested() const override { return keys_.QuitRequested(); }
  bool KeyWaiting() override;
  std::optional<Key> TakeWaitingKeyIf(std::initializer_list<Key> keys) override;
  // Reads the keys waiting in the keyboard into the keys typed ahead (up to
  // a few hundred) and takes the first that is key: true when there was one.
  // Long work that a key may stop (F10 during a drive scan, ESC while
  // packing) asks this.
  bool TakeTypedKey(const Key& key) override;
  void RefreshIfDue() override { pace_.RefreshIfDue(); }

  // Shows the screen on the terminal now.
  void Refresh() { pace_.Refresh(); }
  // Drops every key typed so far, once the screen is on the terminal: what
  // comes next answers what is on the screen now.
  void DropTypedKeys() override;
  // The pace long work refreshes at (the drive scan).
  RefreshPace& pace() { return pace_; }

 private:
  void Loop(ModalWindow& window, ModalOptions options, bool until_idle);
  // The next key without waiting: typed ahead, else from the keyboard.
  std::optional<Key> TakeKey();
  // Refreshes the terminal, then waits up to `wait` for a key.
  std::optional<Key> WaitForKey(std::chrono::milliseconds wait);
  // How long the wait may sleep before the status line's clock shows the next second.
  std::chrono::milliseconds UntilNextSecond() const;
  // The Ins key flips the insert state as it is read, whoever reads it.
  void Note(const Key& key);

  KeySource& keys_;
  const Clock& clock_;
  RefreshPace pace_;
  std::function<void()> tick_;
  std::deque<Key> typed_ahead_;  // keys read while work ran between keys, not yet handled
  bool insert_ = false;          // insert (true) or overwrite
};

}  // namespace kivo

// The one way a window waits for keys. Every window that takes keys (the
// main screen, the archive listing, the line editor, prompts and message
// boxes) gives the modal loop its key handling; the loop owns the keyboard,
// the keys typed ahead, refreshing the terminal at its one pace, the status
// line's clock, the insert state and the answer to a request to quit.
// Windows nest as they are opened inside each other.
#pragma once

#include <chrono>
#include <initializer_list>
#include <optional>

#include "pure/keys.h"

namespace kivo {

// Key handling of one window.
class ModalWindow {
 public:
  virtual ~ModalWindow() = default;
  // Handles one key; returns true when the window is done.
  virtual bool HandleKey(const Key& key) = 0;
  // Work the window does between keys once the keyboard has rested this
  // long; nothing when it has none.
  virtual std::optional<std::chrono::milliseconds> IdleWorkRest() const { return std::nullopt; }
  // Does that work. Long work polls the loop (KeyWaiting, TakeWaitingKeyIf)
  // to give way to a key and refreshes through it (RefreshIfDue).
  virtual void DoIdleWork() {}
};

struct ModalOptions {
  bool clock_runs = true;    // the status line keeps ticking while the window waits
  bool flush_first = false;  // keys typed before the window was shown are dropped (they answer nothing)
};

class ModalLoop {
 public:
  virtual ~ModalLoop() = default;
  // Hands keys to the window until it is done. Before each wait the terminal
  // shows the screen as drawn; while no key comes the status line keeps its
  // clock running when the options say so, without busy waiting. Once the
  // program is asked to quit, the window gets ESC (the answer that loses
  // nothing) and Run returns whether or not ESC ended it, so every window
  // nested around it ends the same way.
  virtual void Run(ModalWindow& window, ModalOptions options = {}) = 0;
  // The insert state the Ins key toggles (the status line shows it).
  virtual bool InsertOn() const = 0;
  // True once the program has been asked to quit.
  virtual bool QuitRequested() const = 0;
  // Drops every key typed so far: what comes next answers what is on the
  // screen now (a window shown again after long work). A loop over a key
  // script has none typed ahead.
  virtual void DropTypedKeys() {}

  // For work done between keys. True when a key is waiting; it stays
  // waiting for the window that runs next.
  virtual bool KeyWaiting() = 0;
  // Takes the waiting key when it is one of these; any other stays waiting.
  virtual std::optional<Key> TakeWaitingKeyIf(std::initializer_list<Key> keys) = 0;
  // Shows the screen on the terminal when the loop's pace says it is time.
  virtual void RefreshIfDue() = 0;
  // For long work the user may stop with a key: takes the first key equal to
  // `key` among those typed so far, wherever it stands; the others stay
  // waiting, in order. True when there was one.
  virtual bool TakeTypedKey(const Key& key) { return TakeWaitingKeyIf({key}).has_value(); }

  // Waits for any one key through Run and returns it (ESC after a quit request).
  Key WaitKey(ModalOptions options = {}) {
    struct AnyKey : ModalWindow {
      Key key;
      bool HandleKey(const Key& k) override {
        key = k;
        return true;
      }
    } any;
    any.key = Key::Char(keych::kEsc);
    Run(any, options);
    return any.key;
  }
};

}  // namespace kivo

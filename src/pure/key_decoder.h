// Turns terminal input bytes into keys: one character, or a zero character and
// a PC scan code.
//
// Input forms understood:
//   printable ASCII and control characters   as themselves (DEL and BS give 8, LF gives 13)
//   UTF-8 sequences                          the code page 437 character ('?' when it has none)
//   ESC [ params final                       CSI keys of xterm, VT220, rxvt and the Linux console
//   ESC [ [ A..E                             F1..F5 of the Linux console
//   ESC O params final                       SS3 keys (F1-F4, cursor keys, keypad)
// A modifier parameter (ESC [ 1 ; 5 D) or an rxvt final ($ shift, ^ ctrl, @ both)
// selects the code a PC keyboard gives for that combination (Ctrl+Left 115).
// A lone ESC becomes the Escape key once no byte has followed for kEscapeTimeout;
// ESC followed by a byte that starts no sequence is the Escape key and then that
// byte (Alt+key arrives so). Sequences the decoder does not know are dropped whole.
//
// Sequences learned from the terminal's own description (terminfo, read by the
// terminal layer) are tried before these built-in forms, so a terminal whose
// keys send something else still works. When the input so far is the start
// of a longer learned sequence, the decoder waits for it as for any escape
// sequence; at the deadline the longest learned sequence it completes wins.
//
// The decoder is pure: bytes and the passage of time are fed in separately, so
// its timing is tested without a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pure/keys.h"

namespace kivo {

class KeyDecoder {
 public:
  // A point on any steady clock, as milliseconds since its epoch.
  using Time = std::chrono::milliseconds;
  static constexpr Time kEscapeTimeout{25};

  // Decodes bytes that arrived at `now`. Input that waited past its deadline
  // before these bytes is completed first.
  void Feed(std::string_view bytes, Time now);
  // Completes the input that has waited long enough by `now` (a lone ESC).
  void Tick(Time now);
  // Returns the next decoded key, if any.
  std::optional<Key> Next();
  // When unfinished input waits: the time at which Tick completes it.
  std::optional<Time> Deadline() const;
  // Drops every decoded key and any unfinished input.
  void Reset();
  // Decodes `sequence` as `key` from now on, before the built-in forms. Only
  // sequences that begin with ESC and have at least one byte after it are
  // taken (any other would steal an ordinary key); returns whether it was.
  // A sequence learned again takes the new key.
  bool Learn(std::string_view sequence, Key key);

 private:
  // Decodes as much of partial_ as forms complete keys.
  void Decode();
  // Each decodes the form at the start of `in` and returns the bytes it used,
  // 0 when the form is unfinished.
  size_t DecodeEscape(std::string_view in);
  size_t DecodeUtf8(std::string_view in);
  // Completes partial_ when no more bytes are coming.
  void Expire();
  void Emit(Key key) { keys_.push_back(key); }
  // The length of the longest learned sequence `in` begins with (0: none),
  // and in *waits whether `in` is the start of a longer one.
  size_t LearnedMatch(std::string_view in, Key* key, bool* waits) const;

  struct Learned {
    std::string sequence;
    Key key;
  };
  std::vector<Learned> learned_;

  std::string partial_;  // bytes of an unfinished escape sequence or UTF-8 character
  Time last_byte_{0};    // arrival of the last byte in partial_
  std::deque<Key> keys_;
};

}  // namespace kivo

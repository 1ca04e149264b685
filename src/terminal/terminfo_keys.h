// The key sequences of a terminfo entry, read through ncurses, for the key
// decoder to learn (key_decoder.h) before its built-in forms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pure/key_decoder.h"
#include "pure/keys.h"

namespace kivo {

struct KeySequence {
  std::string bytes;  // what the terminal sends
  Key key;
};

// The sequences of every key capability of KeyCapabilities() that the
// terminal ncurses has set up defines.
std::vector<KeySequence> CurrentTerminfoKeys();

// The same for the named entry, read apart from any screen (the terminal
// set up before, if any, stays current); nothing when the entry is not
// installed.
std::optional<std::vector<KeySequence>> TerminfoKeysOf(const std::string& term);

// Teaches the decoder the sequences; returns how many it took.
int LearnKeys(KeyDecoder& decoder, const std::vector<KeySequence>& keys);

}  // namespace kivo

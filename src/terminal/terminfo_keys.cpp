/*
 * Reads the byte sequences of a terminal's keys from terminfo and teaches them to a KeyDecoder;
 * the lookups go through curses' global cur_term.
 */
#include "terminal/terminfo_keys.h"

#include <curses.h>
#include <term.h>

#include "pure/key_capabilities.h"

namespace kivo {

std::vector<KeySequence> CurrentTerminfoKeys() {
  std::vector<KeySequence> keys;
  if (cur_term == nullptr) return keys;
  for (const KeyCapability& cap : KeyCapabilities()) {
    // tigetstr takes a writable name in older curses headers.
    std::string name = cap.name;
    const char* s = tigetstr(name.data());
    if (s == nullptr || s == reinterpret_cast<const char*>(-1) || *s == '\0') continue;
    keys.push_back(KeySequence{s, cap.key});
  }
  return keys;
}

std::optional<std::vector<KeySequence>> TerminfoKeysOf(const std::string& term) {
  TERMINAL* const before = cur_term;
  int status = 0;
  // Given a status pointer, setupterm returns an error for an unknown type instead of ending the
  // program.
  if (setupterm(term.c_str(), -1, &status) != OK) {
    set_curterm(before);
    return std::nullopt;
  }
  std::vector<KeySequence> keys = CurrentTerminfoKeys();
  // set_curterm returns the entry it replaces, the one loaded above, so the caller's stays alive.
  TERMINAL* const read = set_curterm(before);
  del_curterm(read);
  return keys;
}

// Counts only the sequences the decoder accepts.
int LearnKeys(KeyDecoder& decoder, const std::vector<KeySequence>& keys) {
  int taken = 0;
  for (const KeySequence& k : keys) taken += decoder.Learn(k.bytes, k.key) ? 1 : 0;
  return taken;
}

}  // namespace kivo

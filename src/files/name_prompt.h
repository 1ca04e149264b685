// The name prompt shared by the file locator and archive creation: its
// field, the last name entered, and the notice boxes both commands show.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "screen/main_screen.h"
#include "screen/modal.h"

namespace kivo {

struct NamePrompt {
  static constexpr int kFieldWidth = 12;
  static constexpr int kFieldRow = 13, kFieldColumn = 36;

  std::string field = std::string(kFieldWidth, ' ');  // the field as the last prompt left it (also after Esc)
  bool asked = false;                                 // a prompt has been shown since start-up
  std::string last_spec;        // the last name entered: upper case, no trailing blanks; "" when none
  std::string last_typed;       // the same name in the case it was typed in (the host's name for it)
  std::string last_found_spec;  // the name of the last search that found a file
};

// Edits field (blank-filled to the field's width) from length on at the
// prompt's place, in the input attribute, taking letters, digits and the
// other printable characters. The field is kept in prompt. Enter on a field
// with text upper-cases it, makes it last_spec (the text as typed
// last_typed) and returns true. Otherwise the hidden cursor is parked on the
// bottom row, the main screen restored and false returned; a field of blanks
// only also empties last_spec and last_typed.
bool ReadName(NamePrompt& prompt, MainScreen& main, ModalLoop& loop, std::string_view field, int length);

// Shows the dialog box with the lines of rows 9, 10 and 11 (27 characters
// each, "" for none) at the dialog column, parks the hidden cursor, waits for any
// key and restores the main screen.
void ShowNotice(MainScreen& main, ModalLoop& loop, const std::array<std::string_view, 3>& rows);

inline constexpr std::string_view kStrikeAKey = " Strike a key to continue. ";

}  // namespace kivo

/*
 * Runs the one-line name field and the notice boxes. ReadName pads the field, has EditLine change
 * it in place, then stores the result in NamePrompt, which carries the field and the last names
 * from one prompt to the next.
 */
#include "files/name_prompt.h"

#include "pure/dos_name.h"
#include "screen/line_editor.h"
#include "pure/fixed_text.h"
#include "screen/text.h"

namespace kivo {

bool ReadName(NamePrompt& prompt, MainScreen& main, ModalLoop& loop, std::string_view field, int length) {
  Screen& screen = main.screen();
  std::string text = PadRight(field, NamePrompt::kFieldWidth);
  screen.SetCursor(NamePrompt::kFieldRow, NamePrompt::kFieldColumn);
  const int code = EditLine(loop, screen, text, length, charclass::kName, false, main.scheme().input_field);
  prompt.asked = true;
  const bool blank = TrimTrailingBlanks(text).empty();
  // Copied before the upper-casing below, so readme.txt stays as typed in last_typed while
  // last_spec gets README.TXT.
  const std::string typed(TrimTrailingBlanks(text));
  if (code == keych::kEnter && !blank) text = dosname::ToUpper(text);
  prompt.field = text;
  if (code != keych::kEnter || blank) {
    // Esc leaves the last name standing; only Enter on a blank field forgets it.
    if (code == keych::kEnter) {
      prompt.last_spec.clear();
      prompt.last_typed.clear();
    }
    screen.ParkCursor(main.layout().park());
    main.RestoreMainScreen();
    return false;
  }
  prompt.last_spec = std::string(TrimTrailingBlanks(text));
  prompt.last_typed = typed;
  return true;
}

void ShowNotice(MainScreen& main, ModalLoop& loop, const std::array<std::string_view, 3>& rows) {
  Screen& screen = main.screen();
  main.DrawDialogBox();
  for (int i = 0; i < 3; ++i) screen.PrintAt(rows[static_cast<size_t>(i)], 9 + i, ScreenLayout::kDialogColumn, main.scheme().dialog_text);
  screen.ParkCursor(main.layout().park());
  loop.WaitKey();
  main.RestoreMainScreen();
}

}  // namespace kivo

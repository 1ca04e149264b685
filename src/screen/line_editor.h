// The one-line field editor of the name prompts: a fixed-width field on one
// screen row, edited by character and by word, in insert or overwrite as the
// shared insert state says, with a filter by character class.
#pragma once

#include <cstdint>
#include <string>

#include "screen/modal.h"
#include "screen/screen.h"

namespace kivo {

// Character classes a field accepts (bits, combined with |).
namespace charclass {
inline constexpr int kLetters = 1;    // A..Z, a..z
inline constexpr int kDigits = 2;     // 0..9
inline constexpr int kOther = 4;      // every other printable character of 33..126
inline constexpr int kHigh = 16;      // 128..255
inline constexpr int kBlank = 32;     // the blank
inline constexpr int kName = kLetters | kDigits | kOther;  // what the name prompts take
}  // namespace charclass

// The editor as a window of the modal loop. The field is text (its size is
// the field's width) starting at (row, col); length characters of it are
// meaningful. Each key changes the field and shows it again.
class LineEditor : public ModalWindow {
 public:
  LineEditor(const ModalLoop& loop, Screen& screen, std::string& text, int& length, int classes, bool must_fill,
             uint8_t attr, int row, int col);

  // Draws the field and shows the cursor at the edit position in the shape
  // of the insert state.
  void Show();
  bool HandleKey(const Key& key) override;

  // 13 after Enter, 27 after Esc (also when the loop ended the window).
  int exit_code() const { return exit_code_; }
  int position() const { return position_; }

 private:
  int Width() const { return static_cast<int>(text_.size()); }
  bool Accepts(unsigned char c) const;
  void Delete();
  void Type(char c);

  const ModalLoop& loop_;
  Screen& screen_;
  std::string& text_;
  int& length_;
  int classes_;
  bool must_fill_;
  uint8_t attr_;
  int row_, col_;
  int position_;
  int exit_code_ = 27;
};

// Edits the field that starts at the screen's cursor position until Enter
// or Esc; text (padded to the field's width) and length are in/out. Returns
// 13 for Enter, 27 for Esc, 0 at once for a field of width 0. The cursor is
// left at the final edit position, visible or hidden and shaped as it was at
// the call. The status line's clock stands still while the editor waits.
int EditLine(ModalLoop& loop, Screen& screen, std::string& text, int& length, int classes, bool must_fill,
             uint8_t attr);

}  // namespace kivo

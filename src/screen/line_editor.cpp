/*
 * Edits a line of text in a field on the screen. EditLine places the field at the cursor, runs a
 * LineEditor in the modal loop and returns its exit code. Each key goes through MapControl, may
 * change the text, the length or the position, and the field is then redrawn unless the key ended
 * the editing. The position stays between 0 and the length, and the length within Width(); the
 * copying in Delete and Type relies on both.
 */
#include "screen/line_editor.h"

#include <algorithm>

namespace kivo {
namespace {

// The control characters that stand for cursor keys (a WordStar habit).
Key MapControl(const Key& key) {
  if (key.extended()) return key;
  switch (key.ch) {
    case 1: return Key::Extended(scan::kCtrlLeft);
    case 19: return Key::Extended(scan::kLeft);
    case 4: return Key::Extended(scan::kRight);
    case 6: return Key::Extended(scan::kCtrlRight);
    case 7: return Key::Extended(scan::kDel);
    case 5: return Key::Extended(scan::kUp);
    case 24: return Key::Extended(scan::kDown);
    case 18: return Key::Extended(scan::kPgUp);
    case 3: return Key::Extended(scan::kPgDn);
    default: return key;
  }
}

}  // namespace

LineEditor::LineEditor(const ModalLoop& loop, Screen& screen, std::string& text, int& length, int classes,
                       bool must_fill, uint8_t attr, int row, int col)
    : loop_(loop),
      screen_(screen),
      text_(text),
      length_(length),
      classes_(classes),
      must_fill_(must_fill),
      attr_(attr),
      row_(row),
      col_(col) {
  // The length is brought into range first, since the position starts at the end of the text.
  length_ = std::clamp(length_, 0, Width());
  position_ = length_;
}

void LineEditor::Show() {
  // The whole field is rebuilt each time: "AB" in a field of 5 shows as "AB___".
  std::string shown = text_.substr(0, static_cast<size_t>(length_));
  shown.append(static_cast<size_t>(Width() - length_), '_');
  screen_.PrintAt(shown, row_, col_, attr_);
  // A field that ends on the last column leaves the cursor there when the
  // position is past its end.
  screen_.SetCursor(row_, std::min(col_ + position_, kScreenColumns));
  screen_.ShowCursor(loop_.InsertOn());
}

// A byte falls in one class at most; control characters and 127 fall in none, so they are refused
// whatever the classes.
bool LineEditor::Accepts(unsigned char c) const {
  int cls = 0;
  if (c == ' ') {
    cls = charclass::kBlank;
  } else if (c >= 128) {
    cls = charclass::kHigh;
  } else if (c >= '0' && c <= '9') {
    cls = charclass::kDigits;
  } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
    cls = charclass::kLetters;
  } else if (c > ' ' && c < 127) {
    cls = charclass::kOther;
  }
  return (cls & classes_) != 0;
}

void LineEditor::Delete() {
  if (position_ >= length_) return;
  const auto at = text_.begin() + position_;
  // Closes the gap, then blanks the place set free: "ABC" at position 0 becomes "BC " with length
  // 2.
  std::copy(at + 1, text_.begin() + length_, at);
  text_[static_cast<size_t>(length_ - 1)] = ' ';
  --length_;
}

void LineEditor::Type(char c) {
  if (position_ >= Width() || !Accepts(static_cast<unsigned char>(c))) return;
  if (loop_.InsertOn()) {
    if (length_ == Width()) return;
    const auto at = text_.begin() + position_;
    // Copies from the end because the ranges overlap: X typed at position 1 of "ABC" gives "AXBC",
    // length 4.
    std::copy_backward(at, text_.begin() + length_, text_.begin() + length_ + 1);
    ++length_;
  } else if (position_ == length_) {
    ++length_;
  }
  text_[static_cast<size_t>(position_++)] = c;
}

bool LineEditor::HandleKey(const Key& raw) {
  const Key key = MapControl(raw);
  const auto blank = [this](int i) { return text_[static_cast<size_t>(i)] == ' '; };
  if (key.extended()) {
    switch (key.scan) {
      case scan::kLeft:
        if (position_ > 0) --position_;
        break;
      case scan::kRight:
        if (position_ < length_) ++position_;
        break;
      case scan::kHome: position_ = 0; break;
      case scan::kEnd: position_ = length_; break;
      case scan::kCtrlLeft:  // to the start of the previous word
        if (position_ > 0) {
          // Steps once before looking, or a cursor at the start of a word would stay there. In "AB
          // CD" it goes from 5 to 3, then to 0.
          --position_;
          while (position_ > 0 && (blank(position_) || !blank(position_ - 1))) --position_;
        }
        break;
      case scan::kCtrlRight:  // to the start of the next word
        if (position_ < length_) {
          ++position_;
          while (position_ < length_ && (blank(position_) || !blank(position_ - 1))) ++position_;
        }
        break;
      case scan::kDel: Delete(); break;
      case scan::kCtrlEnd:
        std::fill(text_.begin() + position_, text_.begin() + length_, ' ');
        length_ = position_;
        break;
      default: break;  // Ins (the loop has flipped the insert state), Up, Down, PgUp, PgDn, function keys
    }
    // Redrawn even when nothing moved, since Ins changes the form of the cursor.
    Show();
    return false;
  }
  const char c = key.ch;
  if (c == 8 || c == 127) {  // Backspace, Ctrl+Backspace
    if (position_ > 0) {
      --position_;
      Delete();
    }
  } else if (c == '\r' || c == '\x1b') {
    // The position decides here, not the length: in a full field with the cursor moved back, Enter
    // and ESC are still ignored.
    if (!must_fill_ || position_ == Width()) {
      exit_code_ = c;
      return true;
    }
  } else if (static_cast<unsigned char>(c) >= 32) {
    Type(c);
  }
  Show();
  return false;
}

int EditLine(ModalLoop& loop, Screen& screen, std::string& text, int& length, int classes, bool must_fill,
             uint8_t attr) {
  if (text.empty()) return 0;
  const CursorState before = screen.cursor();
  LineEditor editor(loop, screen, text, length, classes, must_fill, attr, before.row, before.col);
  editor.Show();
  loop.Run(editor, ModalOptions{.clock_runs = false});
  // Puts back the cursor's form first, then hides it if it was hidden before.
  screen.ShowCursor(before.block);
  if (!before.visible) screen.HideCursor();
  return editor.exit_code();
}

}  // namespace kivo

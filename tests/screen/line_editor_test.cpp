/*
 * Runs a one-line field editor on a headless screen with scripted keys, then checks the text,
 * length, cursor and ending key it leaves. The fixture queues the keys in the scripted loop, puts
 * the cursor where the field begins and calls EditLine. The text comes padded, so its size is the
 * field's width, while length counts the part in use. A table covers the editing keys; the later
 * tests cover drawing, cursor shape, the right edge of the screen and fields that must be full.
 */
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_modal_loop.h"

namespace kivo {
namespace {

using kivo::testing::ScriptedModalLoop;

constexpr uint8_t kAttr = 0x70;
// Rows and columns count from 1, so the usual field of 12 covers columns 36 to 47.
constexpr int kRow = 13, kCol = 36;

Key C(char c) { return Key::Char(c); }
Key X(uint8_t code) { return Key::Extended(code); }

struct Fixture {
  HeadlessConsole console;
  // The members stand in the order they depend on each other: the screen is built on the console,
  // and the loop is given the screen.
  Screen screen{console, 25};
  ScriptedModalLoop loop{&screen};

  // Runs the editor on text (padded to width) at (row, col) with the keys.
  int Edit(std::string& text, int& length, const std::vector<Key>& keys, int classes = charclass::kName,
           bool must_fill = false, int row = kRow, int col = kCol) {
    // EditLine runs the whole edit within one call, so every key has to be queued beforehand, an
    // ending key included.
    for (const Key& k : keys) loop.Push(k);
    // EditLine is passed no position and takes the field's place from the cursor, so this must
    // come before the call.
    screen.SetCursor(row, col);
    return EditLine(loop, screen, text, length, classes, must_fill, kAttr);
  }
  std::string Field(int width = 12) const { return screen.grid().Text(kRow, kCol, width); }
};

struct Case {
  const char* name;
  std::string text;  // the field as given, padded to its width
  int length;
  bool insert;
  std::vector<Key> keys;  // the last one ends the edit
  int classes;
  std::string want_text;
  int want_length;
  int want_position;  // where the cursor is left
  int want_code;
};

// These strings must stay above kCases: objects in one file are initialised in order, and the
// table copies them.
const std::string kAbc = "ABC         ";
const std::string kFull = "ABCDEFGHIJKL";
// The words start at positions 0, 4 and 7. Word steps left from 9 therefore stop at 7, 4 and 0,
// and steps right from 0 stop at 4, 7 and 9.
const std::string kWords = "AB  CD EF   ";  // length 9
const int kName = charclass::kName;

// A refused key changes nothing and does not end the edit: in the digit row the 7 is dropped and x
// still lands at position 3. An accepted blank leaves the padded text looking the same, so only
// the length, 3 to 4, shows it. A full field refuses letters while insert is on, but overwriting
// still works because the length stays 12.
const Case kCases[] = {
    {"typing appends in overwrite", kAbc, 3, false, {C('D'), C(27)}, kName, "ABCD        ", 4, 4, 27},
    {"home then del", kAbc, 3, false, {C('D'), X(scan::kHome), X(scan::kDel), C(13)}, kName, "BCD         ", 3, 0, 13},
    {"blank refused by classes 7", kAbc, 3, false, {C(' '), C(27)}, kName, kAbc, 3, 3, 27},
    {"blank taken with its class", kAbc, 3, false, {C(' '), C(13)}, kName | charclass::kBlank, "ABC         ", 4, 4, 13},
    {"digit refused without its class", kAbc, 3, false, {C('7'), C('x'), C(13)}, charclass::kLetters, "ABCx        ", 4, 4, 13},
    {"other printable needs class 4", kAbc, 3, false, {C('.'), C(13)}, charclass::kLetters | charclass::kDigits, kAbc, 3, 3, 13},
    {"high character needs class 16", kAbc, 3, false, {C('\xE9'), C(13)}, kName, kAbc, 3, 3, 13},
    {"high character with class 16", kAbc, 3, false, {C('\xE9'), C(13)}, charclass::kHigh, "ABC\xE9        ", 4, 4, 13},
    {"overwrite in the middle", kAbc, 3, false, {X(scan::kHome), C('x'), C(13)}, kName, "xBC         ", 3, 1, 13},
    {"insert in the middle", kAbc, 3, true, {X(scan::kHome), C('x'), C(13)}, kName, "xABC        ", 4, 1, 13},
    {"Ins flips to insert", kAbc, 3, false, {X(scan::kHome), X(scan::kIns), C('x'), C(13)}, kName, "xABC        ", 4, 1, 13},
    {"full field with insert on", kFull, 12, true, {X(scan::kHome), C('x'), C('y'), C(13)}, kName, kFull, 12, 0, 13},
    {"full field overwritten", kFull, 12, false, {X(scan::kHome), C('x'), C(13)}, kName, "xBCDEFGHIJKL", 12, 1, 13},
    {"nothing past the width", kFull, 12, false, {C('x'), C(13)}, kName, kFull, 12, 12, 13},
    {"ctrl+s is left", kAbc, 3, false, {C(19), C(19), C('x'), C(13)}, kName, "AxC         ", 3, 2, 13},
    {"ctrl+d is right", kAbc, 3, false, {X(scan::kHome), C(4), C('x'), C(13)}, kName, "AxC         ", 3, 2, 13},
    {"right stops at length", kAbc, 3, false, {X(scan::kRight), C(4), C(13)}, kName, kAbc, 3, 3, 13},
    {"left stops at 0", kAbc, 3, false, {X(scan::kHome), X(scan::kLeft), C(19), C('x'), C(13)}, kName, "xBC         ", 3, 1, 13},
    {"end", kAbc, 3, false, {X(scan::kHome), X(scan::kEnd), C('x'), C(13)}, kName, "ABCx        ", 4, 4, 13},
    {"ctrl+g is del", kAbc, 3, false, {X(scan::kHome), C(7), C(13)}, kName, "BC          ", 2, 0, 13},
    {"del at the end does nothing", kAbc, 3, false, {X(scan::kDel), C(7), C(13)}, kName, kAbc, 3, 3, 13},
    {"keys that do nothing", kAbc, 3, false,
     {X(scan::kHome), X(scan::kUp), X(scan::kDown), X(scan::kPgUp), X(scan::kPgDn), C(5), C(24), C(18), C(3),
      X(scan::kF1), C(9), C(2), C(10), C(13)},
     kName, kAbc, 3, 0, 13},
    {"backspace", kAbc, 3, false, {C(8), C(13)}, kName, "AB          ", 2, 2, 13},
    {"ctrl+backspace in the middle", kAbc, 3, false, {X(scan::kLeft), C(127), C(13)}, kName, "AC          ", 2, 1, 13},
    {"backspace at 0 does nothing", kAbc, 3, false, {X(scan::kHome), C(8), C(13)}, kName, kAbc, 3, 0, 13},
    {"ctrl+end cuts at the cursor", kAbc, 3, false, {X(scan::kLeft), X(scan::kLeft), X(scan::kCtrlEnd), C(13)}, kName, "A           ", 1, 1, 13},
    {"ctrl+left by words", kWords, 9, false, {X(scan::kCtrlLeft), C(13)}, kName, kWords, 9, 7, 13},
    {"ctrl+a twice", kWords, 9, false, {C(1), C(1), C(13)}, kName, kWords, 9, 4, 13},
    {"ctrl+a to 0", kWords, 9, false, {C(1), C(1), C(1), C(1), C(13)}, kName, kWords, 9, 0, 13},
    {"ctrl+left from a word's first letter", kWords, 9, false, {C(1), X(scan::kLeft), C(1), C(13)}, kName, kWords, 9, 4, 13},
    {"ctrl+right by words", kWords, 9, false, {X(scan::kHome), X(scan::kCtrlRight), C(13)}, kName, kWords, 9, 4, 13},
    {"ctrl+f twice", kWords, 9, false, {X(scan::kHome), C(6), C(6), C(13)}, kName, kWords, 9, 7, 13},
    {"ctrl+f stops at length", kWords, 9, false, {X(scan::kHome), C(6), C(6), C(6), C(6), C(13)}, kName, kWords, 9, 9, 13},
    {"ctrl+f from inside a word", kWords, 9, false, {X(scan::kHome), X(scan::kRight), C(6), C(13)}, kName, kWords, 9, 4, 13},
};

TEST(LineEditorTest, KeySequences) {
  for (const Case& c : kCases) {
    Fixture f;
    // The insert state belongs to the loop and not to the editor, so a row's starting state is set
    // there before the edit; an Ins key in the row then flips it.
    f.loop.insert = c.insert;
    // EditLine changes text and length through references, so it works on copies and the table
    // stays as it is.
    std::string text = c.text;
    int length = c.length;
    EXPECT_EQ(f.Edit(text, length, c.keys, c.classes), c.want_code) << c.name;
    EXPECT_EQ(text, c.want_text) << c.name;
    EXPECT_EQ(length, c.want_length) << c.name;
    // The column left behind is the field's first column plus the edit position: "home then del"
    // ends at 36 + 0, "typing appends" at 36 + 4.
    EXPECT_EQ(f.screen.cursor().col, kCol + c.want_position) << c.name;
    EXPECT_EQ(f.screen.cursor().row, kRow) << c.name;
    EXPECT_TRUE(f.loop.empty()) << c.name << ": the edit ended early";
  }
}

TEST(LineEditorTest, FieldShowsTextThenUnderscoresInItsAttribute) {
  Fixture f;
  // Dots along the whole row make any drawing outside the field visible, since the checks read one
  // column more on each side.
  f.screen.PrintAt(std::string(80, '.'), kRow, 1, 0x07);
  std::string text = kAbc;
  int length = 3;
  f.Edit(text, length, {C('D'), X(scan::kHome), X(scan::kDel), C(27)});
  // ABC becomes ABCD, then Home and Del leave BCD. The nine unused cells show underscores, though
  // the string itself is padded with blanks.
  EXPECT_EQ(f.screen.grid().Text(kRow, kCol - 1, 14), ".BCD_________.");
  const std::vector<uint8_t> attrs = f.screen.grid().Attrs(kRow, kCol - 1, 14);
  EXPECT_EQ(attrs.front(), 0x07);
  EXPECT_EQ(attrs.back(), 0x07);
  for (size_t i = 1; i < 13; ++i) EXPECT_EQ(attrs[i], kAttr) << i;
  // The first key already saw the field drawn, with the cursor after the text.
  ASSERT_FALSE(f.loop.cursors_seen.empty());
  EXPECT_EQ(f.loop.cursors_seen[0].col, kCol + 3);
}

TEST(LineEditorTest, FirstShowIsDrawnBeforeAnyKey) {
  Fixture f;
  std::string text = "AB          ";
  int length = 2;
  // A loop that plays no script: Run notes how the field looks when the editor hands over control,
  // then gives the window one ESC itself. The other overrides are there only because the interface
  // requires them.
  struct Peek : ModalLoop {
    Screen* screen;
    std::string seen;
    void Run(ModalWindow& w, ModalOptions) override {
      seen = screen->grid().Text(kRow, kCol, 12);
      w.HandleKey(Key::Char(27));
    }
    bool InsertOn() const override { return false; }
    bool QuitRequested() const override { return false; }
    bool KeyWaiting() override { return false; }
    std::optional<Key> TakeWaitingKeyIf(std::initializer_list<Key>) override { return std::nullopt; }
    void RefreshIfDue() override {}
  } peek;
  // Run reads the grid through this pointer, so it must be set before EditLine is called.
  peek.screen = &f.screen;
  f.screen.SetCursor(kRow, kCol);
  EXPECT_EQ(EditLine(peek, f.screen, text, length, kName, false, kAttr), 27);
  EXPECT_EQ(peek.seen, "AB__________");
}

TEST(LineEditorTest, CursorShapeFollowsInsertAndIsRestored) {
  for (const bool visible_before : {false, true}) {
    Fixture f;
    if (visible_before) f.screen.ShowCursor(true);
    std::string text = kAbc;
    int length = 3;
    f.Edit(text, length, {C('x'), X(scan::kIns), C('y'), X(scan::kIns), C(27)});
    ASSERT_EQ(f.loop.cursors_seen.size(), 5u);
    // One cursor is noted before each of the five keys. The first Ins, at index 1, is therefore
    // noted still in overwrite; the block shows at 2 and 3, and the second Ins has ended it by 4.
    const bool want_block[] = {false, false, true, true, false};
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_TRUE(f.loop.cursors_seen[i].visible) << i;
      EXPECT_EQ(f.loop.cursors_seen[i].block, want_block[i]) << i;
    }
    EXPECT_EQ(f.screen.cursor().visible, visible_before);
    // ShowCursor(true) gave a visible block cursor, so one flag stands for both earlier states.
    // The edit ends in overwrite, without a block, so a block here can only come from restoring.
    EXPECT_EQ(f.screen.cursor().block, visible_before);
    EXPECT_EQ(f.screen.cursor().col, kCol + 5);  // left at the final edit position
    ASSERT_EQ(f.loop.options_seen.size(), 1u);
    EXPECT_FALSE(f.loop.options_seen[0].clock_runs);
  }
}

TEST(LineEditorTest, CursorStaysOnColumn80PastTheEdge) {
  Fixture f;
  // Six cells from column 75 end exactly at column 80, so the position after the last letter falls
  // outside the screen.
  std::string text = "ABCD  ";
  int length = 4;
  f.Edit(text, length, {C('E'), C('F'), C(27)}, kName, false, kRow, 75);
  ASSERT_EQ(f.loop.cursors_seen.size(), 3u);
  EXPECT_EQ(f.loop.cursors_seen[0].col, 79);
  EXPECT_EQ(f.loop.cursors_seen[1].col, 80);
  EXPECT_EQ(f.loop.cursors_seen[2].col, 80);  // position 6 would be column 81
  EXPECT_EQ(f.screen.grid().Text(kRow, 75, 6), "ABCDEF");
  EXPECT_EQ(f.screen.grid().Text(kRow + 1, 1, 1), " ");  // nothing ran on into the next row
}

TEST(LineEditorTest, MustFillTakesEnterAndEscOnlyAtTheWidth) {
  Fixture f;
  std::string text = "AB  ";
  int length = 2;
  // Enter and ESC are ignored at length 2, and ESC again at length 3. D fills the fourth cell, and
  // only then does Enter end the edit with 13.
  EXPECT_EQ(f.Edit(text, length, {C(13), C(27), C('C'), C(27), C('D'), C(13)}, kName, true), 13);
  EXPECT_EQ(text, "ABCD");
  EXPECT_TRUE(f.loop.empty());
}

TEST(LineEditorTest, EmptyFieldEndsAtOnce) {
  Fixture f;
  std::string text;
  int length = 0;
  // The width comes from the text's size, so an empty string leaves nothing to edit. The result is
  // 0, which is no key's code in these tests, and the loop is not run at all.
  EXPECT_EQ(f.Edit(text, length, {}), 0);
  EXPECT_TRUE(f.loop.options_seen.empty());
}

}  // namespace
}  // namespace kivo

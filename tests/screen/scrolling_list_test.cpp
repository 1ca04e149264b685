#include "screen/scrolling_list.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

// Rows 3-7, columns 2-9 of the screen: five rows. A plain row is "E<n>"
// padded to the area's width; the bar is "[<n>]" alone, as short as the
// tree's bar can be, over what the row showed. The first page is written
// the way the tree writes its first screenful: "e<n>" without padding, so a
// row the moves should have drawn and did not shows it.
class Rows : public ListRows {
 public:
  static constexpr Rect kArea{3, 2, 7, 9};
  Rows(Screen& screen, int count) : screen_(screen), count_(count) {}
  int Count() const override { return count_; }
  void DrawRow(int entry, int row, bool bar) override {
    ++drawn;
    if (entry > count_) return;
    if (bar) {
      screen_.PrintAt("[" + std::to_string(entry) + "]", row, kArea.left, 0x70);
    } else {
      std::string text = "E" + std::to_string(entry);
      text.resize(static_cast<size_t>(kArea.width()), ' ');
      screen_.PrintAt(text, row, kArea.left, 0x07);
    }
  }
  void FirstPage() {
    for (int r = 0; r < kArea.height() && r < count_; ++r)
      screen_.PrintAt("e" + std::to_string(r + 1), kArea.top + r, kArea.left, 0x1F);
  }
  int drawn = 0;

 private:
  Screen& screen_;
  int count_;
};

struct ListFixture {
  explicit ListFixture(int count) : rows(screen, count) {
    screen.PrintAt(std::string(80 * 25, '.'), 1, 1, 0x1E);
    rows.FirstPage();
  }
  std::string Shown() const { return screen.grid().Dump() + screen.grid().DumpAttrs({1, 1, 25, 80}); }
  HeadlessConsole console;
  Screen screen{console, 25};
  Rows rows;
  ListBar bar;
  ScrollingList list{screen, Rows::kArea, rows, bar, ListRules{.park_after_scroll = CursorAt{25, 80}}};
};

// A long move ends on the screen exactly where that many single steps would.
TEST(ScrollingListTest, AMoveEndsAsItsSingleStepsWould) {
  struct Case {
    int count, from, to;
  };
  const Case cases[] = {
      {20, 1, 4},    // within the rows
      {20, 1, 9},    // scrolls four rows
      {20, 1, 20},   // scrolls more rows than the area has
      {20, 3, 2},    // up within the rows
      {20, 14, 12},  // up from the last row, within
      {20, 20, 1},   // all the way back
      {20, 17, 5},   // up, scrolling three rows
      {20, 9, 40},   // past the end: the last entry
      {4, 1, 4},     // fewer entries than rows
      {20, 6, 6},    // no move at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " entries, " << c.from << " to " << c.to);
    ListFixture stepped(c.count), moved(c.count);
    for (ListFixture* f : {&stepped, &moved})
      while (f->bar.entry < c.from) f->list.StepDown();
    const int target = std::min(c.to, c.count);
    while (stepped.bar.entry < target) stepped.list.StepDown();
    while (stepped.bar.entry > target) stepped.list.StepUp();
    moved.list.MoveTo(c.to);
    EXPECT_EQ(moved.bar, stepped.bar);
    EXPECT_EQ(moved.Shown(), stepped.Shown());
    EXPECT_EQ(moved.screen.cursor(), stepped.screen.cursor());
  }
}

// However long the list, a move draws at most a screenful of rows.
TEST(ScrollingListTest, AMoveDrawsNoMoreThanTheRowsShown) {
  ListFixture f(100000);
  for (int to : {100000, 1, 50000, 49990, 50003}) {
    f.rows.drawn = 0;
    f.list.MoveTo(to);
    EXPECT_EQ(f.bar.entry, to);
    EXPECT_LE(f.rows.drawn, Rows::kArea.height() + 2) << to;
  }
  f.rows.drawn = 0;
  f.list.End();
  f.list.Home();
  EXPECT_LE(f.rows.drawn, 2 * (Rows::kArea.height() + 2));
}

}  // namespace
}  // namespace kivo

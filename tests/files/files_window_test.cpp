/*
 * Drives the Files window through a fixture and checks both its selection state and the screen it
 * leaves. Most tests fill a drive with numbered files, open the window, move the selection and
 * then call ExpectShown, which works out from the selection which entry belongs on which row.
 * Entries count from 1, while the selection row counts from 0 at the top of the list. Tests on the
 * parameterised class run at 25, 43 and 50 screen rows, so their expected positions are written
 * relative to the screen height.
 */
#include "files/files_window.h"

#include <gtest/gtest.h>

#include "files_fixture.h"

namespace kivo::testing {
namespace {

// Every list row shows the entry that the selection state puts there, the
// bar is on the selected entry's row and nothing else is highlighted.
void ExpectShown(const FilesFixture& f) {
  const FilesWindow& w = f.window;
  // The entry on the top list row. With entry 19 selected on selection row 17, the list starts at
  // entry 2.
  const int first = w.selected() - w.selection_row();
  for (int r = ScreenLayout::kListTop; r <= f.rows() - 3; ++r) {
    const int entry = first + r - ScreenLayout::kListTop;
    // Rows below a short list have no entry to compare with, so their text is not checked here.
    if (entry <= w.list.file_count()) {
      EXPECT_EQ(f.Line(r), w.list.Line(entry)) << "row " << r;
    }
  }
  EXPECT_EQ(f.BarRow(), ScreenLayout::kListTop + w.selection_row());
  EXPECT_EQ(f.screen.cursor(), (CursorState{f.rows(), 80, false, false}));
}

class FilesWindowTest : public ::testing::TestWithParam<int> {
 protected:
  FilesFixture f{GetParam()};
  // The list fills screen rows 5 to rows - 3, both included: 18 rows on a 25-row screen.
  int ListRows() const { return f.rows() - 7; }
};

INSTANTIATE_TEST_SUITE_P(Rows, FilesWindowTest, ::testing::Values(25, 43, 50));

TEST_P(FilesWindowTest, StepsStopAtTheEnds) {
  f.NumberedFiles(3);
  f.Open();
  // Characters and attributes are both kept, as a bar that moved would change only the attributes.
  const std::string before = f.grid().Dump() + f.grid().DumpAttrs({1, 1, f.rows(), 80});
  f.window.StepUp();
  EXPECT_EQ(f.window.selected(), 1);
  EXPECT_EQ(f.grid().Dump() + f.grid().DumpAttrs({1, 1, f.rows(), 80}), before);

  f.window.End();
  ASSERT_EQ(f.window.selected(), 3);
  const std::string at_end = f.grid().Dump() + f.grid().DumpAttrs({1, 1, f.rows(), 80});
  f.window.StepDown();  // only redraws the bar
  EXPECT_EQ(f.window.selected(), 3);
  EXPECT_EQ(f.window.selection_row(), 2);
  EXPECT_EQ(f.grid().Dump() + f.grid().DumpAttrs({1, 1, f.rows(), 80}), at_end);
  ExpectShown(f);
}

TEST_P(FilesWindowTest, ScrollsAtTheLastAndFirstListRows) {
  const int rows = ListRows();
  f.NumberedFiles(rows + 2);
  f.Open();
  // One step fewer than there are rows, since the bar starts on the first: at 25 rows, 17 steps
  // reach entry 18 without scrolling.
  for (int i = 1; i < rows; ++i) f.window.StepDown();
  ASSERT_EQ(f.window.selection_row(), f.rows() - 8);
  ExpectShown(f);

  f.window.StepDown();  // off the last row: the list scrolls up a line
  EXPECT_EQ(f.window.selected(), rows + 1);
  EXPECT_EQ(f.window.selection_row(), f.rows() - 8);
  EXPECT_EQ(f.Line(5), f.window.list.Line(2));
  ExpectShown(f);
  EXPECT_EQ(f.grid().Text(f.rows() - 2, 60, 19), std::string(19, ' '));  // the pane's last inner row

  // The bar climbs from the last row to the first while the list stays put, so entry 2 remains on
  // top.
  for (int i = 1; i < rows; ++i) f.window.StepUp();
  EXPECT_EQ(f.window.selected(), 2);
  EXPECT_EQ(f.window.selection_row(), 0);
  f.window.StepUp();  // off the first row: the list scrolls down a line
  EXPECT_EQ(f.window.selected(), 1);
  EXPECT_EQ(f.window.selection_row(), 0);
  ExpectShown(f);
  EXPECT_EQ(f.Line(f.rows() - 3), f.window.list.Line(rows));
}

TEST(FilesWindowPagingTest, PagesMoveScreenRowsMinusEightLines) {
  struct Case {
    int rows, files, start;
    void (FilesWindow::*move)();
    int expected;
  };
  // Expected values are the start plus or minus rows - 8, held within the list: at 25 rows, 1 + 17
  // gives 18, but with 12 files it stops at 12.
  const Case cases[] = {
      {25, 12, 1, &FilesWindow::PageDown, 12}, {25, 40, 30, &FilesWindow::PageUp, 13},
      {25, 40, 1, &FilesWindow::PageDown, 18}, {25, 40, 18, &FilesWindow::PageDown, 35},
      {25, 40, 35, &FilesWindow::PageUp, 18},  {25, 5, 1, &FilesWindow::PageDown, 5},
      {43, 80, 1, &FilesWindow::PageDown, 36}, {43, 80, 40, &FilesWindow::PageUp, 5},
      {50, 80, 1, &FilesWindow::PageDown, 43}, {50, 80, 50, &FilesWindow::PageUp, 8},
      {50, 80, 60, &FilesWindow::Home, 1},     {25, 40, 3, &FilesWindow::End, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " rows, " << c.files << " files, from " << c.start);
    FilesFixture f(c.rows);
    f.NumberedFiles(c.files);
    // Opening selects entry 1. Stepping down from there also scrolls: at 25 rows, a start of 30
    // has the bar on the last list row.
    f.Open();
    while (f.window.selected() < c.start) f.window.StepDown();
    (f.window.*c.move)();
    EXPECT_EQ(f.window.selected(), c.expected);
    ExpectShown(f);
  }
}

TEST_P(FilesWindowTest, SpaceTagsAndMovesDownButStaysOnTheLastEntry) {
  f.NumberedFiles(3);
  f.Open();
  f.window.TagSelectedFile();
  EXPECT_TRUE(f.window.list.Tagged(1));
  EXPECT_EQ(f.window.selected(), 2);
  // The bar has moved on to row 6, so the tag mark on row 5 is in normal text. On the last entry
  // below, the bar stays and the mark takes its colour.
  EXPECT_EQ(f.grid().at(5, 77), (Cell{0xFB, f.scheme.normal_text}));

  f.window.End();
  f.window.TagSelectedFile();
  EXPECT_TRUE(f.window.list.Tagged(3));
  EXPECT_EQ(f.window.selected(), 3);
  EXPECT_EQ(f.grid().at(7, 77), (Cell{0xFB, f.scheme.selection_bar}));
  ExpectShown(f);

  f.window.TagSelectedFile();  // untags
  EXPECT_FALSE(f.window.list.Tagged(3));
  EXPECT_EQ(f.grid().at(7, 77), (Cell{' ', f.scheme.selection_bar}));
}

TEST(FilesWindowResetTest, ResetSelectsTheFirstEntryWithoutDrawing) {
  FilesFixture f;
  f.NumberedFiles(30);
  f.Open();
  f.window.PageDown();
  f.window.StepDown();
  const std::string shown = f.grid().Dump() + f.grid().DumpAttrs({1, 1, 25, 80});
  f.window.Reset();
  EXPECT_EQ(f.window.selected(), 1);
  EXPECT_EQ(f.window.selection_row(), 0);
  // The old list must still be on screen, although the selection already points to entry 1.
  EXPECT_EQ(f.grid().Dump() + f.grid().DumpAttrs({1, 1, 25, 80}), shown);
}

}  // namespace
}  // namespace kivo::testing

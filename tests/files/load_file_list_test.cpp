#include "files/load_file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "files_fixture.h"

namespace kivo::testing {
namespace {

constexpr size_t kUnlimitedFiles = static_cast<size_t>(-1);

class LoadFileListTest : public ::testing::TestWithParam<int> {
 protected:
  FilesFixture f{GetParam()};

  // The whole blank-window area, characters and attributes.
  std::string Area() const {
    return f.grid().Dump({4, 60, f.rows() - 3, 78}) + f.grid().DumpAttrs({4, 60, f.rows() - 3, 78});
  }
  std::string BlankArea() {
    FilesFixture blank(f.rows());
    return blank.grid().Dump({4, 60, f.rows() - 3, 78}) + blank.grid().DumpAttrs({4, 60, f.rows() - 3, 78});
  }
};

INSTANTIATE_TEST_SUITE_P(Rows, LoadFileListTest, ::testing::Values(25, 43, 50));

TEST_P(LoadFileListTest, ListsOrdinaryFilesSortedWithTheBarOnTheFirst) {
  f.Files({"ab.txt", "a.txt", "a", "1.txt", "Zed.c", "longfilename.txt", "ro.txt", ".hidden"});
  std::filesystem::permissions(f.drive.path() / "ro.txt", std::filesystem::perms(0444));
  f.drive.MakeDir("sub");
  f.drive.MakeDir("sub.dir");
  f.drive.WriteFile("sub/inner.txt");

  ASSERT_TRUE(f.Load());
  EXPECT_EQ(f.window.list.file_count(), 7);
  const std::vector<std::string> expected{" 1.TXT          ", " A              ", " A.TXT          ",
                                          " AB.TXT         ", " LONGFI~1.TXT   ", " RO.TXT         ",
                                          " ZED.C          "};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f.Line(5 + i), expected[static_cast<size_t>(i)]) << i;
  const std::string normal = "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F";
  EXPECT_EQ(f.grid().DumpAttrs({5, 62, 7, 77}), "E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1\n" + normal + "\n" + normal + "\n");
  // Below the list the window stays blank, down to the frame.
  for (int r = 12; r <= f.rows() - 2; ++r) EXPECT_EQ(f.grid().Text(r, 60, 19), std::string(19, ' ')) << r;
  EXPECT_EQ(f.grid().at(f.rows() - 1, 62).ch, 0xCD);
}

TEST_P(LoadFileListTest, EmptyOrMissingDirectoryShowsThePlaceholderWithOneCellHighlighted) {
  f.drive.WriteFile(".profile");
  f.drive.MakeDir("DOS");
  for (const char* dir : {"C:\\", "C:\\NOWHERE\\", "X:\\", ""}) {
    ASSERT_TRUE(LoadFileList(f.window, f.fs, dir, ListArea::kBlankFirst)) << dir;
    EXPECT_EQ(f.window.list.file_count(), 1) << dir;
    EXPECT_TRUE(f.window.list.IsPlaceholder()) << dir;
    EXPECT_EQ(f.Line(5), " No Files!      ") << dir;
    EXPECT_EQ(f.grid().DumpAttrs({5, 62, 5, 77}), "E11F1F1F1F1F1F1F1F1F1F1F1F1F1F1F\n") << dir;
    EXPECT_EQ(f.grid().Text(6, 62, 16), std::string(16, ' '));
  }
}

TEST_P(LoadFileListTest, ListsAtMost1023FilesReadInOnePass) {
  f.NumberedFiles(1100);
  int polls = 0;
  ASSERT_TRUE(LoadFileList(f.window, f.fs, "C:\\", ListArea::kBlankFirst, [&] {
    ++polls;
    return false;
  }));
  const FileList& list = f.window.list;
  ASSERT_EQ(list.file_count(), 1023);
  EXPECT_EQ(polls, 1023);  // once per entry
  std::vector<std::string> names;
  for (int i = 1; i <= list.file_count(); ++i) names.push_back(list.NameField(i));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 1023u);
  // Only the visible rows are drawn; the last inner row of the pane stays blank.
  for (int r = 5; r <= f.rows() - 3; ++r) EXPECT_EQ(f.Line(r), list.Line(r - 4)) << r;
  EXPECT_EQ(f.grid().Text(f.rows() - 2, 60, 19), std::string(19, ' '));
}

// A capacity lists that many files, the first the search returns; the files
// beyond it are counted, and the pane says so above the list and on its
// bottom frame exactly when some are left out. Otherwise the pane is as
// DrawWindow draws it, also after a list that had the notice.
TEST_P(LoadFileListTest, ACapacityListsThatManyAndTheNoticeCountsTheRest) {
  struct Case {
    int files;
    size_t capacity;
    int listed;
    const char* count;  // the row above the list, "" for none
  };
  const FilesFixture plain(f.rows());
  const Rect top{4, 59, 4, 80}, bottom{f.rows() - 1, 59, f.rows() - 1, 80};
  f.NumberedFiles(1100);
  for (const Case& c : {Case{1100, FileList::kDefaultCapacity, 1023, "1,023 of 1,100 files"},
                        {1100, 1100, 1100, ""},
                        {1100, 1099, 1099, "1,099 of 1,100 files"},
                        {1100, 1, 1, "1 of 1,100 files"},
                        {1100, kUnlimitedFiles, 1100, ""},
                        {3, 2, 2, "2 of 3 files"},
                        {3, 3, 3, ""}}) {
    if (c.files < 1100) {
      for (int i = c.files + 1; i <= 1100; ++i) std::filesystem::remove(f.drive.path() / FilesFixture::Numbered(i));
    }
    FilesWindow window(f.main, c.capacity);
    ASSERT_TRUE(LoadFileList(window, f.fs, "C:\\", ListArea::kBlankFirst)) << c.capacity;
    EXPECT_EQ(window.list.file_count(), c.listed) << c.capacity;
    EXPECT_EQ(window.list.left_out(), static_cast<size_t>(c.files - c.listed)) << c.capacity;
    const std::string count = c.count;
    if (count.empty()) {
      EXPECT_EQ(f.grid().Dump(top) + f.grid().DumpAttrs(top), plain.grid().Dump(top) + plain.grid().DumpAttrs(top));
      EXPECT_EQ(f.grid().Dump(bottom) + f.grid().DumpAttrs(bottom),
                plain.grid().Dump(bottom) + plain.grid().DumpAttrs(bottom));
      continue;
    }
    const size_t before = (20 - count.size()) / 2;
    EXPECT_EQ(f.grid().Text(4, 60, 20), std::string(before, ' ') + count + std::string(20 - before - count.size(), ' '));
    EXPECT_EQ(f.grid().at(4, 60 + static_cast<int>(before)).attr, f.scheme.normal_text);
    EXPECT_EQ(f.grid().Dump(bottom), "╚[--files=all]═══════╝\n");
    EXPECT_EQ(f.grid().at(f.rows() - 1, 61).attr, MakeAttr(f.scheme.pane_title, f.scheme.pane_frame.bg));
    EXPECT_EQ(f.grid().at(f.rows() - 1, 60).attr, MakeAttr(f.scheme.pane_frame.fg, f.scheme.pane_frame.bg));
  }
}

// The count fits the pane's 20 columns however large the numbers grow.
TEST(FilesWindowNotice, CountFitsThePane) {
  struct Case {
    size_t shown, left_out;
    const char* want;
  };
  for (const Case& c : {Case{1023, 0, ""},
                        {1023, 1, "1,023 of 1,024 files"},
                        {1023, 998977, "1,023 of 1,000,000"},
                        {100000, 900000, "100,000 of 1,000,000"},
                        {2000000, 1000000, "2000000/3000000"},
                        {2147483646, 2147483647, "2147483646/429496729"}}) {
    EXPECT_EQ(FilesWindow::LeftOutCount(c.shown, c.left_out), c.want);
  }
}

TEST_P(LoadFileListTest, KeyAbandonsTheLoadBeforeAnythingIsDrawn) {
  f.NumberedFiles(5);
  ASSERT_TRUE(f.Load());
  const std::string shown = Area();

  int polls = 0;
  auto key_on_third = [&] { return ++polls == 3; };
  EXPECT_FALSE(LoadFileList(f.window, f.fs, "C:\\", ListArea::kDrawOver, key_on_third));
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(Area(), shown);  // without blanking: the old list stays as it was

  polls = 0;
  EXPECT_FALSE(LoadFileList(f.window, f.fs, "C:\\", ListArea::kBlankFirst, key_on_third));
  EXPECT_EQ(Area(), BlankArea());

  // The next load, with the keyboard quiet, brings the list.
  ASSERT_TRUE(LoadFileList(f.window, f.fs, "C:\\", ListArea::kBlankFirst, [] { return false; }));
  EXPECT_EQ(Area(), shown);
}

TEST_P(LoadFileListTest, ReloadDropsTagsAndLeavesNoStaleLines) {
  f.NumberedFiles(f.rows());
  f.Open();
  f.window.TagSelectedFile();
  ASSERT_TRUE(f.window.list.Tagged(1));
  ASSERT_TRUE(f.Load(ListArea::kDrawOver));
  for (int i = 1; i <= f.window.list.file_count(); ++i) EXPECT_FALSE(f.window.list.Tagged(i)) << i;
  EXPECT_EQ(f.grid().at(5, 77).ch, ' ');

  // Without blanking, a shorter list still leaves the rows below it blank.
  for (int i = 4; i <= f.rows(); ++i) std::filesystem::remove(f.drive.path() / FilesFixture::Numbered(i));
  ASSERT_TRUE(f.Load(ListArea::kDrawOver));
  EXPECT_EQ(f.window.list.file_count(), 3);
  const std::string unblanked = Area();
  ASSERT_TRUE(f.Load(ListArea::kBlankFirst));
  EXPECT_EQ(unblanked, Area());
}

}  // namespace
}  // namespace kivo::testing

namespace kivo::testing {
namespace {

// A long list looks at the keyboard once per entry for its first 1,024
// entries, then once per 256: a key still abandons it, a few microseconds'
// reading later.
TEST(LoadFileListLooks, OncePerEntryThenOncePer256) {
  FilesFixture f;
  f.NumberedFiles(3000);
  FilesWindow window(f.main, static_cast<size_t>(-1));
  int polls = 0;
  ASSERT_TRUE(LoadFileList(window, f.fs, "C:\\", ListArea::kBlankFirst, [&] {
    ++polls;
    return false;
  }));
  EXPECT_EQ(window.list.file_count(), 3000);
  EXPECT_EQ(polls, 1024 + 7);  // 1,280, 1,536 ... 2,816
  polls = 0;
  EXPECT_FALSE(LoadFileList(window, f.fs, "C:\\", ListArea::kBlankFirst, [&] { return ++polls == 1030; }));
}

}  // namespace
}  // namespace kivo::testing

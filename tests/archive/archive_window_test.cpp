#include "archive/archive_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/extraction.h"
#include "archive/listing_line.h"
#include "archive/not_extracted_box.h"
#include "archive_fixtures.h"
#include "archive_window_fakes.h"
#include "pure/fixed_text.h"
#include "screen/text.h"
#include "support/test_support.h"

namespace kivo {
namespace {

using testing::HandZip;
using testing::Member;
using testing::RunTool;
using testing::ViewerRig;
using testing::ZipMember;

constexpr const char* kZipHeader = " --Filename--   Reg_Size      Method     ZIP_Size    Saved    Tagged ";
constexpr const char* kZipKeys = "  <ESC> ENTER>View E>xtract F>loppy T>ag_All U>ntag_All  <SPACE>tag  ";
constexpr const char* kArcHeader = " --Filename--   Reg_Size      Method     Arc_Size    Saved    Tagged ";
constexpr const char* kArcKeys = " ESC>Quit ENTER>View  E>xtract  T>ag_All U>ntag_All SPACE>tag on/off ";

std::string Name(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "F%03d.TXT", i);
  return buf;
}

// A hand-made ZIP of n members F001.TXT .. in descending directory order.
std::string NumberedZip(int n) {
  std::vector<ZipMember> members;
  for (int i = n; i >= 1; --i) members.push_back(Member(Name(i), 0, 10, 10));
  return HandZip(members);
}

// The listing row of an entry as the window writes it from column 8.
std::string EntryRow(const std::string& name, uint64_t size, const std::string& mark) {
  return ListingLine(name, size, "Stored  ", size) + "      " + mark + "   ";
}

// The bar row: the one row of the list area painted InputField over columns 8-74.
int BarRow(const CellGrid& g, const ColourScheme& s, int first, int last) {
  int bar = 0;
  for (int row = first; row <= last; ++row) {
    const auto attrs = g.Attrs(row, 8, 67);
    if (attrs == std::vector<uint8_t>(67, s.input_field)) {
      EXPECT_EQ(bar, 0) << "two bars";
      bar = row;
    } else {
      EXPECT_EQ(std::count(attrs.begin(), attrs.end(), s.input_field), 0) << "row " << row;
    }
  }
  return bar;
}

TEST(ListingKey, ReducesExtendedKeysToScanCodesAndUpperCases) {
  struct Case {
    Key key;
    char expected;
  } cases[] = {
      {Key::Char('p'), 'P'},          {Key::Char('P'), 'P'},          {Key::Char('\r'), 'V'},
      {Key::Extended(scan::kShiftF1), 'T'}, {Key::Extended(scan::kDown), 80}, {Key::Char(27), 27},
      {Key::Char(' '), ' '},          {Key::Char('\x84'), '\x84'},
  };
  for (const auto& c : cases) EXPECT_EQ(ListingKey(c.key), c.expected) << int(c.key.ch) << "/" << int(c.key.scan);
}

// A ZIP written by zip with names out of order, two of which share their
// first twelve characters and their sizes, so that their listing lines are equal.
class ZipViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.MakeDir("c");
    for (const char* name : {"b.txt", "A.TXT", "longname_abc2.txt", "Zed.TXT", "longname_abc1.txt"}) {
      dir.WriteFile(std::string("in/") + name, "same text\n");
    }
    const auto made = RunTool({"zip", "-q", "-0", (dir.path() / "c" / "X.ZIP").string(), "b.txt", "A.TXT",
                               "longname_abc2.txt", "Zed.TXT", "longname_abc1.txt"},
                              dir.path() / "in");
    ASSERT_TRUE(made.ok()) << made.problem;
  }
  testing::TempDir dir;
  const std::string kPath = "C:\\X.ZIP        ";  // as the Files window builds it: 12 columns and a blank
};

TEST_F(ZipViewerTest, DrawsTheWindowSortedAndGivesTheScreenBackOnEsc) {
  ViewerRig rig(dir.path() / "c", 25);
  const CellGrid before = rig.screen.grid();
  rig.loop.Push(Key::Char(27));
  EXPECT_FALSE(ZipViewer(rig.context, kPath));
  ASSERT_EQ(rig.loop.seen.size(), 1u);
  ASSERT_EQ(rig.loop.runs.size(), 1u);
  EXPECT_TRUE(rig.loop.runs[0].clock_runs);
  const CellGrid& g = rig.loop.seen[0];
  const ColourScheme& s = rig.scheme;

  EXPECT_EQ(g.Text(7, 7, 69), kZipHeader);
  EXPECT_EQ(g.Text(8, 7, 69), std::string(69, '\xC4'));
  EXPECT_EQ(g.Text(19, 7, 69), std::string(69, '\xC4'));
  EXPECT_EQ(g.Text(20, 7, 69), kZipKeys);
  EXPECT_EQ(g.Attrs(7, 7, 69), std::vector<uint8_t>(69, s.dialog_text));
  // Double frame one cell outside rows 7-20, columns 7-75, the path as title.
  EXPECT_EQ(g.at(6, 6).ch, 0xC9);
  EXPECT_EQ(g.at(6, 76).ch, 0xBB);
  EXPECT_EQ(g.at(21, 6).ch, 0xC8);
  EXPECT_EQ(g.at(21, 76).ch, 0xBC);
  EXPECT_NE(g.Text(6, 7, 69).find("C:\\X.ZIP"), std::string::npos);
  EXPECT_EQ(g.Text(6, 7, 69).find("C:\\X.ZIP "), std::string::npos);  // no trailing blanks in the title
  // The visible shadow: column 5 from row 7 to 22, row 22 from column 5 to 74.
  for (int row = 7; row <= 22; ++row) EXPECT_EQ(g.at(row, 5).attr, s.shadow) << row;
  for (int col = 5; col <= 74; ++col) EXPECT_EQ(g.at(22, col).attr, s.shadow) << col;
  EXPECT_EQ(g.at(22, 75), before.at(22, 75));
  EXPECT_EQ(g.at(6, 5), before.at(6, 5));
  EXPECT_EQ(g.at(23, 5), before.at(23, 5));

  // Sorted by line; the two equal lines by their stored names.
  const std::vector<std::string> rows = {"A.TXT", "Zed.TXT", "b.txt", "longname_abc", "longname_abc"};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(g.Text(9 + static_cast<int>(i), 8, 67), EntryRow(rows[i], 10, "")) << i;
  }
  EXPECT_EQ(g.Text(14, 8, 67), std::string(67, ' '));
  EXPECT_EQ(BarRow(g, s, 9, 18), 9);
  EXPECT_EQ(rig.screen.grid().Dump(), before.Dump());  // ESC gives the screen back cell for cell
  EXPECT_EQ(rig.screen.grid().DumpAttrs({1, 1, 25, 80}), before.DumpAttrs({1, 1, 25, 80}));
}

// Keys, in the order they are typed.
struct Keys {
  std::vector<Key> keys;
  Keys& Ext(uint8_t code, int times = 1) {
    for (int i = 0; i < times; ++i) keys.push_back(Key::Extended(code));
    return *this;
  }
  Keys& Text(std::string_view text) {
    for (char c : text) keys.push_back(Key::Char(c));
    return *this;
  }
};

struct MoveCase {
  const char* label;
  int rows;
  int n;
  Keys keys;
  int bar_row;
  int current;    // the entry under the bar
  int first_shown;  // the entry on the first list row
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.label; }

class ZipViewerMoves : public ::testing::TestWithParam<MoveCase> {};

// After the keys, the list area shows entries first_shown onwards (blank rows
// after the last), cell for cell, and the bar is on the current entry's row.
TEST_P(ZipViewerMoves, MoveTheBarAndPageAsTheKeysSay) {
  const MoveCase& c = GetParam();
  testing::TempDir dir;
  dir.WriteFile("N.ZIP", NumberedZip(c.n));
  ViewerRig rig(dir.path(), c.rows);
  for (const Key& key : c.keys.keys) rig.loop.Push(key);
  rig.loop.Push(Key::Char(27));
  EXPECT_FALSE(ZipViewer(rig.context, "C:\\N.ZIP        "));
  const CellGrid& g = rig.loop.seen.back();
  const int first = 9, last = c.rows - 7;
  EXPECT_EQ(BarRow(g, rig.scheme, first, last), c.bar_row);
  for (int row = first; row <= last; ++row) {
    const int entry = c.first_shown + row - first;
    if (entry <= c.n) {
      EXPECT_EQ(g.Text(row, 8, 67), EntryRow(Name(entry), 10, "")) << "row " << row;
      if (row != c.bar_row) {
        EXPECT_EQ(g.Attrs(row, 8, 68), std::vector<uint8_t>(68, rig.scheme.dialog_text)) << row;
      }
    } else {
      EXPECT_EQ(g.Text(row, 7, 69), std::string(69, ' ')) << "row " << row;
    }
  }
  if (c.current > 0) {
    EXPECT_EQ(g.Text(c.bar_row, 8, 8), Name(c.current));
  }
  EXPECT_EQ(rig.screen.cursor().row, c.rows);
}

// At 25 rows the list is rows 9-18 (P = 10); at 43 rows 9-36 (P = 28).
INSTANTIATE_TEST_SUITE_P(
    Listing, ZipViewerMoves,
    ::testing::Values(
        MoveCase{"down_moves_the_bar", 25, 30, Keys().Ext(scan::kDown, 3), 12, 4, 1},
        MoveCase{"down_past_the_last_row_scrolls", 25, 30, Keys().Ext(scan::kDown, 12), 18, 13, 4},
        MoveCase{"down_on_the_last_entry_stays", 25, 3, Keys().Ext(scan::kDown, 5), 11, 3, 1},
        MoveCase{"up_on_the_first_entry_stays", 25, 3, Keys().Ext(scan::kUp), 9, 1, 1},
        MoveCase{"up_past_the_first_row_scrolls_back", 25, 30, Keys().Ext(scan::kEnd).Ext(scan::kUp, 10), 9, 20, 20},
        MoveCase{"home_after_scrolling", 25, 30, Keys().Ext(scan::kDown, 14).Ext(scan::kHome), 9, 1, 1},
        MoveCase{"end_with_a_full_page", 25, 30, Keys().Ext(scan::kEnd), 18, 30, 21},
        MoveCase{"end_with_fewer_than_a_page", 25, 5, Keys().Ext(scan::kEnd), 13, 5, 1},
        MoveCase{"pgdn_shows_the_next_page", 25, 30, Keys().Ext(scan::kPgDn), 9, 11, 11},
        MoveCase{"pgdn_with_blank_rows_after_the_last", 25, 15, Keys().Ext(scan::kPgDn), 9, 11, 11},
        MoveCase{"pgdn_with_c_plus_p_equal_to_n_does_nothing", 25, 11, Keys().Ext(scan::kPgDn), 9, 1, 1},
        MoveCase{"pgdn_with_n_equal_to_p_does_nothing", 25, 10, Keys().Ext(scan::kPgDn), 9, 1, 1},
        MoveCase{"pgdn_with_n_p_minus_1_does_nothing", 25, 9, Keys().Ext(scan::kDown).Ext(scan::kPgDn), 10, 2, 1},
        MoveCase{"pgdn_with_n_p_minus_2_acts_as_end", 25, 8, Keys().Ext(scan::kPgDn), 16, 8, 1},
        MoveCase{"pgup_back_to_the_first_page", 25, 30, Keys().Ext(scan::kPgDn).Ext(scan::kPgUp), 9, 1, 1},
        MoveCase{"pgup_a_page_up", 25, 30, Keys().Ext(scan::kEnd).Ext(scan::kPgUp), 9, 20, 20},
        MoveCase{"pgup_with_c_at_most_p_acts_as_home", 25, 30, Keys().Ext(scan::kDown, 9).Ext(scan::kPgUp), 9, 1, 1},
        MoveCase{"letters_act_as_the_keys", 25, 30, Keys().Text("ppp"), 12, 4, 1},
        MoveCase{"letters_o_h_g_q_i", 25, 30, Keys().Text("oh"), 17, 29, 21},
        MoveCase{"letter_q_pages_down_and_i_up", 25, 30, Keys().Text("qqi"), 9, 11, 11},
        MoveCase{"letter_g_goes_home", 25, 30, Keys().Text("qPg"), 9, 1, 1},
        MoveCase{"other_keys_are_ignored", 25, 30, Keys().Text("zx1").Ext(scan::kF5), 9, 1, 1},
        MoveCase{"no_entries", 25, 0, Keys().Ext(scan::kDown).Ext(scan::kEnd).Ext(scan::kPgDn).Text(" "), 9, 0, 1},
        MoveCase{"rows43_end_with_fewer_than_a_page", 43, 20, Keys().Ext(scan::kEnd), 28, 20, 1},
        MoveCase{"rows43_pgdn_then_end", 43, 60, Keys().Ext(scan::kPgDn).Ext(scan::kEnd), 36, 60, 33},
        MoveCase{"rows43_pgdn_pages_by_28", 43, 60, Keys().Ext(scan::kPgDn), 9, 29, 29},
        MoveCase{"rows43_pgdn_with_n_p_minus_1", 43, 27, Keys().Ext(scan::kPgDn), 9, 1, 1},
        MoveCase{"rows43_pgdn_with_n_p_minus_2", 43, 26, Keys().Ext(scan::kPgDn), 34, 26, 1},
        MoveCase{"rows43_down_scrolls_at_row_36", 43, 40, Keys().Ext(scan::kDown, 30), 36, 31, 4}),
    [](const auto& p) { return std::string(p.param.label); });

// The state the screen shows after some keys on a numbered archive of n members.
struct Session {
  Session(int n, std::vector<Key> keys, int rows = 25) : rig(dir.path(), rows) {
    dir.WriteFile("N.ZIP", NumberedZip(n));
    for (const Key& key : keys) rig.loop.Push(key);
    rig.loop.Push(Key::Char(27));
    changed = ZipViewer(rig.context, path);
  }
  const CellGrid& last() const { return rig.loop.seen.back(); }
  std::string Mark(int row) const { return last().Text(row, 72, 1); }

  testing::TempDir dir;
  ViewerRig rig;
  std::string path = "C:\\N.ZIP        ";
  bool changed = false;
};

TEST(ZipViewerTags, SpaceTTagAllUUntagsAll) {
  const Key space = Key::Char(' ');
  {
    Session s(12, {space, space, Key::Extended(scan::kUp)});  // tags 1 and 2, bar back on 2
    EXPECT_EQ(s.Mark(9), "\xFB");
    EXPECT_EQ(s.Mark(10), "\xFB");
    EXPECT_EQ(s.Mark(11), " ");
    EXPECT_EQ(BarRow(s.last(), s.rig.scheme, 9, 18), 10);
  }
  {
    Session s(3, {Key::Extended(scan::kEnd), space});  // space on the last entry: marked, bar stays
    EXPECT_EQ(s.Mark(11), "\xFB");
    EXPECT_EQ(BarRow(s.last(), s.rig.scheme, 9, 18), 11);
    EXPECT_EQ(s.last().Text(11, 8, 68), EntryRow(Name(3), 10, "\xFB"));
  }
  {
    Session s(3, {Key::Extended(scan::kEnd), space, space});  // and off again
    EXPECT_EQ(s.Mark(11), " ");
    EXPECT_EQ(BarRow(s.last(), s.rig.scheme, 9, 18), 11);
  }
  {
    Session s(12, {Key::Extended(scan::kDown), Key::Char('t')});  // T: all tagged, bar on entry 1
    for (int row = 9; row <= 18; ++row) EXPECT_EQ(s.Mark(row), "\xFB") << row;
    EXPECT_EQ(BarRow(s.last(), s.rig.scheme, 9, 18), 9);
    EXPECT_EQ(s.last().Text(9, 8, 68), EntryRow(Name(1), 10, "\xFB"));
  }
  {
    Session s(12, {Key::Extended(scan::kShiftF1)});  // Shift+F1 arrives as scan code 84, "T"
    for (int row = 9; row <= 18; ++row) EXPECT_EQ(s.Mark(row), "\xFB") << row;
  }
  {
    Session s(12, {Key::Char('T'), Key::Extended(scan::kEnd), Key::Char('u')});
    for (int row = 9; row <= 18; ++row) EXPECT_EQ(s.last().Text(row, 8, 68), EntryRow(Name(row - 8), 10, " "));
    EXPECT_EQ(BarRow(s.last(), s.rig.scheme, 9, 18), 9);
  }
}

TEST(ZipViewerTags, ANewCallShowsEveryEntryUntagged) {
  Session s(4, {Key::Char('T')});
  s.rig.loop.Push(Key::Char(27));
  ZipViewer(s.rig.context, s.path);
  EXPECT_EQ(s.Mark(9), " ");
  EXPECT_EQ(s.last().Text(9, 8, 67), EntryRow(Name(1), 10, ""));
}

TEST(ZipViewerOpen, MissingArchiveOrNoEndRecordLeavesTheScreenAlone) {
  testing::TempDir dir;
  dir.WriteFile("NOTZIP.ZIP", std::string(3000, 'x'));
  ViewerRig rig(dir.path(), 25);
  const CellGrid before = rig.screen.grid();
  EXPECT_FALSE(ZipViewer(rig.context, "C:\\GONE.ZIP     "));
  EXPECT_FALSE(ArcViewer(rig.context, "C:\\GONE.ARC     "));
  EXPECT_FALSE(ZipViewer(rig.context, "C:\\NOTZIP.ZIP   "));
  EXPECT_TRUE(rig.loop.runs.empty());
  EXPECT_EQ(rig.screen.grid().Dump(), before.Dump());
  EXPECT_EQ(rig.screen.grid().DumpAttrs({1, 1, 25, 80}), before.DumpAttrs({1, 1, 25, 80}));
}

const Key kSpace = Key::Char(' ');
const Key kDown = Key::Extended(scan::kDown);
const Key kEsc = Key::Char(27);

struct CommandCase {
  const char* label;
  std::string path;              // as the viewer receives it
  std::vector<Key> keys;         // before the closing ESC
  std::vector<std::string> runs;  // command lines run, in order
  std::vector<std::string> boxed;  // the member in the "Extracting from:" box as each line's member was extracted
  std::vector<std::string> viewed;  // extract|view|member of each viewing
  bool changed;
  size_t batches = 0;  // extractor runs
};

// The listing of X.ZIP: A.TXT, Zed.TXT, b.txt, longname_abc1.txt, longname_abc2.txt.
TEST_F(ZipViewerTest, RunsTheExtractionAndViewingCommands) {
  const std::string x = "C:\\X.ZIP";
  const std::string tail = " > Nul.tmp";
  std::filesystem::copy_file(dir.path() / "c" / "X.ZIP", dir.path() / "c" / "ABCDEFGH.ZIP");
  const CommandCase cases[] = {
      {"E on the current entry: one blank more than the path ends in", kPath, {Key::Char('e')},
       {"PKUNZIP /o " + x + "         A.TXT" + tail}, {"A.TXT"}, {}, true, 1},
      {"ENTER views: the path's own blanks only", kPath, {Key::Char('\r')}, {}, {},
       {"pkunzip /o " + x + "        A.TXT" + tail + "|list A.TXT" + tail + "|A.TXT"}, false},
      {"a 12-character archive name ends in one blank", "C:\\ABCDEFGH.ZIP ", {Key::Char('V'), Key::Char('E')},
       {"PKUNZIP /o C:\\ABCDEFGH.ZIP  A.TXT" + tail}, {"A.TXT"},
       {"pkunzip /o C:\\ABCDEFGH.ZIP A.TXT" + tail + "|list A.TXT" + tail + "|A.TXT"}, true, 1},
      {"members sharing their first 12 characters go by their full names", kPath,
       {kDown, kDown, kDown, Key::Char('v'), kDown, Key::Char('v'), Key::Char('e')},
       {"PKUNZIP /o " + x + "         longname_abc2.txt" + tail}, {"longname_abc2.txt"},
       {"pkunzip /o " + x + "        longname_abc1.txt" + tail + "|list longname_abc1.txt" + tail +
            "|longname_abc1.txt",
        "pkunzip /o " + x + "        longname_abc2.txt" + tail + "|list longname_abc2.txt" + tail +
            "|longname_abc2.txt"},
       true, 1},
      {"three tagged members: a line each in listing order, one run, the first in the box", kPath,
       {kDown, kSpace, kDown, kSpace, kSpace, Key::Char('E')},
       {"PKUNZIP /o " + x + "         Zed.TXT" + tail, "PKUNZIP /o " + x + "         longname_abc1.txt" + tail,
        "PKUNZIP /o " + x + "         longname_abc2.txt" + tail},
       {"Zed.TXT", "Zed.TXT", "Zed.TXT"}, {}, true, 1},
      {"one tagged member, not the current one: only it", kPath, {kSpace, Key::Char('E')},
       {"PKUNZIP /o " + x + "         A.TXT" + tail}, {"A.TXT"}, {}, true, 1},
      {"F: drive A: current for the run, the archive's drive after", kPath, {Key::Char('f'), Key::Char('x')},
       {"a:", "PKUNZIP /o " + x + "         A.TXT" + tail, "C:"}, {"", "A.TXT", "A.TXT"}, {}, true, 1},
      {"extended keys act by their scan codes only", kPath, {Key::Extended(18), Key::Extended(47)}, {}, {}, {},
       false},  // scan 18 is E's key, 47 V's: neither is the character E or V
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ViewerRig rig(dir.path() / "c", 25, {{'A', dir.MakeDir("floppy")}});
    for (const Key& key : c.keys) rig.loop.Push(key);
    rig.loop.Push(kEsc);
    EXPECT_EQ(ZipViewer(rig.context, c.path), c.changed);
    EXPECT_EQ(rig.runner.Texts(), c.runs);
    std::vector<std::string> boxed, viewed;
    for (const auto& run : rig.runner.runs) {
      const bool extracting = run.box_title.find("Extracting from:") != std::string::npos;
      boxed.push_back(extracting ? run.box_line3 : "");
      if (extracting) {
        EXPECT_EQ(run.box_line2, TrimTrailingBlanks(c.path));
      }
    }
    EXPECT_EQ(boxed, c.boxed);
    EXPECT_EQ(rig.runner.batches.size(), c.batches);
    for (const auto& call : rig.view_space.calls) viewed.push_back(call.extract + "|" + call.view + "|" + call.member);
    EXPECT_EQ(viewed, c.viewed);
    // Afterwards every mark is blank, or untouched after viewing only, and the listing is back.
    const CellGrid& g = rig.loop.seen.back();
    EXPECT_EQ(g.Text(7, 7, 69), kZipHeader);
    for (int row = 9; row <= 13; ++row) EXPECT_NE(g.Text(row, 72, 1), "\xFB") << row;
  }
}

TEST_F(ZipViewerTest, ExtractionLeavesMarksBlankAndTheBarOnEntryOne) {
  ViewerRig rig(dir.path() / "c", 25);
  for (Key key : {kSpace, kSpace, Key::Char('E'), kEsc}) rig.loop.Push(key);
  EXPECT_TRUE(ZipViewer(rig.context, kPath));
  const CellGrid& g = rig.loop.seen.back();
  for (int row = 9; row <= 13; ++row) EXPECT_EQ(g.Text(row, 72, 1), " ") << row;
  EXPECT_EQ(BarRow(g, rig.scheme, 9, 18), 9);
}

TEST_F(ZipViewerTest, ViewingPutsTheListingBackAsItWas) {
  ViewerRig rig(dir.path() / "c", 43);
  rig.context.main.screen().PrintAt(" Wednesday", 43, 1, 0x2F);  // the status line stays too
  for (Key key : {kDown, kSpace, Key::Char('V'), kEsc}) rig.loop.Push(key);
  EXPECT_FALSE(ZipViewer(rig.context, kPath));
  ASSERT_EQ(rig.loop.seen.size(), 4u);
  EXPECT_EQ(rig.loop.seen[3].Dump({1, 1, 43, 80}), rig.loop.seen[2].Dump({1, 1, 43, 80}));
  EXPECT_EQ(rig.loop.seen[3].DumpAttrs({1, 1, 43, 80}), rig.loop.seen[2].DumpAttrs({1, 1, 43, 80}));
  ASSERT_EQ(rig.view_space.calls.size(), 1u);
  EXPECT_EQ(rig.view_space.calls[0].member, "b.txt");  // the bar had moved on to entry 3
}

TEST_F(ZipViewerTest, FloppyWithoutDriveANamesTheProblemAndExtractsNothing) {
  ViewerRig rig(dir.path() / "c", 25);  // no drive A:
  for (Key key : {Key::Char('F'), Key::Char('x'), kEsc}) rig.loop.Push(key);
  EXPECT_FALSE(ZipViewer(rig.context, kPath));
  EXPECT_TRUE(rig.runner.runs.empty());
  ASSERT_EQ(rig.loop.seen.size(), 3u);
  EXPECT_NE(rig.loop.seen[1].Text(10, 14, 56).find("Drive A: is not available."), std::string::npos);
  EXPECT_FALSE(rig.loop.runs[1].clock_runs);
}

TEST_F(ZipViewerTest, FloppyWhenDriveACannotBeMadeCurrentExtractsNothing) {
  ViewerRig rig(dir.path() / "c", 25, {{'A', dir.MakeDir("floppy")}});
  rig.runner.results["a:"] = {true, 1, "not ready"};
  for (Key key : {kSpace, Key::Char('F'), Key::Char('x'), Key::Char('x'), kEsc}) rig.loop.Push(key);
  EXPECT_FALSE(ZipViewer(rig.context, kPath));
  EXPECT_EQ(rig.runner.Texts(), std::vector<std::string>{"a:"});
  ASSERT_EQ(rig.loop.seen.size(), 5u);  // space, F, the prompt, the box, ESC
  EXPECT_NE(rig.loop.seen[3].Text(10, 14, 56).find("Drive A: is not available."), std::string::npos);
  EXPECT_EQ(rig.loop.seen[4].Text(9, 72, 1), "\xFB");  // the tag is kept for another try
}

TEST(ZipViewerBox, ALongMemberNameIsCutToTheBox) {
  testing::TempDir dir;
  const std::string name = "a_member_name_that_is_much_longer_than_the_box_allows.txt";
  dir.WriteFile("L.ZIP", HandZip({Member(name, 0, 1, 1)}));
  ViewerRig rig(dir.path(), 25);
  for (Key key : {Key::Char('E'), kEsc}) rig.loop.Push(key);
  EXPECT_TRUE(ZipViewer(rig.context, "C:\\L.ZIP        "));
  ASSERT_EQ(rig.runner.runs.size(), 1u);
  EXPECT_EQ(rig.runner.runs[0].text, "PKUNZIP /o C:\\L.ZIP         " + name + " > Nul.tmp");
  EXPECT_EQ(rig.runner.runs[0].box_line3, name.substr(0, 33));
  EXPECT_EQ(rig.runner.runs[0].screen.Text(13, 1, 12), rig.loop.seen[0].Text(13, 1, 12));  // nothing ran on
}

TEST_F(ZipViewerTest, FloppyPromptWaitsForAKey) {
  ViewerRig rig(dir.path() / "c", 25, {{'A', dir.MakeDir("floppy")}});
  for (Key key : {Key::Char('F'), Key::Char('x'), kEsc}) rig.loop.Push(key);
  EXPECT_TRUE(ZipViewer(rig.context, kPath));
  const CellGrid& prompt = rig.loop.seen[1];
  const std::string text = "Insert the Floppy Disk and press and key to continue";
  EXPECT_EQ(prompt.Text(11, 16, static_cast<int>(text.size())), text);
  EXPECT_NE(prompt.Text(9, 14, 56).find("Warning !"), std::string::npos);
}

TEST_F(ZipViewerTest, TheExtractingBoxIsOnTheTerminalBeforeTheRun) {
  ViewerRig rig(dir.path() / "c", 25);
  for (Key key : {Key::Char('E'), kEsc}) rig.loop.Push(key);
  EXPECT_TRUE(ZipViewer(rig.context, kPath));
  ASSERT_EQ(rig.runner.runs.size(), 1u);
  const CellGrid& shown = rig.runner.runs[0].shown;
  EXPECT_NE(shown.Text(9, 14, 56).find("Extracting from:"), std::string::npos) << shown.Dump();
  EXPECT_EQ(shown.Text(12, 37, 5), "A.TXT");
}

// Every member that did not land is named with its reason in one box, which
// drops the keys typed before it showed.
TEST_F(ZipViewerTest, AMemberNotLandedIsNamedWithItsReason) {
  ViewerRig rig(dir.path() / "c", 25);
  rig.runner.refuse["PKUNZIP /o C:\\X.ZIP         b.txt > Nul.tmp"] = "the file there is read-only";
  for (Key key : {kSpace, kDown, kSpace, Key::Char('E'), Key::Char('x'), kEsc}) rig.loop.Push(key);
  EXPECT_TRUE(ZipViewer(rig.context, kPath));
  EXPECT_EQ(rig.runner.batches.size(), 1u);
  ASSERT_EQ(rig.loop.runs.size(), 2u);  // the window, and one wait for the box
  EXPECT_TRUE(rig.loop.runs[1].flush_first);
  EXPECT_FALSE(rig.loop.runs[1].clock_runs);
  const CellGrid& box = rig.loop.seen[4];
  EXPECT_NE(box.Text(6, 7, 69).find("Not extracted:"), std::string::npos) << box.Dump();
  EXPECT_EQ(box.Text(7, 7, 69), PadRight("b.txt                   the file there is read-only", 69));
  EXPECT_EQ(box.Text(8, 7, 69), PadRight(" 1 member not extracted.  Press any key to go on.", 69));
  EXPECT_EQ(rig.loop.seen[5].Text(7, 7, 69), kZipHeader);  // the listing is back afterwards
}

TEST(ZipViewerBox, ManyMembersNotExtractedAreShownAPageAtATime) {
  testing::TempDir dir;
  std::vector<ZipMember> members;
  for (int i = 1; i <= 30; ++i) members.push_back(Member(Name(i), 0, 1, 1));
  dir.WriteFile("N.ZIP", HandZip(members));
  ViewerRig rig(dir.path(), 25);
  for (int i = 1; i <= 30; ++i) rig.runner.refuse["PKUNZIP /o C:\\N.ZIP         " + Name(i) + " > Nul.tmp"] = "reason " + std::to_string(i);
  rig.loop.Push(Key::Char('T'));
  rig.loop.Push(Key::Char('E'));
  for (uint8_t code : {scan::kPgDn, scan::kPgDn, scan::kUp, scan::kHome, scan::kEnd}) rig.loop.Push(Key::Extended(code));
  rig.loop.Push(Key::Char('x'));
  rig.loop.Push(kEsc);
  EXPECT_TRUE(ZipViewer(rig.context, "C:\\N.ZIP        "));
  ASSERT_EQ(rig.loop.seen.size(), 9u);  // T, E, then the box: five moves and the key that closes it, ESC
  const auto row = [](int i) { return PadRight(PadRight(Name(i), 22) + "  reason " + std::to_string(i), 69); };
  struct Page {
    size_t seen;
    int first;  // the member on row 7
    std::string count;
  } pages[] = {
      {2, 1, " 1-13 of 30 members.  PgUp PgDn: more, another key: on"},
      {3, 14, " 14-26 of 30 members.  PgUp PgDn: more, another key: on"},
      {4, 18, " 18-30 of 30 members.  PgUp PgDn: more, another key: on"},  // no page beyond the last
      {5, 17, " 17-29 of 30 members.  PgUp PgDn: more, another key: on"},
      {6, 1, " 1-13 of 30 members.  PgUp PgDn: more, another key: on"},
      {7, 18, " 18-30 of 30 members.  PgUp PgDn: more, another key: on"},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.seen);
    const CellGrid& g = rig.loop.seen[p.seen];
    for (int r = 0; r < 13; ++r) EXPECT_EQ(g.Text(7 + r, 7, 69), row(p.first + r)) << r;
    EXPECT_EQ(g.Text(20, 7, 69), PadRight(p.count, 69));
  }
  EXPECT_EQ(rig.loop.seen[8].Text(7, 7, 69), kZipHeader);
}

// Before anything runs, files that would be replaced are counted in one
// question: ESC keeps them (nothing runs, the tags stay), another key goes on.
TEST_F(ZipViewerTest, AsksOnceBeforeMembersReplaceFiles) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "ESC" : "another key");
    ViewerRig rig(dir.path() / "c", 25);
    rig.runner.replace = {0, 2};
    for (Key key : {kSpace, kSpace, kSpace, Key::Char('E'), keep ? kEsc : Key::Char('n'), kEsc}) rig.loop.Push(key);
    EXPECT_EQ(ZipViewer(rig.context, kPath), !keep);
    ASSERT_EQ(rig.runner.asked.size(), 1u);
    EXPECT_EQ(rig.runner.asked[0].size(), 3u);
    const CellGrid& question = rig.loop.seen[4];
    EXPECT_NE(question.Text(9, 14, 56).find("Warning !"), std::string::npos);
    EXPECT_EQ(question.Text(10, 17, 35), "2 existing files would be replaced.");
    EXPECT_EQ(question.Text(12, 37, 30), "ESC keeps them, a key replaces");
    EXPECT_TRUE(rig.loop.runs[1].flush_first);
    EXPECT_EQ(rig.runner.batches.size(), keep ? 0u : 1u);
    const CellGrid& after = rig.loop.seen[5];
    for (int row = 9; row <= 11; ++row) EXPECT_EQ(after.Text(row, 72, 1), keep ? "\xFB" : " ") << row;
  }
  ViewerRig rig(dir.path() / "c", 25);  // nothing would be replaced: no question
  for (Key key : {Key::Char('E'), kEsc}) rig.loop.Push(key);
  EXPECT_TRUE(ZipViewer(rig.context, kPath));
  EXPECT_EQ(rig.loop.runs.size(), 1u);
  EXPECT_EQ(ReplaceQuestion(1).line2, "1 existing file would be replaced.");
  EXPECT_EQ(ReplaceQuestion(1).line3, "ESC keeps it, a key replaces it");
}

TEST_F(ZipViewerTest, KeysTypedWhileMembersAreExtractedAreDropped) {
  ViewerRig rig(dir.path() / "c", 25);
  rig.runner.during = [&] {
    rig.loop.typed = {kDown, kDown, Key::Char('E')};  // typed meanwhile
    rig.runner.during = nullptr;
  };
  for (Key key : {Key::Char('E'), kEsc}) rig.loop.Push(key);
  EXPECT_TRUE(ZipViewer(rig.context, kPath));
  EXPECT_EQ(rig.runner.batches.size(), 1u) << "no second extraction";
  EXPECT_GE(rig.loop.drops, 1);
  EXPECT_EQ(BarRow(rig.loop.seen.back(), rig.scheme, 9, 18), 9);
}

// No copy, a viewer that could not start and a viewer that failed are each
// told with the member's name and the reason.
TEST_F(ZipViewerTest, AMemberThatCouldNotBeViewedIsNamed) {
  const CommandResult missing{false, 0, "cannot find the program less"};
  const CommandResult failed{true, 2, "less ended with status 2"};
  const std::vector<ViewOutcome> outcomes = {
      {.extract = {}, .copy_found = false, .view = {false, 0, ""}, .error = "no copy was written"},
      {.extract = {}, .copy_found = true, .view = missing, .error = missing.error},
      {.extract = {}, .copy_found = true, .view = failed, .error = failed.error},
  };
  for (const ViewOutcome& outcome : outcomes) {
    SCOPED_TRACE(outcome.error);
    ViewerRig rig(dir.path() / "c", 25);
    rig.view_space.outcome = outcome;
    for (Key key : {Key::Char('V'), Key::Char('x'), kEsc}) rig.loop.Push(key);
    EXPECT_FALSE(ZipViewer(rig.context, kPath));
    ASSERT_EQ(rig.loop.seen.size(), 3u) << "no box waited for a key";
    const CellGrid& box = rig.loop.seen[1];
    EXPECT_NE(box.Text(9, 14, 56).find("Cannot view:"), std::string::npos);
    EXPECT_EQ(box.Text(10, 17, 5), "A.TXT");
    EXPECT_EQ(box.Text(12, 37, 33), PadRight(outcome.error, 33));
    EXPECT_EQ(rig.loop.seen[2].Text(7, 7, 69), kZipHeader);  // the listing is back afterwards
  }
}

TEST(ArcViewer, ListsAndExtractsWithTheArcPrograms) {
  testing::TempDir dir;
  dir.WriteFile("in/b.txt", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n");
  dir.WriteFile("in/a.txt", "some text that is short\n");
  dir.MakeDir("c");
  const auto made = RunTool({"arc", "a", (dir.path() / "c" / "T.ARC").string(), "b.txt", "a.txt"}, dir.path() / "in");
  ASSERT_TRUE(made.ok()) << made.problem;
  ViewerRig rig(dir.path() / "c", 25, {{'A', dir.MakeDir("floppy")}});
  for (Key key : {Key::Char('F'), kDown, Key::Char('E'), kDown, Key::Char('V'), kEsc}) rig.loop.Push(key);
  EXPECT_TRUE(ArcViewer(rig.context, "C:\\T.ARC        "));
  const CellGrid& g = rig.loop.seen[0];
  EXPECT_EQ(g.Text(7, 7, 69), kArcHeader);
  EXPECT_EQ(g.Text(20, 7, 69), kArcKeys);
  EXPECT_EQ(g.Text(9, 8, 5), "a.txt");
  EXPECT_EQ(g.Text(10, 8, 5), "b.txt");
  // F does nothing here; E after a Down extracts entry 2, and leaves the bar on entry 1.
  EXPECT_EQ(rig.runner.Texts(), std::vector<std::string>{"PKUNPAK /R C:\\T.ARC         b.txt > Nul.tmp"});
  ASSERT_EQ(rig.view_space.calls.size(), 1u);
  EXPECT_EQ(rig.view_space.calls[0].extract, "pkunpak /r C:\\T.ARC        b.txt > Nul.tmp");
  EXPECT_EQ(rig.view_space.calls[0].view, "list b.txt > Nul.tmp");
}

TEST(ArcViewer, BlankRowsStartOneColumnRightOfTheZipOnes) {
  testing::TempDir dir;
  std::string arc;
  for (int i = 1; i <= 15; ++i) arc += testing::ArcMember(2, Name(i), 0, 0);
  dir.WriteFile("N.ARC", arc + testing::kArcEnd);
  ViewerRig rig(dir.path(), 25);
  for (Key key : {Key::Extended(scan::kPgDn), kEsc}) rig.loop.Push(key);
  EXPECT_FALSE(ArcViewer(rig.context, "C:\\N.ARC        "));
  const CellGrid& drawn = rig.loop.seen[0];
  const CellGrid& paged = rig.loop.seen[1];
  EXPECT_EQ(paged.Text(9, 8, 8), Name(11));
  EXPECT_EQ(BarRow(paged, rig.scheme, 9, 18), 9);
  for (int row = 14; row <= 18; ++row) {
    EXPECT_EQ(paged.Text(row, 8, 68), std::string(68, ' ')) << row;
    EXPECT_EQ(paged.Attrs(row, 8, 68), std::vector<uint8_t>(68, rig.scheme.dialog_text)) << row;
    EXPECT_EQ(paged.at(row, 7), drawn.at(row, 7)) << row;
  }
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The window holds as many members as its capacity says, sorted as ever;
// the frame's top line says how many are shown of how many, and names the
// option, exactly when members are left out. The title keeps its place.
TEST(ArchiveWindowCapacity, HoldsItsCapacityAndTellsWhatIsLeftOut) {
  testing::TempDir dir;
  dir.WriteFile("N.ZIP", NumberedZip(300));
  std::string arc;
  for (int i = 300; i >= 1; --i) arc += testing::ArcMember(2, Name(i), 0, 0);
  dir.WriteFile("N.ARC", arc + testing::kArcEnd);
  struct Case {
    const char* path;
    size_t capacity;
    int shown;
    const char* notice;
  };
  for (const Case& c : {Case{"C:\\N.ZIP        ", kMaxArchiveEntries, 256, "[256 of 300 members, --members=all]"},
                        {"C:\\N.ZIP        ", 300, 300, ""},
                        {"C:\\N.ZIP        ", static_cast<size_t>(-1), 300, ""},
                        {"C:\\N.ZIP        ", 5, 5, "[5 of 300 members, --members=all]"},
                        {"C:\\N.ARC        ", kMaxArchiveEntries, 256, "[256 of 300 members, --members=all]"},
                        {"C:\\N.ARC        ", 1000, 300, ""}}) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.capacity));
    ViewerRig rig(dir.path(), 25);
    rig.context.members = c.capacity;
    for (Key key : {Key::Extended(scan::kEnd), kEsc}) rig.loop.Push(key);
    const bool zip = std::string(c.path).find(".ZIP") != std::string::npos;
    EXPECT_FALSE(zip ? ZipViewer(rig.context, c.path) : ArcViewer(rig.context, c.path));
    const CellGrid& drawn = rig.loop.seen[0];
    const std::string top = drawn.Text(6, 7, 69);
    EXPECT_EQ(top.substr(0, 10), "[" + std::string(TrimTrailingBlanks(c.path)) + "]");
    const std::string notice = c.notice;
    if (notice.empty()) {
      EXPECT_EQ(top.substr(10), std::string(59, '\xCD'));
    } else {
      EXPECT_EQ(top.substr(69 - notice.size()), notice);
      EXPECT_EQ(top.substr(10, 59 - notice.size()), std::string(59 - notice.size(), '\xCD'));
      EXPECT_EQ(drawn.at(6, 76 - static_cast<int>(notice.size())).attr,
                MakeAttr(rig.scheme.dialog_frame.fg, rig.scheme.dialog_frame.bg));
      EXPECT_EQ(drawn.at(6, 77 - static_cast<int>(notice.size())).attr,
                MakeAttr(rig.scheme.dialog_title, rig.scheme.dialog_frame.bg));
    }
    // The members held are the first in archive order (F300 down), sorted.
    EXPECT_EQ(drawn.Text(9, 8, 8), Name(301 - c.shown));
    EXPECT_EQ(rig.loop.seen[1].Text(8 + std::min(c.shown, 10), 8, 8), Name(300));
  }
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// An extractor that runs the members in batches of a few, lands them all,
// and keeps the screen as each batch was announced.
class BatchingExtractor : public MemberExtractor {
 public:
  BatchingExtractor(const Screen& screen, size_t per_batch) : screen_(screen), per_batch_(per_batch) {}
  std::vector<size_t> WouldReplace(const std::vector<MemberJob>&) override { return {}; }
  ExtractionReport Extract(const std::vector<MemberJob>& jobs, const ExtractionProgress& progress) override {
    ExtractionReport report;
    report.members.resize(jobs.size());
    bool stopped = false;
    for (size_t first = 0; first < jobs.size(); first += per_batch_) {
      Batch batch;
      for (size_t i = first; i < std::min(jobs.size(), first + per_batch_); ++i) batch.push_back(i);
      if (stopped || !progress.starting(batch)) {
        stopped = true;
        for (size_t i : batch) report.members[i].reason = std::string(kStoppedBeforeIt);
        continue;
      }
      shown.push_back(screen_.grid());
      if (after_run) after_run(shown.size());
      // As a program's batch: every member of the run lands, each told done.
      for (size_t i : batch) {
        report.members[i].landed = true;
        if (!progress.done(i)) stopped = true;
      }
    }
    return report;
  }
  std::vector<CellGrid> shown;  // the screen as each run started
  std::function<void(size_t runs)> after_run;

 private:
  const Screen& screen_;
  size_t per_batch_;
};

// Extracting in more than one run, the box says how far it got and that ESC
// stops it; ESC typed during a run stops the extraction before the next one
// (the run's members all land), a box counts what was extracted, and the
// members left out are named. One run says nothing of that.
TEST(ArchiveWindowExtraction, ManyRunsShowHowFarAndEscStopsBetweenThem) {
  testing::TempDir dir;
  dir.WriteFile("N.ZIP", NumberedZip(6));
  for (const size_t per_batch : {size_t{2}, size_t{6}}) {
    SCOPED_TRACE(per_batch);
    ViewerRig rig(dir.path(), 25);
    BatchingExtractor extractor(rig.screen, per_batch);
    ArchiveContext context{rig.main, rig.fs, rig.runner, rig.loop, rig.view_space, extractor};
    extractor.after_run = [&](size_t runs) {
      if (runs == 2) rig.loop.typed = {Key::Char('x'), kEsc};
    };
    rig.loop.PushText("te");
    rig.loop.Push(Key::Char(' '));  // the key for the box that tells of the stop
    rig.loop.Push(Key::Char(' '));  // and for the one that names the members left out
    rig.loop.Push(kEsc);
    EXPECT_TRUE(ZipViewer(context, "C:\\N.ZIP        "));
    if (per_batch == 6) {
      ASSERT_EQ(extractor.shown.size(), 1u);
      EXPECT_EQ(extractor.shown[0].Text(11, 15, 54), std::string(54, ' '));
      continue;
    }
    ASSERT_EQ(extractor.shown.size(), 2u);
    EXPECT_EQ(extractor.shown[0].Text(11, 17, 53), "Members done:" + std::string(23, ' ') + "0 of 6, ESC stops");
    EXPECT_EQ(extractor.shown[1].Text(11, 17, 53), "Members done:" + std::string(23, ' ') + "2 of 6, ESC stops");
    EXPECT_EQ(extractor.shown[1].Text(9, 14, 18), "[Extracting from:]");
    // The stop is told: its box is on the screen at the next key, the one after the "te".
    const CellGrid& stop = rig.loop.seen.at(2);
    EXPECT_EQ(stop.Text(9, 14, 21), "[Extraction stopped:]");
    EXPECT_EQ(stop.Text(10, 17, 44), "4 of 6 members extracted, the others not.   ");
    const CellGrid& left_out = rig.loop.seen.at(3);
    EXPECT_EQ(left_out.Text(7, 7, 61), NotExtractedRow({Name(5), std::string(kStoppedBeforeIt)}).substr(0, 61));
    EXPECT_EQ(left_out.Text(8, 7, 61), NotExtractedRow({Name(6), std::string(kStoppedBeforeIt)}).substr(0, 61));
    EXPECT_EQ(left_out.Text(9, 7, 26), " 2 members not extracted. ");
    EXPECT_EQ(rig.loop.typed, (std::deque<Key>{}));  // the other key typed meanwhile is dropped after
  }
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// A title too long to stand beside the notice keeps its start; the notice
// stands whole at the right, a frame line between the two.
TEST(ArchiveWindowCapacity, ALongTitleGivesWayToTheNotice) {
  testing::TempDir dir;
  dir.WriteFile("AAAAAAAA/BBBBBBBB/CCCCCCCC/N.ZIP", NumberedZip(300));
  ViewerRig rig(dir.path(), 25);
  rig.loop.Push(kEsc);
  EXPECT_FALSE(ZipViewer(rig.context, "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\N.ZIP        "));
  const std::string top = rig.loop.seen.at(0).Text(6, 7, 69);
  const std::string notice = "[256 of 300 members, --members=all]";
  EXPECT_EQ(top.substr(69 - notice.size()), notice);
  EXPECT_EQ(top.substr(0, 34), "[C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\N.\xCD");
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// An archive of many pages stored out of name order: the window's first
// page is drawn before the rest is sorted, and the keys find all of it in
// order, on the smallest and the largest screen.
TEST(ArchiveWindowOrder, AManyPagedArchiveIsInOrderFromTheFirstPageToTheLast) {
  constexpr int kMembers = 3000;  // more than 64 pages of the largest screen
  std::vector<int> numbers(kMembers);
  for (int i = 0; i < kMembers; ++i) numbers[static_cast<size_t>(i)] = i;
  uint32_t x = 11;
  for (size_t i = numbers.size() - 1; i > 0; --i) {
    x = x * 1103515245u + 12345u;
    std::swap(numbers[i], numbers[(x >> 8) % (i + 1)]);
  }
  const auto name = [](int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "M%05d.TXT", i);
    return std::string(buf);
  };
  std::vector<ZipMember> members;
  for (const int i : numbers) members.push_back(Member(name(i), 0, 1, 1));
  testing::TempDir dir;
  dir.WriteFile("N.ZIP", HandZip(members));
  for (const int rows : {25, 50}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    ViewerRig rig(dir.path(), rows);
    rig.context.members = static_cast<size_t>(-1);
    for (Key key : {Key::Extended(scan::kPgDn), Key::Extended(scan::kEnd), kEsc}) rig.loop.Push(key);
    EXPECT_FALSE(ZipViewer(rig.context, "C:\\N.ZIP        "));
    ASSERT_EQ(rig.loop.seen.size(), 3u);
    const int page = rows - 15, first_row = 9;
    for (int k = 0; k < page; ++k) {
      EXPECT_EQ(rig.loop.seen[0].Text(first_row + k, 8, 10), name(k)) << "first page, row " << k;
      EXPECT_EQ(rig.loop.seen[1].Text(first_row + k, 8, 10), name(page + k)) << "second page, row " << k;
      EXPECT_EQ(rig.loop.seen[2].Text(first_row + k, 8, 10), name(kMembers - page + k)) << "last page, row " << k;
    }
  }
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The table read after the first page is on the terminal gives another page
// when the archive changed in between: the window shows what it holds now,
// its notice with it.
TEST(ArchiveWindowOrder, ATableThatDoesNotGiveThePageShownIsDrawnAgain) {
  testing::TempDir dir;
  dir.WriteFile("N.ZIP", NumberedZip(20));
  ViewerRig rig(dir.path(), 25);
  ArchiveWindow window(rig.context, ArchiveFormat::kZip, "C:\\N.ZIP        ");
  window.Draw();
  std::vector<ArchiveEntry> shown;
  for (int i = 1; i <= 10; ++i) {
    ArchiveEntry e;
    e.stored_name = Name(i);
    e.unpacked = e.packed = 10;
    shown.push_back(e);
  }
  window.SetFirstPage(shown, 20);
  window.ShowFirstPage();
  EXPECT_EQ(rig.screen.grid().Text(9, 8, 8), Name(1));
  EntryTable now;
  for (int i = 30; i >= 2; --i) {
    ArchiveEntry e;
    e.stored_name = Name(i);
    now.push_back(e);
  }
  window.TakeEntries(std::move(now), 7);
  EXPECT_EQ(window.Count(), 29);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(rig.screen.grid().Text(9 + k, 8, 8), Name(2 + k)) << k;
  const std::string notice = "[29 of 36 members, --members=all]";
  EXPECT_EQ(rig.screen.grid().Text(6, 76 - static_cast<int>(notice.size()), static_cast<int>(notice.size())), notice);
}

}  // namespace
}  // namespace kivo

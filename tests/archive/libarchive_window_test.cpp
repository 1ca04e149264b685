// The window of the archives read through libarchive: the ZIP window's frame
// and keys, the member's own name in its column and its full path on the
// frame's bottom line; E, F and V hand the members to kivo's own extractor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_window.h"
#include "archive/libarchive_fixtures.h"
#include "archive/libarchive_viewer.h"
#include "archive_window_fakes.h"

namespace kivo {
namespace {

using testing::HandTar;
using testing::ViewerRig;

const Key kDown = Key::Extended(scan::kDown);
const Key kEsc = Key::Char(27);

TEST(FramePath, KeepsTheFirstDirectoryAndAsMuchOfTheEndAsFits) {
  const std::string deep = "linux-6.1/drivers/net/ethernet/intel/e1000e/netdev_and_more.c";
  struct Case {
    std::string path;
    size_t width;
    std::string shown;
  } cases[] = {
      {"README", 66, "README"},
      {deep, deep.size(), deep},
      {deep, 40, "linux-6.1/.../e1000e/netdev_and_more.c"},
      {deep, 31, "linux-6.1/.../netdev_and_more.c"},
      {deep, 30, ".../e1000e/netdev_and_more.c"},
      {deep, 27, ".../netdev_and_more.c"},
      {deep, 20, "...netdev_and_more.c"},
      {std::string(40, 'd') + "/x/file.c", 20, ".../x/file.c"},
      {"top/" + std::string(80, 'n') + ".txt", 20, "..." + std::string(13, 'n') + ".txt"},
      {std::string(70, 'n'), 66, "..." + std::string(63, 'n')},
  };
  for (const auto& c : cases) {
    const std::string shown = FramePath(c.path, c.width);
    EXPECT_EQ(shown, c.shown) << c.path << " in " << c.width;
    EXPECT_LE(shown.size(), c.width);
  }
}

class LibarchiveWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.WriteFile("c/PKG.TAR",
                  HandTar({{"pkg-1.0/src/parser/grammar.y", std::string(300, 'g')},
                           {"pkg-1.0/README", "read me\n"},
                           {"pkg-1.0/" + std::string(30, 'd') + "/" + std::string(30, 'e') + "/deep.c", "deep"},
                           {"pkg-1.0/\x1b[2J", "x"}}));
  }
  // The frame's bottom line, columns 6 to 76, at each wait for a key.
  std::vector<std::string> BottomLines(const ViewerRig& rig, int rows) const {
    std::vector<std::string> lines;
    for (const CellGrid& g : rig.loop.seen) lines.push_back(g.Text(rows - 4, 6, 71));
    return lines;
  }
  static std::string Line(const std::string& path) {
    std::string line = "\xC8[" + path + "]";
    return line + std::string(70 - line.size(), '\xCD') + "\xBC";
  }
  testing::TempDir dir;
  const std::string kPath = "C:\\PKG.TAR      ";
};

TEST_F(LibarchiveWindowTest, TheBottomLineShowsThePathOfTheMemberUnderTheBar) {
  for (int rows : {25, 50}) {
    SCOPED_TRACE(rows);
    ViewerRig rig(dir.path() / "c", rows);
    for (Key key : {kDown, kDown, kDown, Key::Extended(scan::kUp), Key::Extended(scan::kHome), kEsc})
      rig.loop.Push(key);
    const CellGrid before = rig.screen.grid();
    ASSERT_EQ(LibarchiveViewer(rig.context, kPath), std::optional<bool>(false));
    // Sorted by their own names: the escape name, README, deep.c, grammar.y.
    const std::string deep = "pkg-1.0/.../" + std::string(30, 'e') + "/deep.c";
    EXPECT_EQ(BottomLines(rig, rows),
              (std::vector<std::string>{Line("pkg-1.0/\x1b[2J"), Line("pkg-1.0/README"), Line(deep),
                                        Line("pkg-1.0/src/parser/grammar.y"), Line(deep), Line("pkg-1.0/\x1b[2J")}));
    // Framed like the title: the brackets in the frame's colour, the path in the title's.
    const CellGrid& g = rig.loop.seen[0];
    const uint8_t frame = MakeAttr(rig.scheme.dialog_frame.fg, rig.scheme.dialog_frame.bg);
    const uint8_t title = MakeAttr(rig.scheme.dialog_title, rig.scheme.dialog_frame.bg);
    EXPECT_EQ(g.at(rows - 4, 7).attr, frame);
    EXPECT_EQ(g.Attrs(rows - 4, 8, 12), std::vector<uint8_t>(12, title));
    EXPECT_EQ(g.at(rows - 4, 20).attr, frame);
    EXPECT_EQ(g.Text(9, 8, 12), "\x1b[2J        ");
    EXPECT_EQ(rig.screen.grid().Dump({1, 1, rows, 80}), before.Dump({1, 1, rows, 80})) << "ESC gives it all back";
  }
}

// The ZIP window's own frame has no path line: its names are whole in their column.
TEST_F(LibarchiveWindowTest, TheZipWindowsBottomLineStaysPlain) {
  testing::TempDir in;
  in.WriteFile("a/b/c.txt", "c");
  ASSERT_TRUE(testing::RunTool({"zip", "-q", "-r", (dir.path() / "c" / "X.ZIP").string(), "a"}, in.path()).ok());
  ViewerRig rig(dir.path() / "c", 25);
  rig.loop.Push(kEsc);
  ZipViewer(rig.context, "C:\\X.ZIP        ");
  EXPECT_EQ(BottomLines(rig, 25), std::vector<std::string>{"\xC8" + std::string(69, '\xCD') + "\xBC"});
}

// E, F and V work as in the ZIP window; the lines name no program: kivo
// unpacks the members itself, also onto drive A:.
TEST_F(LibarchiveWindowTest, EFAndVHandTheMembersToKivosOwnExtractor) {
  ViewerRig rig(dir.path() / "c", 25, {{'A', dir.MakeDir("floppy")}});
  // README and deep.c tagged and extracted; then on README again: V, F, ENTER.
  for (Key key : {kDown, Key::Char(' '), Key::Char(' '), Key::Char('e'), kDown, Key::Char('v'), Key::Char('f'),
                  Key::Char('x'), Key::Char('\r'), kEsc})
    rig.loop.Push(key);
  EXPECT_EQ(LibarchiveViewer(rig.context, kPath), std::optional<bool>(true));
  const std::string deep = "pkg-1.0/" + std::string(30, 'd') + "/" + std::string(30, 'e') + "/deep.c";
  EXPECT_EQ(rig.runner.Texts(),
            (std::vector<std::string>{"unpack " + kPath + " pkg-1.0/README", "unpack " + kPath + " " + deep, "a:",
                                      "unpack " + kPath + " pkg-1.0/README", "C:"}));
  ASSERT_EQ(rig.runner.jobs_seen.size(), 2u);
  EXPECT_EQ(rig.runner.jobs_seen[0][0].landing, "pkg-1.0/README");
  // V on README; ENTER after F, on entry 1 again: the escape name (its copy is named safely).
  ASSERT_EQ(rig.view_space.calls.size(), 2u);
  EXPECT_EQ(rig.view_space.calls[0].extract, "unpack " + kPath + "pkg-1.0/README");
  EXPECT_EQ(rig.view_space.calls[0].view, "list pkg-1.0/README > Nul.tmp");
  EXPECT_EQ(rig.view_space.calls[1].member, "pkg-1.0/\x1b[2J");
  for (const auto& call : rig.view_space.calls) EXPECT_EQ(call.refused, "");
  // The box names the member by its whole path.
  EXPECT_EQ(rig.runner.runs[0].box_line3, "pkg-1.0/README");
}

}  // namespace
}  // namespace kivo

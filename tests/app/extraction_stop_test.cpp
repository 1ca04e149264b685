// ESC during an extraction, through a whole kivo whose extractors really run:
// kivo's own (a tarball, member after member in one pass) and unzip (a ZIP
// taken in batches). The box counts the members done as the work goes on;
// ESC typed while it shows stops the extraction, what was extracted lands
// whole, a box counts it and every member left out is named; an ESC typed
// before the box showed stops nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/libarchive_fixtures.h"
#include "pure/member_extraction.h"
#include "support/real_kivo.h"
#include "support/test_support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::RealKivo;

constexpr auto kEachLook = std::chrono::milliseconds(5);  // the work between two looks at the keyboard

std::string MemberName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "pkg/m%03d.txt", i);
  return name;
}
std::string MemberText(int i) { return "member " + std::to_string(i) + "\n" + std::string(static_cast<size_t>(i), 'x'); }

std::map<std::string, std::string> Members(int n) {
  std::map<std::string, std::string> members;
  for (int i = 1; i <= n; ++i) members[MemberName(i)] = MemberText(i);
  return members;
}

// The archive of n members, made in dir: a .tgz (kivo's own extractor) or a ZIP (unzip).
fs::path MakeArchive(const testing::TempDir& dir, bool zip, int n) {
  const std::map<std::string, std::string> members = Members(n);
  if (zip) {
    for (const auto& [name, text] : members) dir.WriteFile("in/" + name, text);
    const testing::ToolRun run = testing::RunTool({"zip", "-q", "-r", "-D", (dir.path() / "p.zip").string(), "pkg"},
                                                  dir.path() / "in");
    EXPECT_TRUE(run.ok()) << run.problem;
    return dir.path() / "p.zip";
  }
  std::vector<testing::TarMember> tar;
  for (const auto& [name, text] : members) tar.emplace_back(name, text);
  return dir.WriteFile("p.tgz", testing::Packed({"gzip", "-c"}, testing::HandTar(tar), dir));
}

std::string Trim(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

struct Case {
  const char* label;
  bool zip;
  int members;
  bool esc_with_e;  // typed together with T and E, before the box shows
  int landed;       // -1: some, not all (where a member-by-member stop falls)
};

TEST(ExtractionStop, EscWhileTheBoxShowsStopsAndWhatWasExtractedLands) {
  for (const Case& c : {Case{"tarball", false, 40, false, -1},
                        {"tarball, ESC typed ahead", false, 40, true, 40},
                        // unzip takes 500 members a run: a stop comes before the second.
                        {"zip", true, 600, false, 500}}) {
    SCOPED_TRACE(c.label);
    testing::TempDir made;
    const fs::path archive = MakeArchive(made, c.zip, c.members);
    RealKivo k;
    k.keys.UseClock(k.clock);
    fs::copy_file(archive, k.data / ("0" + archive.filename().string()));
    const std::string archive_bytes = testing::ReadHostFile(archive);
    Options options = ParseOptions("");
    options.capacities.members = kUnlimited;
    k.Start(options);
    k.console.KeepFrames();

    CellGrid stop_box{25}, left_out_box{25};
    bool stop_shown = false;
    k.keys.PushExtended(scan::kHome);
    k.keys.PushText("\r");
    k.keys.Then([&] {
      // From here on time goes by as kivo works, so a key typed later comes
      // in the middle of the extraction.
      k.keys.WorkBetweenLooks(kEachLook);
      k.keys.PushText(c.esc_with_e ? "te\x1b" : "te");
      if (!c.esc_with_e) k.keys.Push(Key::Char(keych::kEsc), std::chrono::milliseconds(100));
    });
    k.keys.Then([&] {
      stop_shown = k.grid().Text(9, 14, 21) == "[Extraction stopped:]";
      stop_box = k.grid();
      if (!stop_shown) {  // the window again: nothing was stopped
        k.keys.PushText("\x1b");
        return;
      }
      k.keys.PushText(" ");
      k.keys.Then([&] {
        left_out_box = k.grid();
        k.keys.PushText(" ");
        k.keys.Then([&] { k.keys.PushText("\x1b"); });
      });
    });
    k.Run();

    // What landed is exactly the members extracted, each whole.
    std::map<std::string, std::string> landed = testing::FilesBelow(k.data);
    landed.erase("0" + archive.filename().string());
    const std::map<std::string, std::string> all = Members(c.members);
    for (const auto& [name, text] : landed) {
      ASSERT_TRUE(all.count(name)) << name;
      EXPECT_EQ(text, all.at(name)) << name;
    }
    const int n = static_cast<int>(landed.size());
    if (c.landed >= 0) {
      EXPECT_EQ(n, c.landed);
    } else {
      EXPECT_GT(n, 0);
      EXPECT_LT(n, c.members);
    }
    EXPECT_EQ(testing::ReadHostFile(k.data / ("0" + archive.filename().string())), archive_bytes);
    for (const auto& e : fs::directory_iterator(k.data))
      EXPECT_FALSE(e.path().filename().string().starts_with(".kivo-")) << "a private directory was left";

    // While the work went on, the box counted the members done.
    bool counted = false;
    for (const CellGrid& frame : k.console.frames()) {
      const std::string row = frame.Text(11, 17, 53);
      if (!row.starts_with("Members done:") || !row.ends_with(", ESC stops")) continue;
      const std::string count = Trim(row.substr(13));
      const std::string of = " of " + std::to_string(c.members) + ", ESC stops";
      ASSERT_TRUE(count.ends_with(of)) << "[" << row << "]";
      const int shown = std::stoi(count.substr(0, count.size() - of.size()));
      counted = counted || (shown > 0 && shown < c.members);
    }
    EXPECT_TRUE(counted) << "no count between the first member and the last was on the terminal";

    if (n == c.members) {
      EXPECT_FALSE(stop_shown);
      continue;
    }
    ASSERT_TRUE(stop_shown);
    EXPECT_EQ(Trim(stop_box.Text(10, 17, 53)),
              std::to_string(n) + " of " + std::to_string(c.members) + " members extracted, the others not.");
    // The box after it names the members left out, the first of them at the top.
    const std::string first_left = MemberName(n + 1);
    EXPECT_EQ(Trim(left_out_box.Text(7, 7, 69)),
              Trim(first_left + std::string(22 - first_left.size(), ' ') + "  " + std::string(kStoppedBeforeIt)));
    EXPECT_NE(left_out_box.Dump().find(" of " + std::to_string(c.members - n) + " members."), std::string::npos);
  }
}

}  // namespace
}  // namespace kivo

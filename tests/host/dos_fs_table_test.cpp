#include "host/dos_fs_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kivo::dosfs {
namespace {

// A directory table holds no DOS names: it forms them from the host name and
// an alias number, with the lookup as its table of names taken. It must give
// every name the DOS name AssignShortNames gives it, and find each by it.
void ExpectSameAsAssign(const std::vector<std::string>& names) {
  DirTable table;
  for (const std::string& name : names) ASSERT_TRUE(table.Add(name, DT_REG));
  table.Finish();
  std::vector<std::string_view> views(names.begin(), names.end());
  const std::vector<dosname::ShortName> expected = dosname::AssignShortNames(views);
  size_t kept = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (expected[i].empty()) continue;
    ASSERT_LT(kept, table.size());
    EXPECT_EQ(table.Host(kept), names[i]);
    EXPECT_EQ(table.Dos(kept).view(), expected[i].view()) << names[i];
    EXPECT_EQ(table.Find(dosname::ToUpper(expected[i].view())), kept) << names[i];
    std::string lower(expected[i].view());
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(table.Find(lower), kept) << names[i];
    ++kept;
  }
  EXPECT_EQ(table.size(), kept);
}

TEST(DirTableTest, NamesAsAssignGivesThem) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"README.TXT", "readme.txt", "ReadMe.Txt"},                      // a clash: first in byte order keeps it
      {"Long file name.txt", "LONGFI~1.TXT", "longfile name.txt"},     // an alias already taken by a host name
      {"b.tar.gz", "a.tar.gz", ".profile", "..hidden", " ", "\xC3\xA9t\xC3\xA9.doc"},
      {"longfi~1.txt", "LONGFI~1.TXT", "Long file one.txt", "Long file two.txt"},
  };
  for (const auto& names : cases) ExpectSameAsAssign(names);
}

TEST(DirTableTest, ManyNamesInFewGroupsWithClashesAsAssignGivesThem) {
  std::mt19937 random(12);
  std::vector<std::string> names;
  const char* bases[] = {"Report", "report", "REPORT~1", "Rep ort", "a", "A"};
  const char* exts[] = {".txt", ".TXT", ".text", "", ".t.x"};
  for (int i = 0; i < 3000; ++i) {
    std::string name = bases[random() % 6];
    if (random() % 2) name += std::to_string(random() % 40);
    if (random() % 3 == 0) name += " draft";
    name += exts[random() % 5];
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::shuffle(names.begin(), names.end(), random);
  ExpectSameAsAssign(names);
}

TEST(DirTableTest, NamesAreFoundByTheirDosNamesOrAsTheyStandOnTheHost) {
  DirTable table;
  for (const char* name : {"a.txt", "Long name.txt", "my.file.txt", "My.File.txt", "abcdefghi.c", "ABCDEFGH.C"})
    ASSERT_TRUE(table.Add(name, DT_REG));
  table.Finish();
  const auto found = [&table](std::string_view name) -> std::string {
    const size_t i = table.Find(name);
    return i == DirTable::npos ? "(none)" : std::string(table.Host(i));
  };
  const std::pair<const char*, const char*> cases[] = {
      {"A.TXT", "a.txt"},
      {"a.txt", "a.txt"},
      {"LONGNA~1.TXT", "Long name.txt"},
      {"Long name.txt", "Long name.txt"},
      {"LONG NAME.TXT", "Long name.txt"},  // a host name without regard to case
      {"my.file.txt", "my.file.txt"},      // as it stands, before a name that differs only in case
      {"My.File.txt", "My.File.txt"},
      {"MY.FILE.TXT", "My.File.txt"},      // neither as it stands: the first in byte order
      {"abcdefghi.c", "abcdefghi.c"},
      {"ABCDEFGH.C", "ABCDEFGH.C"},        // an 8.3 name is its DOS name, not the start of a longer one
      {"LONGNA~2.TXT", "(none)"},
      {"B.TXT", "(none)"},
      {"Long name", "(none)"},
      {"", "(none)"},
  };
  for (const auto& [name, host] : cases) EXPECT_EQ(found(name), host) << name;
  DirTable empty;
  empty.Finish();
  EXPECT_EQ(empty.Find("A.TXT"), DirTable::npos);
  EXPECT_EQ(empty.Find("my.file.txt"), DirTable::npos);
}

}  // namespace
}  // namespace kivo::dosfs

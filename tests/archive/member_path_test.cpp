/*
 * Checks how a stored member name is split into path parts, on either kind of slash, and which
 * names are refused and for what reason. One table drives one loop: each row gives a name, the
 * parts expected and the refusal text, which is empty for a name that is accepted.
 */
#include "archive/member_path.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kivo {
namespace {

TEST(MemberPath, SplitsNamesAndRefusesThoseThatLeadOut) {
  using Parts = std::vector<std::string>;
  struct Case {
    const char* name;
    Parts parts;
    const char* refusal;
  } cases[] = {
      {"a.txt", {"a.txt"}, ""},
      {"./src/./main.c", {"src", "main.c"}, ""},
      {"src//lib/", {"src", "lib"}, ""},
      {"DOS\\SUB\\FILE.TXT", {"DOS", "SUB", "FILE.TXT"}, ""},
      {".", {}, ""},
      {"./", {}, ""},
      {"a..b/..c", {"a..b", "..c"}, ""},          // dots inside a name are only dots
      {"dir/C:x", {"dir", "C:x"}, ""},            // a colon past the start is part of a name
      {"\x1b[2J.txt", {"\x1b[2J.txt"}, ""},       // control bytes stay bytes of the name
      {"", {}, "it has no name"},
      {"/etc/passwd", {}, "its name is absolute"},
      {"\\WINDOWS\\X", {}, "its name is absolute"},
      {"C:evil.txt", {}, "its name starts with a drive"},
      {"c:\\evil.txt", {}, "its name starts with a drive"},
      {"../evil.txt", {}, "its name leads out with \"..\""},
      {"a/../../evil.txt", {}, "its name leads out with \"..\""},
      {"a/..", {}, "its name leads out with \"..\""},
      {"..\\evil.txt", {}, "its name leads out with \"..\""},
      {"sub\\..\\..\\evil", {}, "its name leads out with \"..\""},
  };
  for (const auto& c : cases) {
    const Result<MemberPath> path = SplitMemberPath(c.name);
    // A refused name counts as an empty list here, and so does ".", which is accepted with no
    // parts; the check of ok() below is what tells the two apart.
    EXPECT_EQ(path ? path->parts : std::vector<std::string>{}, c.parts) << c.name;
    EXPECT_EQ(testing::WhyOf(path), c.refusal) << c.name;
    EXPECT_EQ(path.ok(), *c.refusal == '\0') << c.name;
  }
}

}  // namespace
}  // namespace kivo

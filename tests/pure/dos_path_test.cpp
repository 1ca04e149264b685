/*
 * Checks splitting DOS paths into a drive, an absolute flag and parts, applying a parsed path to a
 * current directory's parts, and writing parts back with backslashes. Both tables use the input
 * text to name a failing row.
 */
#include "pure/dos_path.h"

#include <gtest/gtest.h>

namespace kivo::dospath {
namespace {

using Parts = std::vector<std::string>;

TEST(DosPath, Parse) {
  const std::tuple<const char*, char, bool, Parts> cases[] = {
      {"C:\\DOS\\UTIL", 'C', true, {"DOS", "UTIL"}},
      {"c:dos", 'C', false, {"dos"}},
      {"\\", 0, true, {}},
      {"..\\X", 0, false, {"..", "X"}},
      {"A/B//C\\", 0, false, {"A", "B", "C"}},
      {"D:", 'D', false, {}},
      {"1:X", 0, false, {"1:X"}},
  };
  for (const auto& [text, drive, absolute, parts] : cases) {
    const DosPath p = Parse(text);
    EXPECT_EQ(p.drive, drive) << text;
    EXPECT_EQ(p.absolute, absolute) << text;
    EXPECT_EQ(p.parts, parts) << text;
  }
}

TEST(DosPath, ApplyNeverClimbsAboveTheRoot) {
  const Parts cwd{"DOS", "UTIL"};
  const std::pair<const char*, Parts> cases[] = {
      {"..\\..\\..\\..", {}},         {"\\..\\X", {"X"}},          {".\\A", {"DOS", "UTIL", "A"}},
      {"..", {"DOS"}},                {"\\", {}},                  {"C:..\\B", {"DOS", "B"}},
      {"\\A\\..\\..\\B\\.", {"B"}},
  };
  // Apply gets only the current parts: "C:..\B" drops UTIL and adds B, giving DOS and B, while a
  // leading backslash starts from no parts.
  for (const auto& [text, expected] : cases) EXPECT_EQ(Apply(cwd, Parse(text)), expected) << text;
  EXPECT_EQ(Format({}), "\\");
  EXPECT_EQ(Format(cwd), "\\DOS\\UTIL");
}

}  // namespace
}  // namespace kivo::dospath

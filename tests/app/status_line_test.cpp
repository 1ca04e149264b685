#include "app/status_line.h"

#include <gtest/gtest.h>

#include "pure/cp437.h"

namespace kivo {
namespace {

LocalTime At(int weekday, int hour, int minute, int second) {
  return LocalTime{.year = 1989, .month = 1, .day = 4, .weekday = weekday, .hour = hour, .minute = minute,
                   .second = second};
}

TEST(StatusLine, TheExampleLineColumnByColumn) {
  const std::string line = BuildStatusLine(At(3, 21, 5, 7), false, {.caps = false, .num = true, .scroll = false});
  EXPECT_EQ(line.size(), 83u);
  EXPECT_EQ(Cp437ToUtf8(line.substr(0, 80)),
            " Wednesday │ Jan 04,1989 │ 9:05:07pm │ TYPEON │ CAPS OFF │ NUMBERS │ SCROLL OFF ");
}

TEST(StatusLine, HourTexts) {
  struct Case {
    int hour;
    const char* time;
  };
  for (const Case c : {Case{0, " 00:30:15am "}, {9, " 09:30:15am "}, {11, " 11:30:15am "}, {12, " 12:30:15pm "},
                       {13, " 1:30:15pm "}, {23, " 11:30:15pm "}}) {
    const std::string line = BuildStatusLine(At(0, c.hour, 30, 15), false, {});
    EXPECT_NE(line.find(std::string(c.time) + "\xB3"), std::string::npos) << c.hour << ": " << line;
  }
}

TEST(StatusLine, LengthRunsFrom80To84) {
  EXPECT_EQ(BuildStatusLine(At(0, 21, 0, 0), false, {}).size(), 80u);  // Sunday, one-digit hour
  EXPECT_EQ(BuildStatusLine(At(3, 10, 0, 0), false, {}).size(), 84u);  // Wednesday, two-digit hour
}

TEST(StatusLine, LockTexts) {
  const std::string on = BuildStatusLine(At(0, 9, 0, 0), true, {.caps = true, .num = false, .scroll = true});
  EXPECT_NE(on.find("\xB3 INSERT \xB3 CAPS ON  \xB3 CURSOR  \xB3 SCROLL ON  "), std::string::npos);
}

}  // namespace
}  // namespace kivo

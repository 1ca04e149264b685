/*
 * Builds the status row from left to right as one string of code page 437 bytes, taking the time
 * and lock states as arguments and keeping no state between calls.
 */
#include "app/status_line.h"

#include <array>
#include <cstdio>

#include "screen/text.h"

namespace kivo {
namespace {

constexpr std::string_view kWeekdays = "Sunday ,Monday ,Tuesday ,Wednesday ,Thursday ,Friday ,Saturday ,";
constexpr std::array<std::string_view, 12> kMonths = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                                      "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
constexpr char kSeparator = '\xB3';

// The remainder keeps a value of 100 or more to two digits: 107 gives "07".
std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

}  // namespace

std::string BuildStatusLine(const LocalTime& t, bool insert, const LockStates& locks) {
  // Fields and the start position count from 1, hence the plus 1 here and the minus 1 in substr.
  const Field day = FieldOf(kWeekdays, ",", t.weekday + 1);
  std::string line = " ";
  line += kWeekdays.substr(static_cast<size_t>(day.start - 1), static_cast<size_t>(day.length));
  line += kSeparator;
  line += ' ';
  // Month 1 gives 12 % 12 = 0, "Jan "; month 12 gives 23 % 12 = 11, "Dec ".
  line += kMonths[static_cast<size_t>((t.month + 11) % 12)];
  line += TwoDigits(t.day) + "," + std::to_string(t.year) + " ";
  line += kSeparator;

  std::string hour;
  std::string_view mark = "am ";
  // Afternoon hours carry no leading zero: 13 gives "1", while 9 gives "09".
  if (t.hour >= 13) {
    hour = std::to_string(t.hour - 12);
    mark = "pm ";
  } else if (t.hour == 12) {
    hour = "12";
    mark = "pm ";
  } else {
    hour = TwoDigits(t.hour);
  }
  line += " " + hour + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
  line += mark;
  line += kSeparator;

  // Both texts of each state are equally long, so a toggle shifts nothing after it.
  line += insert ? " INSERT " : " TYPEON ";
  line += kSeparator;
  line += locks.caps ? " CAPS ON  " : " CAPS OFF ";
  line += kSeparator;
  line += locks.num ? " NUMBERS " : " CURSOR  ";
  line += kSeparator;
  line += locks.scroll ? " SCROLL ON  " : " SCROLL OFF ";
  line += "   ";
  return line;
}

}  // namespace kivo

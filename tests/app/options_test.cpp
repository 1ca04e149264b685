#include "app/options.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(Options, SubstringSearchesInTheUpperCasedTail) {
  struct Case {
    const char* tail;
    int rows;
    bool co, bw;
  };
  for (const Case c : {
           Case{"", 25, false, false},
           {"/43 /50", 50, false, false},
           {"/50 /25", 25, false, false},
           {"/43", 43, false, false},
           {"/s", 25, false, false},    // the tail is upper-cased
           {"+CS", 25, false, false},   // an S (snow suppression) is accepted and changes nothing
           {"+ABW", 25, false, true},    // B and W in a row select the monochrome scheme
           {"/co /bw", 25, true, true},
           {"+C /25", 25, false, false},
           {"x2543", 25, false, false},  // "25" anywhere wins
           {"  /43", 43, false, false},
       }) {
    const Options o = ParseOptions(c.tail);
    EXPECT_EQ(o.screen_rows, c.rows) << c.tail;
    EXPECT_EQ(o.cga_colours, c.co) << c.tail;
    EXPECT_EQ(o.black_white, c.bw) << c.tail;
  }
  EXPECT_EQ(ParseOptions("  +dca").tail, "+DCA");
}

TEST(Options, TailIsTheArgumentsJoinedWithBlanks) {
  const char* argv[] = {"kivo", "/43", "+cd"};
  EXPECT_EQ(JoinTail(3, argv), "/43 +cd");
  EXPECT_EQ(JoinTail(1, argv), "");
}

}  // namespace
}  // namespace kivo

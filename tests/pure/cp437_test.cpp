#include "pure/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

TEST(Utf8, TellsWellFormedTextFromTheRest) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain.txt", true},
      {"\xC3\xBC" "ber", true},            // 2 bytes
      {"\xE2\x82\xAC", true},              // 3 bytes, the euro sign
      {"\xF0\x9F\x98\x80", true},          // 4 bytes
      {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF, the last
      {"\xFC" "ber", false},               // Latin-1
      {"\xC3", false},                     // cut short
      {"\xE2\x82", false},
      {"\x82", false},                     // a continuation alone
      {"\xC0\x80", false},                 // overlong NUL
      {"\xE0\x9F\xBF", false},             // overlong 3-byte
      {"\xED\xA0\x80", false},             // a surrogate
      {"\xF4\x90\x80\x80", false},         // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},     // 5-byte form
      {"a\xC3(b", false},                  // a broken continuation
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace kivo

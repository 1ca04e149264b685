/*
 * Checks the DOS side of file names: which are valid 8.3 names, what aliases the others get, and
 * how wildcard patterns match. An alias depends on the other names in the directory, so
 * AssignShortNames gets them all at once; the Aliases helper turns its answer into a map and
 * demands the same answer for other listing orders. AliasMaker is then held against AliasOf, and
 * the patterns run from a table.
 */
#include "pure/dos_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace kivo::dosname {
namespace {

TEST(DosName, ValidNames) {
  // A dot needs something on both sides, so "NAME." and ".bashrc" fail. Lower case passes; blanks,
  // '+' and bytes above ASCII do not.
  const std::pair<const char*, bool> cases[] = {
      {"README.TXT", true}, {"readme.txt", true}, {"A", true},          {"ABCDEFGH.ABC", true},
      {"~$X.DOC", true},    {"{A}-1.@_!", true},  {"ABCDEFGHI", false}, {"A.ABCD", false},
      {"NAME.", false},     {".bashrc", false},   {"A B", false},       {"A+B", false},
      {"A.B.C", false},     {"\xc3\xa9.txt", false}, {"", false},       {".", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(IsValid83(name), valid) << name;
}

// Entry i of the result belongs to names[i]. The text is copied because view() refers to short
// names that are gone after the loop.
std::vector<std::string> AssignAliases(const std::vector<std::string_view>& names) {
  std::vector<std::string> out;
  for (const ShortName& name : AssignShortNames(names)) out.emplace_back(name.view());
  return out;
}

// Aliases for a whole directory, checked in every listing order.
std::map<std::string, std::string> Aliases(std::vector<std::string_view> names) {
  // Keyed by name since positions change with the order; the names passed in must therefore be
  // distinct.
  std::map<std::string, std::string> out;
  const auto first = AssignAliases(names);
  for (size_t i = 0; i < names.size(); ++i) out[std::string(names[i])] = first[i];
  std::reverse(names.begin(), names.end());
  const auto reversed = AssignAliases(names);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(out[std::string(names[i])], reversed[i]) << names[i];
  // Rotates the reversed list: a b c d became d c b a and is now b a d c, a third order.
  std::rotate(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(names.size() / 2), names.end());
  const auto rotated = AssignAliases(names);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(out[std::string(names[i])], rotated[i]) << names[i];
  return out;
}

using Table = std::map<std::string, std::string>;

// 'R' sorts before 'r' in byte order, so README.txt keeps the plain name and readme.TXT gets
// README~1.TXT. When forming a base, blanks and dots drop out, while '+' and the two-byte ü each
// become one underscore: "a+b c.txt" gives A_BC~1.TXT. The extension comes from the last dot, and
// a leading dot does not start one.
TEST(DosName, AliasRules) {
  // 8.3 names upper-cased; the first in byte order wins a clash.
  EXPECT_EQ(Aliases({"readme.TXT", "README.txt", "a.b"}),
            (Table{{"README.txt", "README.TXT"}, {"readme.TXT", "README~1.TXT"}, {"a.b", "A.B"}}));
  // Long names numbered in byte order; extension cut to three.
  EXPECT_EQ(Aliases({"longfilename2.txt", "longfilename1.txt", "report.html"}),
            (Table{{"longfilename1.txt", "LONGFI~1.TXT"},
                   {"longfilename2.txt", "LONGFI~2.TXT"},
                   {"report.html", "REPORT~1.HTM"}}));
  // An alias never takes a name an 8.3 name already has.
  EXPECT_EQ(Aliases({"longfilename.txt", "LONGFI~1.TXT"}),
            (Table{{"LONGFI~1.TXT", "LONGFI~1.TXT"}, {"longfilename.txt", "LONGFI~2.TXT"}}));
  // Invalid characters, blanks, dot-files, several dots, nothing usable.
  EXPECT_EQ(Aliases({"a+b c.txt", "my file.txt", "\xc3\xbc"
                     "ber.txt",
                     ".bashrc", ".config.yml", "archive.tar.gz", "...", "name."}),
            (Table{{"a+b c.txt", "A_BC~1.TXT"},
                   {"my file.txt", "MYFILE~1.TXT"},
                   {"\xc3\xbc"
                    "ber.txt",
                    "_BER~1.TXT"},
                   {".bashrc", "BASHRC~1"},
                   {".config.yml", "CONFIG~1.YML"},
                   {"archive.tar.gz", "ARCHIV~1.GZ"},
                   {"...", "_~1"},
                   {"name.", "NAME~1"}}));
}

TEST(DosName, AliasNumbersPastNineShrinkTheBase) {
  std::vector<std::string> owned;
  // The zero makes byte order agree with counting order; unpadded, longname10.c would sort before
  // longname2.c and take a lower number.
  for (int i = 1; i <= 11; ++i) owned.push_back("longname" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".c");
  // The views point into `owned`, which must stay unchanged while they are in use.
  const std::vector<std::string_view> names(owned.begin(), owned.end());
  const auto aliases = Aliases(names);
  EXPECT_EQ(aliases.at("longname01.c"), "LONGNA~1.C");
  EXPECT_EQ(aliases.at("longname09.c"), "LONGNA~9.C");
  // Base, '~' and number share eight places: LONGNA~9 fills them, so a second digit costs the base
  // a letter.
  EXPECT_EQ(aliases.at("longname10.c"), "LONGN~10.C");
  EXPECT_EQ(aliases.at("longname11.c"), "LONGN~11.C");
}

// Numbers follow byte order even where names share a long start, one name
// begins another, or they differ only in bytes of 128 and above.
TEST(DosName, AliasNumbersFollowByteOrderPastASharedStart) {
  const auto aliases = Aliases({"Holiday photo\xc3\xa9", "Holiday photo 12345678a", "Holiday photo 10 b",
                                "Holiday photo", "Holiday photo 12345678", "Holiday photo 1 b"});
  // A name that begins another sorts first. A blank (0x20) comes before '0' (0x30), so "1 b"
  // precedes "10 b". Bytes compare as unsigned: 0xC3 taken as a signed char would be negative and
  // would put the last name second.
  EXPECT_EQ(aliases, (Table{{"Holiday photo", "HOLIDA~1"},
                            {"Holiday photo 1 b", "HOLIDA~2"},
                            {"Holiday photo 10 b", "HOLIDA~3"},
                            {"Holiday photo 12345678", "HOLIDA~4"},
                            {"Holiday photo 12345678a", "HOLIDA~5"},
                            {"Holiday photo\xc3\xa9", "HOLIDA~6"}}));
}

// An alias maker gives what AliasOf gives, for every kind of name and number width.
TEST(DosName, AliasMakerFormsTheAliasesOfAliasOf) {
  for (const std::string_view name : {"longfilename.txt", "my file.txt", "\xc3\xbc" "ber.txt", ".bashrc", "...",
                                      "name.", "archive.tar.gz", "a", "x.abcdef", "ABCDEFGHIJ"}) {
    const dosname::AliasMaker aliases(name);
    // The numbers are one, two, five and seven digits wide; seven digits and the '~' fill all
    // eight places of the base. One maker serves all six, so Numbered must not carry anything over
    // from the call before.
    for (const uint32_t n : {1u, 9u, 10u, 99u, 12345u, 9999999u}) {
      EXPECT_EQ(aliases.Numbered(n).view(), dosname::AliasOf(name, n).view()) << name << " " << n;
    }
  }
}

TEST(DosName, PatternMatching) {
  // '?' also matches the end of the base or extension, so "A?" takes A and "*.TX?" takes A.TX. A
  // name without a dot has an empty extension: "*.*" and "*." both match README, while "*" without
  // a dot turns down README.TXT. The entries "." and ".." match the star patterns here but not a
  // plain file name.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"*.*", "README.TXT", true}, {"*.*", "README", true},       {"*.", "README", true},
      {"*.", "README.TXT", false}, {"*", "README", true},         {"*", "README.TXT", false},
      {"?", "A", true},            {"?", "AB", false},            {"A?", "A", true},
      {"R*E.TXT", "README.TXT", true}, {"*.T?T", "A.TXT", true},  {"*.T?T", "A.TX", false},
      {"*.TX?", "A.TX", true},     {"readme.txt", "README.TXT", true}, {"README.TXT", "README.TX", false},
      {"*.*", ".", true},          {"*.", "..", true},            {"README.TXT", ".", false},
  };
  for (const auto& [pattern, name, match] : cases) {
    EXPECT_EQ(DosPattern(pattern).Matches(name), match) << pattern << " " << name;
  }
}

}  // namespace
}  // namespace kivo::dosname

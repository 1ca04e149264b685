/*
 * Checks how ParseCommandLine turns the argument words and the text of KIVO_OPTIONS into a
 * CommandLine or an error message. Two helpers take the two outcomes apart: Parsed hands back the
 * value and records a test failure on an error, ErrorOf hands back the message. The tables run one
 * parse per row, so a new rule is mostly a new row. The parser is given KIVO_OPTIONS as an
 * argument, so no test here sets the process environment.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Args = std::vector<std::string>;
// The same value `all` gives. It is the largest 64-bit number, as the 18446744073709551614 row
// shows by expecting kAll - 1.
constexpr std::size_t kAll = kUnlimited;

// Gives a fixed text when the parse succeeds, so a line accepted by mistake shows up as a plain
// mismatch against the expected message.
std::string ErrorOf(const Args& args, std::optional<std::string_view> env = std::nullopt) {
  const Result<CommandLine> parsed = ParseCommandLine(args, env);
  return parsed ? "(no error)" : parsed.failure().why();
}

// For lines that must parse. The value is read only after the check, since a failed Result holds a
// reason instead of a CommandLine.
CommandLine Parsed(const Args& args, std::optional<std::string_view> env = std::nullopt) {
  const Result<CommandLine> parsed = ParseCommandLine(args, env);
  if (!parsed) {
    // ADD_FAILURE marks the test failed but does not leave it, so the rows after this one still
    // run.
    ADD_FAILURE() << "unexpected error: " << parsed.failure().why();
    // A default CommandLine lets the caller go on; mismatches it then reports may only follow from
    // the error recorded above.
    return {};
  }
  return *parsed;
}

// Each row gives both sources and the settings they must add up to. The sources merge setting by
// setting: with --members=9 over "--members=all --files=all", members is 9, files stays unlimited
// from KIVO_OPTIONS and dirs keeps its default 256.
TEST(CommandLine, SettingsAndTheirValues) {
  struct Case {
    Args args;
    const char* env;  // KIVO_OPTIONS, or null when unset
    // In the order dirs, files, members; 256, 1023 and 256 are what remains when nothing sets
    // them.
    Capacities caps;
    bool cache;
  };
  for (const Case& c : {
           // The first element spells out Case because the list's type is deduced from it; the
           // bare braces after it are then converted to that type.
           Case{{}, nullptr, {256, 1023, 256}, false},
           {{"--dirs=1000"}, nullptr, {1000, 1023, 256}, false},
           {{"--files", "5000", "--members=all"}, nullptr, {256, 5000, kAll}, false},
           {{"--dirs=all", "--dirs=7"}, nullptr, {7, 1023, 256}, false},   // the later one wins
           {{"--dirs=007"}, nullptr, {7, 1023, 256}, false},
           {{"--cache-trees"}, nullptr, {256, 1023, 256}, true},
           {{"--cache-trees", "--no-cache-trees"}, nullptr, {256, 1023, 256}, false},
           // KIVO_OPTIONS gives defaults; the command line wins over them.
           {{}, "--dirs=all  --files 2000\t--cache-trees\n", {kAll, 2000, 256}, true},
           {{"--dirs=300", "--no-cache-trees"}, "--dirs=all --cache-trees", {300, 1023, 256}, false},
           {{"--members=9"}, "--members=all --files=all", {256, kAll, 9}, false},
           {{}, "", {256, 1023, 256}, false},
           {{}, "   ", {256, 1023, 256}, false},
           {{"--dirs=18446744073709551614"}, nullptr, {kAll - 1, 1023, 256}, false},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + " KIVO_OPTIONS=" + (c.env ? c.env : "(unset)"));
    // Unset and empty are different inputs: null becomes nullopt, while "" is passed as an empty
    // text. Building a string_view from a null pointer would be undefined, hence the test first.
    const CommandLine line = Parsed(c.args, c.env ? std::optional<std::string_view>(c.env) : std::nullopt);
    // Settings alone choose no other task, whichever source they come from.
    EXPECT_EQ(line.task, Task::kScreen);
    EXPECT_EQ(line.options.capacities, c.caps);
    EXPECT_EQ(line.options.cache_trees, c.cache);
  }
}

TEST(CommandLine, UnixOptionsStayOutOfTheDosTail) {
  // Inside the tail "--files=50" would be 50 rows and "--dirs=all" after the
  // drive list would be drive letters.
  const CommandLine a = Parsed({"--files=50", "+CD", "--dirs=all"});
  EXPECT_EQ(a.options.tail, "+CD");
  EXPECT_EQ(a.options.screen_rows, 25);
  // The 50 went to the files capacity, while the row count above stayed 25.
  EXPECT_EQ(a.options.capacities.files, 50u);

  const CommandLine b = Parsed({"/43", "--members=25", "/bw"});
  // The words left over are joined by one blank and put in upper case; the option between them
  // leaves no gap.
  EXPECT_EQ(b.options.tail, "/43 /BW");
  EXPECT_EQ(b.options.screen_rows, 43);
  EXPECT_TRUE(b.options.black_white);

  // After "--" every word is the tail's, dashes and all.
  const CommandLine c = Parsed({"--dirs=5", "--", "-x", "--dirs=9", "/50"});
  // The "--" itself is dropped from the tail.
  EXPECT_EQ(c.options.tail, "-X --DIRS=9 /50");
  // Still the 5 given before "--"; the --dirs=9 after it is only text.
  EXPECT_EQ(c.options.capacities.dirs, 5u);
  EXPECT_EQ(c.options.screen_rows, 50);

  // Other text in the tail is ignored, as ever.
  EXPECT_EQ(Parsed({"hello", "/co"}).options.tail, "HELLO /CO");
}

// A task that reads no file must leave list_file empty, so the table checks the file name on every
// row.
TEST(CommandLine, Tasks) {
  struct Case {
    Args args;
    Task task;
    const char* file;
  };
  for (const Case& c : {
           Case{{"--help"}, Task::kHelp, ""},
           {{"-h"}, Task::kHelp, ""},
           {{"--version"}, Task::kVersion, ""},
           {{"-V"}, Task::kVersion, ""},
           {{"--list", "a.zip"}, Task::kList, "a.zip"},
           {{"--list=a b.zip"}, Task::kList, "a b.zip"},
           {{"--list", "-odd.zip"}, Task::kList, "-odd.zip"},  // the next word is the FILE, whatever it is
           {{"--list-names", "x.arc"}, Task::kListNames, "x.arc"},
           {{"--members=all", "--list-names=x.zip"}, Task::kListNames, "x.zip"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine line = Parsed(c.args);
    EXPECT_EQ(line.task, c.task);
    EXPECT_EQ(line.list_file, c.file);
  }
  // A setting given beside a list task takes effect too; the table has no column for it.
  EXPECT_EQ(Parsed({"--members=all", "--list-names=x.zip"}).options.capacities.members, kAll);
  // --help and --version answer whatever KIVO_OPTIONS holds: they tell how to mend it.
  EXPECT_EQ(Parsed({"--help"}, "--bogus").task, Task::kHelp);
  // "/43" in KIVO_OPTIONS is an error for an ordinary start, as the error table shows, yet it does
  // not stop this task.
  EXPECT_EQ(Parsed({"-V"}, "/43").task, Task::kVersion);
}

// Messages are compared whole, so rewording one in the parser means changing its rows here.
// Several rows fix which complaint wins: "--list a.zip --version" is told as two tasks that clash,
// not as an extra word, and "/43 -V" is refused though the stray word comes first. An unknown
// option is named without its value, '--nope' for "--nope=3".
TEST(CommandLine, ErrorsAreOneLineNamingTheWord) {
  struct Case {
    Args args;
    // A mistake in here is reported with the prefix "KIVO_OPTIONS: ", even when the command line
    // itself is in order, as with --dirs=5 beside "--members=0".
    const char* env;
    const char* message;
  };
  for (const Case& c : {
           Case{{"--bogus"}, nullptr, "unknown option '--bogus'"},
           {{"--hel"}, nullptr, "unknown option '--hel'"},  // no abbreviations
           {{"--HELP"}, nullptr, "unknown option '--HELP'"},
           {{"-x"}, nullptr, "unknown option '-x'"},
           {{"-hV"}, nullptr, "unknown option '-hV'"},
           {{"-"}, nullptr, "unknown option '-'"},
           {{"/43", "--dirs=5", "--nope=3"}, nullptr, "unknown option '--nope'"},
           {{"--version", "extra"}, nullptr, "option '--version' takes no other arguments: 'extra'"},
           {{"--version", "--version"}, nullptr, "options '--version' and '--version' cannot go together"},
           {{"/43", "-V"}, nullptr, "option '-V' takes no other arguments: '/43'"},
           {{"--dirs=all", "--help"}, nullptr, "option '--help' takes no other arguments: '--dirs=all'"},
           {{"--help=me"}, nullptr, "option '--help' takes no value"},
           {{"--cache-trees=yes"}, nullptr, "option '--cache-trees' takes no value"},
           {{"--list"}, nullptr, "option '--list' needs a FILE"},
           {{"--list="}, nullptr, "option '--list' needs a FILE"},
           {{"--list-names"}, nullptr, "option '--list-names' needs a FILE"},
           {{"--list", "a.zip", "b.zip"}, nullptr, "option '--list' takes one FILE and no other words: 'b.zip'"},
           {{"/43", "--list", "a.zip"}, nullptr, "option '--list' takes one FILE and no other words: '/43'"},
           {{"--list", "a.zip", "--list-names", "b.zip"}, nullptr,
            "options '--list' and '--list-names' cannot go together"},
           {{"--list", "a.zip", "--version"}, nullptr, "options '--list' and '--version' cannot go together"},
           {{"--dirs"}, nullptr, "option '--dirs' needs a value: a positive number or all"},
           {{"--files="}, nullptr, "option '--files' needs a value: a positive number or all"},
           {{"--dirs=0"}, nullptr, "option '--dirs' takes a positive number or all, not '0'"},
           {{"--dirs=-5"}, nullptr, "option '--dirs' takes a positive number or all, not '-5'"},
           {{"--dirs=+5"}, nullptr, "option '--dirs' takes a positive number or all, not '+5'"},
           {{"--files=ALL"}, nullptr, "option '--files' takes a positive number or all, not 'ALL'"},
           {{"--files=12k"}, nullptr, "option '--files' takes a positive number or all, not '12k'"},
           {{"--members", " 4"}, nullptr, "option '--members' takes a positive number or all, not ' 4'"},
           {{"--members=99999999999999999999"}, nullptr,
            "option '--members' takes a positive number or all, not '99999999999999999999'"},
           {{"--dirs=18446744073709551615"}, nullptr,  // the largest size is `all`'s own
            "option '--dirs' takes a positive number or all, not '18446744073709551615'"},
           // KIVO_OPTIONS: named, and only the settings belong there.
           {{}, "--dirs=lots", "KIVO_OPTIONS: option '--dirs' takes a positive number or all, not 'lots'"},
           {{}, "--files", "KIVO_OPTIONS: option '--files' needs a value: a positive number or all"},
           {{}, "--verbose", "KIVO_OPTIONS: unknown option '--verbose'"},
           {{}, "/43", "KIVO_OPTIONS: '/43' is not an option (it holds --dirs, --files, --members and --cache-trees)"},
           {{}, "--", "KIVO_OPTIONS: '--' is not an option (it holds --dirs, --files, --members and --cache-trees)"},
           {{}, "--help", "KIVO_OPTIONS: '--help' cannot be a default (it holds --dirs, --files, --members and --cache-trees)"},
           {{"--list", "a.zip"}, "--list=b.zip",
            "KIVO_OPTIONS: '--list' cannot be a default (it holds --dirs, --files, --members and --cache-trees)"},
           {{"--dirs=5"}, "--members=0", "KIVO_OPTIONS: option '--members' takes a positive number or all, not '0'"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + " KIVO_OPTIONS=" + (c.env ? c.env : "(unset)"));
    const std::string message = ErrorOf(c.args, c.env ? std::optional<std::string_view>(c.env) : std::nullopt);
    EXPECT_EQ(message, c.message);
    // Runs even after a mismatch above, because EXPECT_EQ does not end the test.
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace kivo

/*
 * Turns the argument words and the optional KIVO_OPTIONS text into one CommandLine, or a Failure
 * that quotes the offending word. Read handles both sources, looking options up in kSpecs and
 * collecting results in a Reading. ParseCommandLine runs it over the arguments alone to settle the
 * task, then over the environment words and the arguments again into a second Reading, so the
 * command line overrides the defaults. Words that are not options are joined and passed to
 * ParseOptions.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace kivo {
namespace {

enum class Id { kHelp, kVersion, kList, kListNames, kDirs, kFiles, kMembers, kCacheTrees, kNoCacheTrees };
enum class Takes { kNothing, kCount, kFile };

struct Spec {
  std::string_view name;
  Id id;
  Takes takes;
  bool setting;  // may stand in KIVO_OPTIONS
};

// The short forms share an Id with their long ones, so Read treats each pair alike.
constexpr std::array<Spec, 11> kSpecs = {{
    {"--help", Id::kHelp, Takes::kNothing, false},
    {"-h", Id::kHelp, Takes::kNothing, false},
    {"--version", Id::kVersion, Takes::kNothing, false},
    {"-V", Id::kVersion, Takes::kNothing, false},
    {"--list", Id::kList, Takes::kFile, false},
    {"--list-names", Id::kListNames, Takes::kFile, false},
    {"--dirs", Id::kDirs, Takes::kCount, true},
    {"--files", Id::kFiles, Takes::kCount, true},
    {"--members", Id::kMembers, Takes::kCount, true},
    {"--cache-trees", Id::kCacheTrees, Takes::kNothing, true},
    {"--no-cache-trees", Id::kNoCacheTrees, Takes::kNothing, true},
}};

constexpr std::string_view kSettingsHint = "it holds --dirs, --files, --members and --cache-trees";

// Matches the whole name, so an abbreviation such as --dir is unknown and gives null.
const Spec* Find(std::string_view name) {
  for (const Spec& s : kSpecs)
    if (s.name == name) return &s;
  return nullptr;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// N is a positive decimal number or `all`.
std::optional<std::size_t> ParseCount(std::string_view text) {
  if (text == "all") return kUnlimited;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Overflow shows up in ec, and zero is refused. The number equal to kUnlimited is refused too,
  // so only the word all lifts the limit: 0 fails, 007 gives 7.
  if (ec != std::errc() || end != text.data() + text.size() || n == 0 || n == kUnlimited) return std::nullopt;
  return n;
}

// What the words read so far ask for.
struct Reading {
  Capacities capacities;
  bool cache_trees = false;
  std::vector<std::string> tail;  // words of the DOS-style command tail
  std::optional<Id> task;         // --help, --version, --list, --list-names
  std::string task_word;          // the option word that set it
  std::string list_file;
  std::size_t words = 0;          // every word of the command line
};

// Reads one source of words into r, or says why it cannot be followed.
Result<void> Read(const std::vector<std::string>& words, bool from_environment, Reading& r) {
  const std::string where = from_environment ? "KIVO_OPTIONS: " : "";
  bool options_end = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // An empty word goes to the tail, while a lone - is taken as an option and then fails as
    // unknown.
    const bool option = !options_end && !word.empty() && word[0] == '-';
    if (!option) {
      if (from_environment)
        return Failure(where + Quoted(word) + " is not an option (" + std::string(kSettingsHint) + ")");
      r.tail.push_back(word);
      continue;
    }
    if (word == "--") {
      if (from_environment) return Failure(where + "'--' is not an option (" + std::string(kSettingsHint) + ")");
      options_end = true;
      continue;
    }
    const std::size_t equals = word.find('=');
    const bool long_form = word.size() > 2 && word[1] == '-';
    // Only the long form splits at =, and at the first one: --list=a=b gives --list and a=b,
    // whereas -h=x stays whole and is unknown.
    const std::string_view name = long_form && equals != std::string::npos
                                      ? std::string_view(word).substr(0, equals)
                                      : std::string_view(word);
    const Spec* spec = Find(name);
    if (spec == nullptr) return Failure(where + "unknown option " + Quoted(name));
    if (from_environment && !spec->setting)
      return Failure(where + Quoted(name) + " cannot be a default (" + std::string(kSettingsHint) + ")");

    std::optional<std::string> value;
    if (long_form && equals != std::string::npos) value = word.substr(equals + 1);
    if (spec->takes == Takes::kNothing) {
      if (value) return Failure(where + "option " + Quoted(name) + " takes no value");
    } else if (!value) {
      // The next word is taken whatever it looks like, so --dirs --files fails in ParseCount with
      // --files as the value. Advancing i keeps that word from being read again as an option.
      if (i + 1 < words.size()) value = words[++i];
    }
    // A bare --list= has a value, though an empty one, so it fails here instead of taking the next
    // word.
    if (spec->takes == Takes::kFile && (!value || value->empty()))
      return Failure(where + "option " + Quoted(name) + " needs a FILE");
    if (spec->takes == Takes::kCount && (!value || value->empty()))
      return Failure(where + "option " + Quoted(name) + " needs a value: a positive number or all");

    switch (spec->id) {
      case Id::kHelp: case Id::kVersion: case Id::kList: case Id::kListNames:
        // Even a repeated --help fails here. The message needs no source prefix, as the setting
        // check has already turned these options away for KIVO_OPTIONS.
        if (r.task) return Failure("options " + Quoted(r.task_word) + " and " + Quoted(name) + " cannot go together");
        r.task = spec->id;
        r.task_word = name;
        if (value) r.list_file = *value;
        break;
      case Id::kDirs: case Id::kFiles: case Id::kMembers: {
        const std::optional<std::size_t> n = ParseCount(*value);
        if (!n) return Failure(where + "option " + Quoted(name) + " takes a positive number or all, not " + Quoted(*value));
        std::size_t& field = spec->id == Id::kDirs    ? r.capacities.dirs
                             : spec->id == Id::kFiles ? r.capacities.files
                                                      : r.capacities.members;
        // A later value replaces an earlier one, which lets the second pass override the defaults.
        field = *n;
        break;
      }
      case Id::kCacheTrees: r.cache_trees = true; break;
      case Id::kNoCacheTrees: r.cache_trees = false; break;
    }
  }
  return {};
}

// Splits KIVO_OPTIONS at blanks, tabs and line ends.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t\r\n", i);
    if (start == std::string_view::npos) break;
    // The last word may have no blank after it; npos then becomes the end of the text.
    const std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    i = end;
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

}  // namespace

Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                     std::optional<std::string_view> kivo_options) {
  // Reading the arguments alone first lets --help and --version answer even when KIVO_OPTIONS is
  // malformed.
  Reading line;
  if (Result<void> read = Read(args, false, line); !read) return read.failure();

  CommandLine out;
  if (line.task == Id::kHelp || line.task == Id::kVersion) {
    if (args.size() != 1) {
      // A repeat of the task word has already failed in Read, so with more than one argument a
      // different word exists and other can be dereferenced.
      const auto other = std::find_if(args.begin(), args.end(), [&](const std::string& a) { return a != line.task_word; });
      return Failure("option " + Quoted(line.task_word) + " takes no other arguments: " + Quoted(*other));
    }
    out.task = line.task == Id::kHelp ? Task::kHelp : Task::kVersion;
    return out;
  }
  if ((line.task == Id::kList || line.task == Id::kListNames) && !line.tail.empty())
    return Failure("option " + Quoted(line.task_word) + " takes one FILE and no other words: " +
                   Quoted(line.tail.front()));

  // The defaults first, then the command line again over them.
  Reading settings;
  if (kivo_options) {
    if (Result<void> read = Read(SplitWords(*kivo_options), true, settings); !read) return read.failure();
  }
  settings.tail.clear();
  // With KIVO_OPTIONS set to --dirs 500 --files 90 and the argument --dirs=20, this leaves dirs at
  // 20 and files at 90. The environment cannot have set a task, so the arguments' own task does
  // not clash.
  if (Result<void> read = Read(args, false, settings); !read) return read.failure();

  out.options = ParseOptions(Joined(settings.tail));
  // These two assignments must follow ParseOptions, whose result replaces the whole of options.
  out.options.capacities = settings.capacities;
  out.options.cache_trees = settings.cache_trees;
  if (line.task == Id::kList || line.task == Id::kListNames) {
    out.task = line.task == Id::kList ? Task::kList : Task::kListNames;
    out.list_file = line.list_file;
  }
  return out;
}

}  // namespace kivo

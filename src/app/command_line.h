// kivo's own Unix options, read exactly before anything else starts.
//
//   kivo [--dirs=N] [--files=N] [--members=N] [--[no-]cache-trees] [DOS options] [+DRIVES]
//   kivo [settings] --list FILE      the archive window's listing, as text
//   kivo [settings] --list-names FILE   each member's full stored name, one a line
//   kivo --help | -h | --version | -V
//
// A word that begins with '-' is a Unix option and must be one of these,
// spelled out whole; a value follows after '=' or as the next word. Every
// other word, and every word after "--", belongs to the DOS-style command
// tail, which keeps its substring searches (options.h). The settings options
// (--dirs, --files, --members, --cache-trees, --no-cache-trees) may also
// stand in the environment variable KIVO_OPTIONS, separated by blanks, as
// defaults: the command line is read after it, so its settings win, and a
// later setting wins over an earlier one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "pure/result.h"

namespace kivo {

// What kivo was asked to do.
enum class Task { kScreen, kHelp, kVersion, kList, kListNames };

struct CommandLine {
  Task task = Task::kScreen;
  Options options;        // the command tail's options and the settings
  std::string list_file;  // the FILE of --list and --list-names
};

// Reads the program's arguments (without its own name) and the value of
// KIVO_OPTIONS (nullopt when it is not set). --help and --version answer
// whatever KIVO_OPTIONS holds; every other task needs it valid. Fails, when
// the command line cannot be followed, with one line saying why (without the
// program's name and without a newline).
Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                     std::optional<std::string_view> kivo_options);

}  // namespace kivo

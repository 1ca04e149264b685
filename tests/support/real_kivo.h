// A whole kivo whose external programs really run (unzip, arc, zip and a
// pager stand-in), and snapshots of host trees to tell what changed.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/kivo.h"
#include "archive/archive_fixtures.h"
#include "support/test_support.h"
#include "tree/tree_file.h"

namespace kivo::testing {

// A file's content as the snapshots keep it: short ones whole, long ones by size and hash.
inline std::string Summary(const std::string& content) {
  if (content.size() <= 64) return content;
  return std::to_string(content.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(content));
}

// Every entry below dir, links not followed: relative path and content
// ("<dir>" for a directory, "-> target" for a link, a file's content with
// " (read-only)" after it when it has no write permission for its owner).
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(dir).string();
    const fs::file_status st = it->symlink_status();
    if (fs::is_symlink(st)) {
      entries[rel] = "-> " + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(st)) {
      entries[rel] = "<dir>";
    } else {
      const bool read_only = (st.permissions() & fs::perms::owner_write) == fs::perms::none;
      entries[rel] = Summary(ReadHostFile(it->path())) + (read_only ? " (read-only)" : "");
    }
  }
  return entries;
}

// What the second snapshot has that the first has not, or has otherwise.
inline std::map<std::string, std::string> Changed(const std::map<std::string, std::string>& before,
                                                  const std::map<std::string, std::string>& after) {
  std::map<std::string, std::string> changed;
  for (const auto& [name, content] : after) {
    auto it = before.find(name);
    if (it == before.end() || it->second != content) changed[name] = content;
  }
  for (const auto& [name, content] : before)
    if (!after.count(name)) changed[name] = "<gone>";
  return changed;
}

inline bool AnyNamed(const std::filesystem::path& dir, const std::string& name) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.path().filename() == name) return true;
  return false;
}

inline std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// A whole kivo on the headless console whose programs run for real. Drive C:
// is root/c with C:\DATA\, the directory the Files window starts on; with a
// floppy, drive A: is root/a; $TMPDIR is root/tmp, so everything kivo may
// write lies below root. $PAGER is a script (outside root) that keeps the
// path it was given and a copy of the file.
class RealKivo {
 public:
  explicit RealKivo(bool floppy = false) {
    drive_ = root.MakeDir("c");
    data = root.MakeDir("c/DATA");
    tmp = root.MakeDir("tmp");
    if (floppy) a = root.MakeDir("a");
    root.WriteFile("c/kivotree.lst", TreeFileLine("C:\\") + TreeFileLine("C:\\DATA\\"));
    viewed = side.path() / "viewed";
    viewed_path = side.path() / "viewed_path";
    const std::filesystem::path pager = side.WriteFile(
        "pager.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + viewed_path.string() + "'\ncat \"$1\" > '" +
                        viewed.string() + "'\n");
    std::filesystem::permissions(pager, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    const char* path = std::getenv("PATH");
    env.Set("PATH", path ? path : "/usr/bin:/bin");
    env.Set("TMPDIR", tmp.string());
    env.Set("PAGER", pager.string());
    clock.Set(LocalTime{.year = 1989, .month = 1, .day = 4, .weekday = 3, .hour = 21, .minute = 5, .second = 7});
  }

  // Starts kivo and gives the Files window of C:\DATA\ the keys.
  Kivo& Start(const Options& options = ParseOptions("")) {
    processes_ = std::make_unique<HostProcessRunner>(nullptr, env);
    std::map<char, std::filesystem::path> drives{{'C', drive_}};
    if (!a.empty()) drives['A'] = a;
    dos_ = std::make_unique<DosFileSystem>(drives, 'C');
    kivo_ = std::make_unique<Kivo>(Host{console, keys, clock, locks, *dos_, env, *processes_}, options);
    kivo_->Start();
    keys.PushExtended(scan::kDown);
    keys.PushText("\t");
    Run();
    return *kivo_;
  }
  void Run() {
    kivo_->RunUntilIdle();
    EXPECT_EQ(keys.stages_left(), 0u) << "the program stopped waiting before every stage ran";
  }
  Kivo& kivo() { return *kivo_; }
  const CellGrid& grid() const { return kivo_->screen().grid(); }

  // Opens the first file of the Files window, runs each stage's keys as the
  // program waits, and gives back the screen each stage found.
  std::vector<CellGrid> OpenFirst(const std::vector<std::string>& stages) {
    std::vector<CellGrid> seen;
    keys.PushExtended(scan::kHome);
    keys.PushText("\r");
    for (const auto& stage : stages) {
      keys.Then([this, &seen, stage] {
        seen.push_back(grid());
        keys.PushText(stage);
      });
    }
    Run();
    return seen;
  }

  // The names in the listing window's name column, from its first row.
  std::vector<std::string> ListedNames(size_t count) const {
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) names.push_back(grid().Text(9 + static_cast<int>(i), 8, 12));
    return names;
  }

  TempDir root;  // nothing outside root/c/DATA (and root/a) may change
  TempDir side;  // the pager stand-in and what it keeps
  std::filesystem::path data, tmp, a, viewed, viewed_path;
  HostEnv env;
  HeadlessConsole console;
  ScriptedKeys keys;
  FixedClock clock;
  FixedLocks locks;

 private:
  std::filesystem::path drive_;
  std::unique_ptr<HostProcessRunner> processes_;
  std::unique_ptr<DosFileSystem> dos_;
  std::unique_ptr<Kivo> kivo_;
};

}  // namespace kivo::testing

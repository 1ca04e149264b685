#include "host/view_space.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "host/temp_files.h"

namespace kivo {
namespace {

// The parts of a member name, or nothing when the name would leave the
// directory it is written into (absolute, "..", empty, a zero byte).
std::optional<std::vector<std::string>> NameParts(std::string_view member) {
  if (member.empty() || member.front() == '/' || member.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= member.size()) {
    size_t end = member.find('/', start);
    if (end == std::string_view::npos) end = member.size();
    const std::string_view part = member.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  if (parts.empty() || member.back() == '/') return std::nullopt;
  return parts;
}

bool IsRealDirectory(const std::filesystem::path& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::filesystem::path HostViewSpace::TempRoot(const HostEnv& env) {
  if (const auto tmpdir = env.Get("TMPDIR"); tmpdir && !tmpdir->empty()) {
    std::error_code error;
    if (std::filesystem::is_directory(*tmpdir, error)) return *tmpdir;
  }
  return "/tmp";
}

ViewOutcome HostViewSpace::ExtractAndView(const Command& extract, const Command& view, std::string_view member) {
  ViewOutcome outcome;
  outcome.extract.started = false;
  outcome.view.started = false;
  const auto parts = NameParts(member);
  if (!parts) {
    outcome.error = "the member's name leaves its directory";
    return outcome;
  }
  std::string pattern = (root_ / "kivo-view-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    outcome.error = "cannot make a private directory in " + root_.string();
    return outcome;
  }
  const std::filesystem::path dir = pattern;
  const TemporaryPath crash_removes(AT_FDCWD, dir.native());  // should kivo die on a signal meanwhile

  outcome.extract = run_(extract, dir);
  // The copy counts only when every directory on its way is a real one and
  // it is a regular file itself: a link the extractor made leads nowhere.
  std::filesystem::path at = dir;
  bool inside = true;
  for (size_t i = 0; i + 1 < parts->size() && inside; ++i) inside = IsRealDirectory(at /= (*parts)[i]);
  const std::filesystem::path copy = dir / std::filesystem::path(std::string(member)).relative_path();
  struct stat st;
  outcome.copy_found = inside && lstat(copy.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (outcome.copy_found) {
    outcome.view = run_(view, dir);
    if (!outcome.view.ok()) outcome.error = outcome.view.error;
  } else {
    outcome.error = outcome.extract.ok() ? "no copy of the member was written" : outcome.extract.error;
  }

  // Remove what the viewing made, innermost first; a directory that is not
  // empty (the extractor wrote more) stays.
  std::vector<std::filesystem::path> dirs;
  at = dir;
  for (size_t i = 0; i + 1 < parts->size(); ++i) {
    at /= (*parts)[i];
    if (!IsRealDirectory(at)) break;
    dirs.push_back(at);
  }
  if (dirs.size() + 1 == parts->size() && lstat(copy.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    unlink(copy.c_str());
  }
  for (auto d = dirs.rbegin(); d != dirs.rend(); ++d) rmdir(d->c_str());
  if (rmdir(dir.c_str()) != 0 && outcome.error.empty()) outcome.error = "left " + dir.string() + " behind: not empty";
  return outcome;
}

}  // namespace kivo

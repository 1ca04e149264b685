// Archive members written below one directory kivo has just made (the
// private directory an extraction lands in): regular files and directories
// only, each opened relative to its parent's descriptor, never through a
// link, a file never over anything kivo did not write itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pure/result.h"

namespace kivo {

// A modification time to set: seconds since 1970 and nanoseconds.
struct FileTime {
  int64_t seconds = 0;
  long nanoseconds = 0;
};

// Where an extractor writes members: one file at a time. A path is given as
// its parts (directories, then the name), each a plain name with no "/".
class MemberSink {
 public:
  virtual ~MemberSink() = default;
  // Makes the directory (and those above it); one that is there is kept.
  virtual Result<void> MakeDirectory(const std::vector<std::string>& parts) = 0;
  // Starts the file, making its directories first. A file this sink made
  // earlier under the same path is replaced (a later member of the same name
  // wins, as in tar); anything else there refuses it.
  virtual Result<void> BeginFile(const std::vector<std::string>& parts, bool executable) = 0;
  // Appends to the file begun.
  virtual Result<void> Write(std::string_view bytes) = 0;
  // Ends the file begun: keep closes it (with its modification time, when
  // given); otherwise it is removed again.
  virtual Result<void> EndFile(bool keep, std::optional<FileTime> modified) = 0;
  // Removes the file this sink made at the path, if it made one (a later
  // member of the same name that is refused leaves nothing, as in tar);
  // anything else there is left alone.
  virtual void RemoveFile(const std::vector<std::string>& parts) = 0;
};

// The sink over a host directory.
class MemberFiles final : public MemberSink {
 public:
  // dir_fd: the directory to write below; duplicated, so the caller keeps its own.
  static Result<MemberFiles> Open(int dir_fd);
  // The same over the directory at a host path (itself no link).
  static Result<MemberFiles> OpenDirectory(const std::filesystem::path& dir);
  MemberFiles(MemberFiles&& other) noexcept;
  MemberFiles& operator=(MemberFiles&&) = delete;
  MemberFiles(const MemberFiles&) = delete;
  MemberFiles& operator=(const MemberFiles&) = delete;
  // A file begun and not ended is removed.
  ~MemberFiles() override;

  Result<void> MakeDirectory(const std::vector<std::string>& parts) override;
  Result<void> BeginFile(const std::vector<std::string>& parts, bool executable) override;
  Result<void> Write(std::string_view bytes) override;
  Result<void> EndFile(bool keep, std::optional<FileTime> modified) override;
  void RemoveFile(const std::vector<std::string>& parts) override;

 private:
  explicit MemberFiles(int root) : root_(root) {}
  // Opens the directory parts below the root, making each one missing;
  // gives its descriptor.
  Result<int> OpenDirectories(std::span<const std::string> parts) const;
  void CloseFile();

  int root_ = -1;
  int file_ = -1;      // the file begun
  int file_dir_ = -1;  // its directory
  std::string file_name_, file_path_;
  std::set<std::string> made_;  // the paths of the files made, parts joined by "/"
};

}  // namespace kivo

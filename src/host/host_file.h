// Host files opened for reading or writing; the DOS layer hands these out.
//
// Every file opened for reading is opened without blocking (a FIFO or a
// device never holds the program up) and is checked to be a regular file
// once open; anything else is refused with NotRegularFile().
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "host/temp_files.h"
#include "pure/result.h"

namespace kivo {

// The error of a name that stands for something other than a regular file
// (a link where none may be followed, a FIFO, a device, a directory).
std::error_code NotRegularFile();

// A file open for reading at any position.
class InputFile {
 public:
  // Opens an existing regular file by host path, following links.
  static Result<InputFile> Open(const std::filesystem::path& path);
  // Opens the entry name of the directory open as dir_fd, never through a
  // link: a link, like any entry that is not a regular file, is refused.
  static Result<InputFile> OpenAt(int dir_fd, const char* name);
  InputFile(InputFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  uint64_t size() const { return size_; }
  // Reads up to out.size() bytes at offset; returns how many were read (0 at the end).
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const;
  // Reads the whole file.
  std::string ReadAll() const;

 private:
  InputFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_ = -1;
  uint64_t size_ = 0;
};

// The directory descriptor that stands for the working directory (AT_FDCWD).
int AtCurrentDir();

// A file created (or truncated) for writing.
class OutputFile {
 public:
  // Creates or truncates the entry name of the directory open as dir_fd,
  // never through a link and never blocking; an entry that is not a regular
  // file is refused (NotRegularFile) and left as it was.
  static Result<OutputFile> CreateAt(int dir_fd, const char* name);
  // The same by host path (a link as the last name is refused, like CreateAt).
  static Result<OutputFile> Create(const std::filesystem::path& path) {
    return CreateAt(AtCurrentDir(), path.c_str());
  }
  OutputFile(OutputFile&& other) noexcept : fd_(other.fd_), error_(other.error_) { other.fd_ = -1; }
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Writes all bytes; false (and error() from then on) when the host refuses.
  bool Write(std::string_view bytes);
  // Closes the file; fails when any write or the close failed.
  Result<void> Close();
  bool failed() const { return static_cast<bool>(error_); }
  std::error_code error() const { return error_; }

 private:
  friend class ReplacementFile;
  explicit OutputFile(int fd) : fd_(fd) {}
  int fd_ = -1;
  std::error_code error_;
};

// A new version of a file, written under a hidden temporary name beside it
// and renamed over it by Commit, so a crash or a full disk never leaves a
// cut-short file under the real name. Without Commit the temporary goes.
class ReplacementFile {
 public:
  // dir_fd: the directory (duplicated, so the caller keeps its own); name:
  // the entry to replace.
  static Result<ReplacementFile> Create(int dir_fd, std::string name);
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ReplacementFile(const ReplacementFile&) = delete;
  ~ReplacementFile();

  OutputFile& file() { return file_; }
  // Closes, syncs and renames the file into place; on any error the
  // temporary is removed and the old file (if any) stays as it was.
  Result<void> Commit();

 private:
  ReplacementFile(int dir_fd, std::string name, std::string temp, OutputFile file)
      : dir_fd_(dir_fd), name_(std::move(name)), temp_(std::move(temp)), file_(std::move(file)),
        crash_removes_(dir_fd_, temp_) {}
  void Discard();
  int dir_fd_ = -1;
  std::string name_, temp_;
  OutputFile file_;
  TemporaryPath crash_removes_;  // the temporary, should kivo die on a signal meanwhile
};

}  // namespace kivo

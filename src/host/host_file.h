// Host files opened for reading or writing; the DOS layer hands these out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace kivo {

// A file open for reading at any position.
class InputFile {
 public:
  // Opens an existing regular file; nothing when it cannot be opened.
  static std::optional<InputFile> Open(const std::filesystem::path& path, std::error_code* error = nullptr);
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

// A file created (or truncated) for writing.
class OutputFile {
 public:
  static std::optional<OutputFile> Create(const std::filesystem::path& path, std::error_code* error = nullptr);
  OutputFile(OutputFile&& other) noexcept : fd_(other.fd_), failed_(other.failed_) { other.fd_ = -1; }
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Writes all bytes; false (and failed() from then on) when the host refuses.
  bool Write(std::string_view bytes);
  // Closes the file; false when any write or the close failed.
  bool Close();
  bool failed() const { return failed_; }

 private:
  explicit OutputFile(int fd) : fd_(fd) {}
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace kivo

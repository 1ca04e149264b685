// Helpers shared by the test suites: temporary host directories, the code
// of a result.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "pure/result.h"

namespace kivo::testing {

// The code a result failed with; none when it succeeded (so a test's
// message shows the code either way).
template <typename T>
std::error_code CodeOf(const Result<T>& result) {
  return result ? std::error_code() : result.failure().code();
}
// The words a result failed with; "" when it succeeded.
template <typename T>
std::string WhyOf(const Result<T>& result) {
  return result ? std::string() : result.failure().why();
}

// A fresh host directory removed again at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Creates a file (and its parent directories) below the directory.
  std::filesystem::path WriteFile(const std::string& relative, std::string_view content = {}) const;
  // Creates a directory (and its parents) below the directory.
  std::filesystem::path MakeDir(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

// Makes a directory one the test cannot write into while the object lives:
// its write bits are taken away and, for root (whom the bits do not stop),
// the power to override them is dropped from the thread's effective
// capabilities as well. Both come back at the end.
class WriteProtected {
 public:
  explicit WriteProtected(std::filesystem::path dir);
  ~WriteProtected();
  WriteProtected(const WriteProtected&) = delete;
  WriteProtected& operator=(const WriteProtected&) = delete;

 private:
  std::filesystem::path dir_;
  bool dropped_ = false;
};

}  // namespace kivo::testing

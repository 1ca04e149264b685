// kivo's temporary files and directories, known to the crash handler so
// that a program that dies on a signal removes them too.
//
// The normal paths remove what they made themselves; a TemporaryPath only
// names the entry while it lives. The table behind it is process-wide, since
// a signal handler has no object to reach: a few fixed slots, written before
// they are marked used, read by RemoveTemporaryPathsNow with nothing but
// async-signal-safe calls.
#pragma once

#include <string_view>

namespace kivo {

class TemporaryPath {
 public:
  TemporaryPath() = default;
  // Names the entry `name` of the directory open as dir_fd (AT_FDCWD for an
  // absolute name); the descriptor must stay open while the entry is named.
  // A directory is removed with everything in it. With every slot taken, or
  // a name too long for one, the entry is simply not named.
  TemporaryPath(int dir_fd, std::string_view name);
  ~TemporaryPath() { Release(); }
  TemporaryPath(TemporaryPath&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  TemporaryPath& operator=(TemporaryPath&& other) noexcept;
  TemporaryPath(const TemporaryPath&) = delete;
  TemporaryPath& operator=(const TemporaryPath&) = delete;

  // Stops naming the entry (before its directory descriptor is closed, or
  // once the entry is gone or has become a real file).
  void Release();
  bool named() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

// Removes every entry named now, directories with all they hold (links are
// removed, never followed). Async-signal-safe: for the crash handler.
void RemoveTemporaryPathsNow();

}  // namespace kivo

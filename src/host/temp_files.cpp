#include "host/temp_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kivo {
namespace {

struct Slot {
  volatile sig_atomic_t used = 0;
  int dir_fd = AT_FDCWD;
  char name[PATH_MAX] = {};
};

constexpr size_t kSlots = 16;
std::array<Slot, kSlots> g_slots;

// Deep enough for what kivo makes; a deeper tree keeps its innermost part.
constexpr int kMaxDepth = 48;

// One entry as the kernel's directory read gives it.
struct KernelDirent {
  uint64_t ino;
  int64_t off;
  unsigned short reclen;
  unsigned char type;
  char name[1];
};

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes name in dir_fd, and when it is a directory everything in it first.
// Only system calls, no memory taken: fit for a signal handler.
void RemoveEntry(int dir_fd, const char* name, int depth) {
  if (unlinkat(dir_fd, name, 0) == 0 || errno == ENOENT) return;
  if (errno != EISDIR && errno != EPERM) return;
  if (depth < kMaxDepth) {
    const int fd = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      // Entries removed while the directory is read may make the read skip
      // others: passes go on until one removes nothing.
      for (int pass = 0; pass < 8; ++pass) {
        bool removed = false;
        alignas(8) char buf[1024];
        lseek(fd, 0, SEEK_SET);
        for (;;) {
          const long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
          if (n <= 0) break;
          for (long at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const KernelDirent*>(buf + at);
            at += entry->reclen;
            if (IsDotOrDotDot(entry->name)) continue;
            RemoveEntry(fd, entry->name, depth + 1);
            removed = true;
          }
        }
        if (!removed) break;
      }
      close(fd);
    }
  }
  unlinkat(dir_fd, name, AT_REMOVEDIR);
}

}  // namespace

TemporaryPath::TemporaryPath(int dir_fd, std::string_view name) {
  if (name.empty() || name.size() >= sizeof(Slot::name)) return;
  for (size_t i = 0; i < kSlots; ++i) {
    Slot& slot = g_slots[i];
    if (slot.used) continue;
    slot.dir_fd = dir_fd;
    std::memcpy(slot.name, name.data(), name.size());
    slot.name[name.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the name is whole before the slot counts
    slot.used = 1;
    slot_ = static_cast<int>(i);
    return;
  }
}

TemporaryPath& TemporaryPath::operator=(TemporaryPath&& other) noexcept {
  if (this != &other) {
    Release();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void TemporaryPath::Release() {
  if (slot_ < 0) return;
  g_slots[static_cast<size_t>(slot_)].used = 0;
  slot_ = -1;
}

void RemoveTemporaryPathsNow() {
  for (Slot& slot : g_slots) {
    if (!slot.used) continue;
    const int saved = errno;
    RemoveEntry(slot.dir_fd, slot.name, 0);
    errno = saved;
    slot.used = 0;
  }
}

}  // namespace kivo

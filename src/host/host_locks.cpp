// The host's lock lights: the Linux console's LEDs, else the keyboard LEDs
// under /sys/class/leds, else all off.
#include "host/host_locks.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace kivo {
namespace {

// Reads the LEDs of the virtual console on a file descriptor.
class ConsoleLeds : public LockSource {
 public:
  explicit ConsoleLeds(int fd) : fd_(fd) {}
  LockStates Read() override {
    char leds = 0;
    if (ioctl(fd_, KDGETLED, &leds) != 0) return {};
    return {(leds & LED_CAP) != 0, (leds & LED_NUM) != 0, (leds & LED_SCR) != 0};
  }

 private:
  int fd_;
};

int ReadNumber(const std::filesystem::path& file);

// Reads the brightness files of LED devices found once at the start; a lock
// is on when any of its LEDs is lit (several keyboards may be attached).
class SysfsLeds : public LockSource {
 public:
  std::vector<std::filesystem::path> caps, num, scroll;

  LockStates Read() override { return {AnyLit(caps), AnyLit(num), AnyLit(scroll)}; }

 private:
  static bool AnyLit(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) {
      if (ReadNumber(file) > 0) return true;
    }
    return false;
  }
};

// The number at the start of a small sysfs file; 0 when it cannot be read.
int ReadNumber(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[16] = {};
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  return n > 0 ? std::atoi(buf) : 0;
}

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::unique_ptr<LockSource> OpenLedDirLockSource(const std::filesystem::path& leds_dir) {
  auto source = std::make_unique<SysfsLeds>();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(leds_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::filesystem::path file = it->path() / "brightness";
    if (access(file.c_str(), R_OK) != 0) continue;
    if (EndsWith(name, "::capslock")) source->caps.push_back(file);
    else if (EndsWith(name, "::numlock")) source->num.push_back(file);
    else if (EndsWith(name, "::scrolllock")) source->scroll.push_back(file);
  }
  if (source->caps.empty() && source->num.empty() && source->scroll.empty()) return nullptr;
  return source;
}

std::unique_ptr<LockSource> OpenHostLockSource() {
  char leds = 0;
  if (ioctl(STDIN_FILENO, KDGETLED, &leds) == 0) return std::make_unique<ConsoleLeds>(STDIN_FILENO);
  if (auto sysfs = OpenLedDirLockSource("/sys/class/leds")) return sysfs;
  return std::make_unique<FixedLocks>();
}

}  // namespace kivo

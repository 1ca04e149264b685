/*
 * Gives tests temporary directories and a way to make one unwritable, even for root. Both are tied
 * to object lifetime: the constructors set up the state or throw, and the destructors undo it,
 * ignoring errors. A WriteProtected changes the capabilities of the calling thread, so it must be
 * destroyed on the thread that created it.
 */
#include "support/test_support.h"

#include <linux/capability.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace kivo::testing {

TempDir::TempDir() {
  // mkdtemp replaces the six X's in place, so it needs a writable string, which then holds the
  // real path.
  std::string templ = (std::filesystem::temp_directory_path() / "kivo-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test that made a directory in here current (the DOS layer changes the
  // process's directory) must not leave the next test in a directory that is gone.
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (!ec) {
    // Compares whole path components, so /tmp/ab is not taken for a parent of /tmp/abc. Reaching
    // the end of path_ means the current directory is path_ or lies below it.
    const auto [end, at] = std::mismatch(path_.begin(), path_.end(), cwd.begin(), cwd.end());
    if (end == path_.end()) std::filesystem::current_path(path_.parent_path(), ec);
  }
  // Make everything writable again so a test's read-only files do not block the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Comes before the increment, which has to open a directory to descend into it.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::WriteFile(const std::string& relative, std::string_view content) const {
  const auto p = path_ / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  // Written by size, so NUL bytes in the content are kept.
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return p;
}

std::filesystem::path TempDir::MakeDir(const std::string& relative) const {
  const auto p = path_ / relative;
  std::filesystem::create_directories(p);
  return p;
}

namespace {

// Sets or clears CAP_DAC_OVERRIDE in the calling thread's effective set.
bool SetDacOverride(bool on) {
  // Pid 0 means the calling thread. Version 3 uses two 32-bit data blocks, and this capability's
  // bit is in the first.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  // Reads the current sets first, so that capset leaves the other capabilities as they were.
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned bit = 1u << CAP_DAC_OVERRIDE;
  if (on) {
    // Only a permitted capability can be made effective. Clearing leaves the permitted set alone,
    // which is what lets a later call raise it again.
    data[0].effective |= bit & data[0].permitted;
  } else {
    data[0].effective &= ~bit;
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

WriteProtected::WriteProtected(std::filesystem::path dir) : dir_(std::move(dir)) {
  using std::filesystem::perms;
  std::filesystem::permissions(dir_, perms::owner_write | perms::group_write | perms::others_write,
                               std::filesystem::perm_options::remove);
  if (::geteuid() == 0) {
    dropped_ = SetDacOverride(false);
    // Without this, a test run as root could still write here and its expected failure would not
    // happen.
    if (!dropped_) throw std::runtime_error("cannot drop CAP_DAC_OVERRIDE");
  }
}

WriteProtected::~WriteProtected() {
  if (dropped_) SetDacOverride(true);
  std::error_code ec;
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
}

}  // namespace kivo::testing

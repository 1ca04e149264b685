// Helpers of the archive tests: running the real archivers and building small
// hand-made archives for the cases no archiver writes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace kivo::testing {

// What one run of an external tool gave.
struct ToolRun {
  bool started = false;  // false: the tool is missing or could not be started
  int exit_code = -1;
  std::string out;       // standard output
  std::string problem;   // why the run failed, for the test's message
  bool ok() const { return started && exit_code == 0; }
};

// Runs argv[0] (found on PATH) in cwd with its argument vector, standard input
// from stdin_path (or /dev/null) and standard output captured; killed after 60 s.
inline ToolRun RunTool(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                       const std::filesystem::path& stdin_path = "/dev/null") {
  ToolRun run;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return run.problem = "pipe failed", run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawn_error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (spawn_error != 0) {
    close(pipe_fds[0]);
    run.problem = "cannot run " + argv[0] + " (" + std::strerror(spawn_error) + "); the set-up installs it";
    return run;
  }
  run.started = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buf[65536];
  for (;;) {
    pollfd pfd{pipe_fds[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) == 0) {
      kill(pid, SIGKILL);
      run.problem = argv[0] + " timed out";
      break;
    }
    const ssize_t n = read(pipe_fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.out.append(buf, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (run.problem.empty() && run.exit_code != 0) run.problem = argv[0] + " exited with " + std::to_string(run.exit_code);
  return run;
}

// Writes a ZIP of stored members byte for byte with python, from a python
// list of (name, content, host system, flags, extra field, Unix mode) rows
// of bytes and numbers: names go in exactly as given, with no encoding of
// their own, and the host system and mode as "version made by" and the
// external attributes say them.
inline ToolRun MakeRawZip(const std::filesystem::path& zip, const std::string& rows) {
  return RunTool({"python3", "-c",
                  "import struct, sys, zlib\n"
                  "rows = " + rows + "\n"
                  "out = b''; central = b''\n"
                  "for name, data, host, flags, extra, mode in rows:\n"
                  "    crc = zlib.crc32(data); off = len(out)\n"
                  "    out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, flags, 0, 0, 0x21, crc,"
                  " len(data), len(data), len(name), len(extra)) + name + extra + data\n"
                  "    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, host << 8 | 30, 20,"
                  " flags, 0, 0, 0x21, crc, len(data), len(data), len(name), len(extra), 0, 0, 0,"
                  " mode << 16, off) + name + extra\n"
                  "end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(rows), len(rows), len(central),"
                  " len(out), 0)\n"
                  "open(sys.argv[1], 'wb').write(out + central + end)\n",
                  zip.string()},
                 zip.parent_path());
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Little-endian byte strings.
inline std::string U16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }
inline std::string U64(uint64_t v) { return U32(static_cast<uint32_t>(v)) + U32(static_cast<uint32_t>(v >> 32)); }

// CRC-32 as ZIP computes it (bitwise: slow and plain).
inline uint32_t TestCrc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : bytes) {
    crc ^= static_cast<uint8_t>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

// A Unicode Path extra block (id 7075): version, the CRC-32 of the name it
// stands for, the UTF-8 name.
inline std::string UnicodePathExtra(std::string_view utf8, std::string_view stored, uint8_t version = 1) {
  const std::string body = std::string(1, static_cast<char>(version)) + U32(TestCrc32(stored)) + std::string(utf8);
  return U16(0x7075) + U16(static_cast<uint16_t>(body.size())) + body;
}

// One central directory header of a hand-made ZIP.
struct ZipMember {
  std::string name;
  uint16_t method = 0;
  uint32_t packed = 0;
  uint32_t unpacked = 0;
  uint16_t flags = 0;
  std::string extra;
  std::string comment;
  uint16_t made_by = 20;   // version made by: the host system in the high byte (0 MS-DOS, 3 Unix)
  uint32_t external = 0;   // external attributes (the Unix mode in the upper 16 bits)
};

inline ZipMember Member(std::string name, uint16_t method = 0, uint32_t packed = 0, uint32_t unpacked = 0,
                        uint16_t flags = 0, std::string extra = {}) {
  return ZipMember{std::move(name), method, packed, unpacked, flags, std::move(extra), {}, 20, 0};
}

inline std::string CentralHeader(const ZipMember& m) {
  return "PK\x01\x02" + U16(m.made_by) + U16(20) + U16(m.flags) + U16(m.method) + U32(0) + U32(0) + U32(m.packed) +
         U32(m.unpacked) + U16(static_cast<uint16_t>(m.name.size())) + U16(static_cast<uint16_t>(m.extra.size())) +
         U16(static_cast<uint16_t>(m.comment.size())) + U16(0) + U16(0) + U32(m.external) + U32(0) + m.name +
         m.extra + m.comment;
}

inline std::string EndRecord(uint16_t entries, uint32_t dir_size, uint32_t dir_offset, std::string_view comment) {
  return "PK\x05\x06" + U16(0) + U16(0) + U16(entries) + U16(entries) + U32(dir_size) + U32(dir_offset) +
         U16(static_cast<uint16_t>(comment.size())) + std::string(comment);
}

// A ZIP of only a central directory (no member data) after `front` bytes,
// with a correct end record and the given archive comment.
inline std::string HandZip(const std::vector<ZipMember>& members, std::string_view comment = {},
                           std::string_view front = {}) {
  std::string dir;
  for (const auto& m : members) dir += CentralHeader(m);
  return std::string(front) + dir +
         EndRecord(static_cast<uint16_t>(members.size()), static_cast<uint32_t>(dir.size()),
                   static_cast<uint32_t>(front.size()), comment);
}

// One hand-made ARC member header (25 bytes for method 1, else 29) and its data.
inline std::string ArcMember(uint8_t method, std::string_view name13, uint32_t packed, uint32_t unpacked,
                             std::string_view data = {}) {
  std::string field(name13.substr(0, 13));
  field.resize(13, '\0');
  std::string h = std::string("\x1A") + static_cast<char>(method) + field + U32(packed) + U16(0) + U16(0) + U16(0);
  if (method != 1) h += U32(unpacked);
  return h + std::string(data);
}

inline const std::string kArcEnd("\x1A\x00", 2);

}  // namespace kivo::testing

/*
 * Prepares inputs for the benchmark programs, runs the peer commands they are compared with and
 * keeps the measured times for the ratios. The tar corpus is computed from member indexes alone,
 * so its bytes are the same in every run. RunPipeline connects the stages with pipes, starts each
 * through Spawn, closes its own copies of the ends and then collects the exit statuses with Wait.
 * RatioReporter stores times by benchmark name while the library reports, and Time looks them up
 * afterwards.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

// POSIX leaves this declaration to the program. Spawn passes it on so that children inherit the
// environment.
extern char** environ;

namespace kivo::bench {

TempDir::TempDir(std::string_view prefix) {
  std::string templ = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
  // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and templ
  // then holds the real name.
  if (!::mkdtemp(templ.data())) {
    std::fprintf(stderr, "cannot make %s: %s\n", templ.c_str(), std::strerror(errno));
    std::exit(1);
  }
  path_ = templ;
}

// The source is cleared explicitly because a moved-from path has no guaranteed value; if it kept
// the name, its destructor would delete the directory the new object owns.
TempDir::TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

TempDir MakeFileDir(int count, const std::function<std::string(int)>& name) {
  TempDir dir("kivo-bench");
  for (int i = 0; i < count; ++i) {
    const std::filesystem::path file = dir.path() / name(i);
    // Creating and closing is enough for an empty file. Names must differ, since a repeated one
    // reopens the same file and leaves fewer than count.
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::fprintf(stderr, "cannot make %s: %s\n", file.c_str(), std::strerror(errno));
      std::exit(1);
    }
    ::close(fd);
  }
  return dir;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::string out;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return out;
  char block[65536];
  // fread gives 0 at the end and on an error alike, so a read that fails midway returns the bytes
  // read so far.
  for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) out.append(block, n);
  std::fclose(in);
  return out;
}

std::string FormatName(const char* format, ...) {
  char name[256];
  va_list args;
  va_start(args, format);
  // Results longer than 255 characters are cut to fit.
  std::vsnprintf(name, sizeof name, format, args);
  va_end(args);
  return name;
}

std::string TarHeader(const std::string& name, size_t size) {
  std::string h(512, '\0');
  // Overwrites as many bytes as value has, so the header stays 512 bytes long and the untouched
  // NULs end the shorter fields.
  auto put = [&](size_t at, const std::string& value) { h.replace(at, value.size(), value); };
  put(0, name);
  put(100, "0000644");
  put(108, "0000000");
  put(116, "0000000");
  // Eleven octal digits, so 2048 becomes 00000004000.
  put(124, FormatName("%011zo", size));
  put(136, "14620354300");
  h[156] = '0';
  // The literal is split because \000 would be read as a single octal escape. The explicit length
  // 8 keeps the NUL in the middle from ending the string.
  put(257, std::string("ustar\0" "00", 8));
  // The checksum is defined over the header with its own field filled with spaces, so this comes
  // before the sum and after every other field.
  put(148, "        ");
  unsigned sum = 0;
  for (char c : h) sum += static_cast<unsigned char>(c);
  put(148, FormatName("%06o", sum) + std::string(1, '\0') + " ");
  return h;
}

// 500 members share a directory: member 1234 is dir002/file01234.c.
std::string TarMemberName(int i) { return FormatName("linux-6.1/drivers/dir%03d/file%05d.c", i / 500, i); }

std::string TarMemberText(int i) {
  std::string text;
  for (int line = 0; line < 3 + i % 20; ++line) text += FormatName("/* member %d, line %d */\n", i, line);
  return text;
}

std::string TarOfMembers(int members) {
  std::string bytes;
  for (int i = 0; i < members; ++i) {
    const std::string text = TarMemberText(i);
    bytes += TarHeader(TarMemberName(i), text.size()) + text;
    // Rounds up to a whole 512-byte block, leaving exact multiples alone: a header and a 100-byte
    // text make 612 bytes, padded to 1024. The two zero blocks added at the end mark the end of
    // the archive.
    bytes.resize((bytes.size() + 511) / 512 * 512, '\0');
  }
  return bytes + std::string(1024, '\0');
}

int EnvCount(const char* variable, int fallback) {
  const char* value = std::getenv(variable);
  if (!value) return fallback;
  const char* end = value + std::strlen(value);
  int count = 0;
  const auto [stop, error] = std::from_chars(value, end, count);
  // Requires the whole value to be consumed, so 10k, an empty value, a negative number and one too
  // large for int are all refused.
  if (error != std::errc() || stop != end || count < 0) {
    std::fprintf(stderr, "%s=%s is not a count\n", variable, value);
    std::exit(2);
  }
  return count;
}

namespace {

// Resetting to -1 makes a second Close do nothing, rather than close a number that has since been
// reused.
void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Starts argv with in and out as its stdin and stdout, SIGPIPE at its default
// whatever this process does with it; 0 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& command, int in, int out) {
  // The pointers refer to the strings in command, which outlive the spawn call.
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 lack the close-on-exec flag, so they survive the exec while the
  // originals close.
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored SIGPIPE would be inherited through exec, and a writer cut off by head would then
  // see a write error instead of dying by the signal RunPipeline accepts.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  // posix_spawnp returns the error number itself, hence strerror(rc) and not errno.
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(rc));
    return 0;
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

}  // namespace

void Initialize(int argc, char** argv) {
  // Defaults first, so the command line's own flags win.
  static std::vector<char*> args;
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  static char min_time[] = "--benchmark_min_time=0.5";
  // The arrays are static so that the pointers handed to the library stay valid after this
  // returns. The caller's argc and argv are left unchanged.
  args.assign({argv[0], repetitions, interleave, aggregates, min_time});
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
}

bool RunPipeline(const std::vector<std::vector<std::string>>& commands) {
  if (commands.empty()) return false;
  // Every descriptor here is close-on-exec, so a child keeps only its own
  // stdin and stdout and a reader sees end of file once its writer is done.
  int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::vector<pid_t> pids;
  bool started = true;
  for (size_t i = 0; i < commands.size() && started; ++i) {
    int next_in = -1, out = -1;
    // Each stage but the last gets a new pipe; its read end is kept in next_in as the following
    // stage's input.
    if (i + 1 < commands.size()) {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) {
        started = false;
        break;
      }
      next_in = fds[0], out = fds[1];
    } else {
      out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    const pid_t pid = out < 0 || commands[i].empty() ? 0 : Spawn(commands[i], in, out);
    if (pid == 0) started = false;
    else pids.push_back(pid);
    // This process must drop its write end now, or the next stage would never see end of file.
    Close(in), Close(out);
    in = next_in;
  }
  Close(in);

  // With the pipe ends closed here, a stage before one that failed to start
  // dies of SIGPIPE rather than waiting for a reader.
  bool ok = started;
  // Every started child is waited for, even after a failure, so none is left as a zombie.
  for (size_t i = 0; i < pids.size(); ++i) {
    const int status = Wait(pids[i]);
    const bool last = i + 1 == commands.size();
    const bool exited_0 = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool broken_pipe = status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE;
    // For zipinfo piped into head, zipinfo may die of SIGPIPE, but head must exit 0.
    if (!exited_0 && (last || !broken_pipe)) ok = false;
  }
  return ok;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    // Built from the function name and arguments, without the suffixes of the full run name, so
    // that a median lands on the same key as its repetitions.
    const std::string key = Key(run.run_name.function_name, run.run_name.args);
    if (run.run_type == Run::RT_Iteration) {
      // With repetitions the median replaces the single runs once it comes.
      if (medians_.count(key) == 0) times_[key] = run.GetAdjustedRealTime();
    } else if (run.aggregate_name == "median") {
      medians_.insert(key);
      times_[key] = run.GetAdjustedRealTime();
    }
  }
}

std::string RatioReporter::Key(std::string_view function, std::string_view args) {
  std::string key(function);
  if (!args.empty()) key.append("/").append(args);
  return key;
}

// The pointer refers into times_, so it is valid only while the reporter lives.
const double* RatioReporter::Time(std::string_view function, std::string_view args) const {
  const auto it = times_.find(Key(function, args));
  return it == times_.end() ? nullptr : &it->second;
}

}  // namespace kivo::bench

// kivo's entry point: the command tail, the host layer, the program.
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/kivo.h"
#include "app/list_command.h"
#include "app/no_colour.h"
#include "app/usage.h"
#include "host/system_clock.h"
#include "host/dos_fs.h"
#include "host/host_env.h"
#include "host/host_locks.h"
#include "host/process_runner.h"
#include "terminal/terminal.h"

namespace {

// Writes by length, so a zero byte would not cut the text short. The constant 0 lets --help and
// --version return this call as the exit status.
int Print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kivo;
  const HostEnv env = HostEnv::FromProcess();
  // Skips the program name; with argc 0 both ends of the range are argv, so the list is empty
  // rather than running backwards.
  const auto parsed = ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                       env.Get("KIVO_OPTIONS"));
  if (!parsed) {
    Print(stderr, "kivo: " + parsed.failure().why() + "\n" + UsageSynopsis());
    // A bad command line ends with 2, which keeps it apart from the 1 of a listing or terminal
    // that failed.
    return 2;
  }
  const CommandLine& line = *parsed;
  switch (line.task) {
    case Task::kHelp: return Print(stdout, UsageText());
    case Task::kVersion: return Print(stdout, VersionText());
    case Task::kList:
    case Task::kListNames: {
      // stdio rather than the C++ streams, which would bring their locale
      // machinery into every run of the screen program.
      std::string out, err;
      const size_t members = line.options.capacities.members;
      const int rc = line.task == Task::kList ? RunListCommand(line.list_file, out, err, members)
                                              : RunListNamesCommand(line.list_file, out, err);
      // Both texts are printed whatever rc is: a listing cut short fills out with the lines it has
      // and err with the reason.
      Print(stdout, out);
      Print(stderr, err);
      return rc;
    }
    case Task::kScreen: break;
  }

  const Options& options = line.options;
  std::error_code ec;
  // The error_code overload does not throw when the current directory cannot be had; the root then
  // stands in for it.
  const auto start_dir = std::filesystem::current_path(ec);
  DosFileSystem fs = DosFileSystem::FromEnvironment(env, ec ? std::filesystem::path("/") : start_dir);

  Result<std::unique_ptr<Terminal>> opened = Terminal::Open(options.screen_rows, !NoColourWanted(env));
  if (!opened) {
    std::fprintf(stderr, "kivo: %s\n", opened.failure().why().c_str());
    return 1;
  }
  // Locals are destroyed in reverse order, so the terminal outlives program and processes, which
  // are handed it below.
  const std::unique_ptr<Terminal> terminal = *std::move(opened);
  auto locks = OpenHostLockSource();
  SystemClock clock;
  HostProcessRunner processes(terminal.get(), env);
  Kivo program(Host{*terminal, *terminal, clock, *locks, fs, env, processes}, options);
  program.Start();
  program.RunKeyLoop();
  return 0;
}

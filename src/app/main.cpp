// kivo's entry point: the command tail, the host layer, the program.
#include <filesystem>
#include <cstdio>
#include <string>

#include "app/kivo.h"
#include "app/list_command.h"
#include "app/no_colour.h"
#include "app/options.h"
#include "app/usage.h"
#include "host/system_clock.h"
#include "host/dos_fs.h"
#include "host/host_env.h"
#include "host/host_locks.h"
#include "host/process_runner.h"
#include "terminal/terminal.h"

int main(int argc, char** argv) {
  using namespace kivo;
  const std::string tail = JoinTail(argc, argv);
  if (tail == "--help") {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (tail == "--version") {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  if (argc >= 2 && std::string(argv[1]) == "--list" && argc != 3) {
    std::fputs("usage: kivo --list FILE\n", stderr);
    return 2;
  }
  if (argc == 3 && std::string(argv[1]) == "--list") {
    // stdio rather than the C++ streams, which would bring their locale
    // machinery into every run of the screen program.
    std::string out, err;
    const int rc = RunListCommand(argv[2], out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return rc;
  }

  const Options options = ParseOptions(tail);
  const HostEnv env = HostEnv::FromProcess();
  std::error_code ec;
  const auto start_dir = std::filesystem::current_path(ec);
  DosFileSystem fs = DosFileSystem::FromEnvironment(env, ec ? std::filesystem::path("/") : start_dir);

  std::string error;
  auto terminal = Terminal::Open(options.screen_rows, &error, !NoColourWanted(env));
  if (!terminal) {
    std::fprintf(stderr, "kivo: %s\n", error.c_str());
    return 1;
  }
  auto locks = OpenHostLockSource();
  SystemClock clock;
  HostProcessRunner processes(terminal.get(), env);
  Kivo program(Host{*terminal, *terminal, clock, *locks, fs, env, processes}, options);
  program.Start();
  program.RunKeyLoop();
  return 0;
}

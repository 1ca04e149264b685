// kivo's entry point: the command tail, the host layer, the program.
#include <filesystem>
#include <iostream>
#include <string>

#include "app/kivo.h"
#include "app/list_command.h"
#include "app/options.h"
#include "app/usage.h"
#include "platform/clock.h"
#include "platform/dos_fs.h"
#include "platform/host_env.h"
#include "platform/lock_states.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  using namespace kivo;
  const std::string tail = JoinTail(argc, argv);
  if (tail == "--help") {
    std::cout << UsageText();
    return 0;
  }
  if (tail == "--version") {
    std::cout << VersionText();
    return 0;
  }

  if (argc == 3 && std::string(argv[1]) == "--list") return RunListCommand(argv[2], std::cout, std::cerr);

  const Options options = ParseOptions(tail);
  const HostEnv env = HostEnv::FromProcess();
  std::error_code ec;
  const auto start_dir = std::filesystem::current_path(ec);
  DosFileSystem fs = DosFileSystem::FromEnvironment(env, ec ? std::filesystem::path("/") : start_dir);

  std::string error;
  auto terminal = Terminal::Open(options.ScreenRows, &error);
  if (!terminal) {
    std::cerr << "kivo: " << error << "\n";
    return 1;
  }
  auto locks = OpenHostLockSource();
  SystemClock clock;
  Kivo program(Host{*terminal, *terminal, clock, *locks, fs, env}, options);
  program.Start();
  program.Run();
  return 0;
}

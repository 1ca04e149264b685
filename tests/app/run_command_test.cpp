// A whole kivo running external programs through its host's runner.
#include <gtest/gtest.h>

#include "support/kivo_harness.h"

namespace kivo {
namespace {

// Every run is recorded; a program with the terminal finds the screen left
// and kivo redraws it afterwards, a packer without the terminal leaves it be.
TEST(RunCommand, RunsThroughTheHostRunnerAndRedrawsAfterTheTerminalComesBack) {
  testing::KivoHarness h;
  h.drive_dir('C').WriteFile("README.TXT", "text");
  h.Start();
  bool left_while_running = false;
  h.processes.program = [&](const ProcessSpec& spec) {
    if (spec.terminal) left_while_running = h.console.left();
    return ProcessResult{true, 0, ""};
  };
  const int presents = h.console.presents();

  const CommandResult viewed = h.kivo().RunCommand(Command{Program::kList, {"C:\\README.TXT   "}});
  EXPECT_TRUE(viewed.ok()) << viewed.error;
  EXPECT_TRUE(left_while_running);
  EXPECT_EQ(h.console.repaints(), 1);
  EXPECT_FALSE(h.console.left());
  EXPECT_GT(h.console.presents(), presents);
  EXPECT_EQ(h.console.last().Dump({1, 1, 25, 80}), h.grid().Dump({1, 1, 25, 80}));

  h.kivo().RunCommand(Command{Program::kZipAdd, {"C:\\BACKUP", "C:\\README.TXT   "}, Redirect::kNullFile});
  EXPECT_EQ(h.console.leaves(), 1) << "a packer took the screen";
  h.kivo().RunShell();
  EXPECT_EQ(h.console.repaints(), 2);

  ASSERT_EQ(h.processes.calls.size(), 3u);
  EXPECT_EQ(h.processes.calls[0].argv, (std::vector<std::string>{"less", (h.drive('C') / "README.TXT").string()}));
  EXPECT_EQ(h.processes.calls[1].argv.front(), "zip");
  EXPECT_FALSE(h.processes.calls[1].terminal);
  EXPECT_EQ(h.processes.calls[2].argv, std::vector<std::string>{"/bin/sh"});
  for (const auto& call : h.processes.calls) EXPECT_EQ(call.cwd, h.drive('C'));
}

}  // namespace
}  // namespace kivo

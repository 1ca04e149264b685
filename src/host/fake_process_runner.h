// A process runner that runs nothing (tests, benchmarks): it records every
// call and can run a callback standing in for the program's effect. Like the
// real one it leaves the screen through the handover for a program with the
// terminal and takes it back afterwards.
#pragma once

#include <functional>
#include <vector>

#include "host/process_runner.h"

namespace kivo {

class FakeProcessRunner : public ProcessRunner {
 public:
  explicit FakeProcessRunner(TerminalHandover* handover = nullptr) : handover_(handover) {}

  ProcessResult Run(const ProcessSpec& spec) override {
    calls.push_back(spec);
    if (spec.terminal && handover_) {
      handover_->Leave();
      if (spec.clear_screen) handover_->ClearScreen();
    }
    ProcessResult result;
    result.started = true;
    if (program) result = program(spec);
    if (spec.terminal && handover_) {
      if (!spec.pause_prompt.empty()) handover_->WaitForKey(spec.pause_prompt);
      handover_->Return();
    }
    return result;
  }

  std::vector<ProcessSpec> calls;                        // every run, in order
  std::function<ProcessResult(const ProcessSpec&)> program;  // the program's effect; unset: exits 0

 private:
  TerminalHandover* handover_;
};

}  // namespace kivo

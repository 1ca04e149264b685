// The texts of --help and --version, and the usage lines.
#pragma once

#include <string>

namespace kivo {

// The usage lines: what an error on the command line is followed by.
std::string UsageSynopsis();
// The whole --help: the usage, the options, the keys and the environment.
std::string UsageText();
std::string VersionText();

}  // namespace kivo

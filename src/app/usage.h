// The texts of --help and --version.
#pragma once

#include <string>

namespace kivo {

std::string UsageText();
std::string VersionText();

}  // namespace kivo

/*
 * Copies the process environment into a map, splitting at the first '='; of duplicate names the
 * first stays.
 */
#include "host/host_env.h"

#include <cstring>

extern char** environ;

namespace kivo {

HostEnv HostEnv::FromProcess() {
  std::map<std::string, std::string> vars;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) vars.emplace(std::string(*e, static_cast<size_t>(eq - *e)), std::string(eq + 1));
  }
  return HostEnv(std::move(vars));
}

}  // namespace kivo

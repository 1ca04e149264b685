// The environment variables kivo reads, captured once so tests can supply their own.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace kivo {

class HostEnv {
 public:
  HostEnv() = default;
  explicit HostEnv(std::map<std::string, std::string> vars) : vars_(std::move(vars)) {}
  // Captures the process environment.
  static HostEnv FromProcess();

  std::optional<std::string> Get(const std::string& name) const {
    auto it = vars_.find(name);
    if (it == vars_.end()) return std::nullopt;
    return it->second;
  }
  void Set(const std::string& name, const std::string& value) { vars_[name] = value; }
  const std::map<std::string, std::string>& vars() const { return vars_; }

 private:
  std::map<std::string, std::string> vars_;
};

}  // namespace kivo

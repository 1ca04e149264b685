#include "pure/keys.h"

#include <stdexcept>

namespace kivo {

std::optional<Key> ScriptedKeys::Poll(std::chrono::milliseconds timeout) {
  if (keys_.empty() && timeout.count() > 0 && !stages_.empty()) {
    auto stage = std::move(stages_.front());
    stages_.pop_front();
    stage();
  }
  if (keys_.empty()) {
    if (timeout.count() > 0) {
      ++idle_waits_;
      // A window waiting for a key polls again and again; a script that has
      // run dry would keep it waiting for ever.
      if (++dry_polls_ > kMaxDryPolls) throw std::logic_error("the program waits for a key the script does not give");
    }
    return std::nullopt;
  }
  dry_polls_ = 0;
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

void ScriptedKeys::Flush() {
  keys_.clear();
  for (const Key& key : answers_) keys_.push_back(key);
  answers_.clear();
  dry_polls_ = 0;
}

Key ScriptedKeys::Wait() {
  if (keys_.empty()) throw std::logic_error("the program waits for a key the script does not give");
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace kivo

#include "pure/keys.h"

#include <stdexcept>

namespace kivo {

std::optional<Key> ScriptedKeys::Poll(std::chrono::milliseconds timeout) {
  if (keys_.empty()) {
    if (timeout.count() > 0) ++idle_waits_;
    return std::nullopt;
  }
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

Key ScriptedKeys::Wait() {
  if (keys_.empty()) throw std::logic_error("the program waits for a key the script does not give");
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace kivo

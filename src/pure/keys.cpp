#include "pure/keys.h"

#include <algorithm>
#include <stdexcept>

namespace kivo {

void ScriptedKeys::Push(Key key, std::chrono::milliseconds after) {
  const long long from = keys_.empty() ? Now() : std::max(Now(), keys_.back().at);
  keys_.push_back(Timed{key, clock_ ? from + after.count() : 0});
  dry_polls_ = 0;
}

std::optional<Key> ScriptedKeys::Poll(std::chrono::milliseconds timeout) {
  if (timeout.count() <= 0 && work_ms_ > 0 && clock_) clock_->Advance(work_ms_);
  if (keys_.empty() && timeout.count() > 0 && !stages_.empty()) {
    auto stage = std::move(stages_.front());
    stages_.pop_front();
    stage();
  }
  if (keys_.empty()) {
    if (timeout.count() > 0) {
      if (clock_) clock_->Advance(timeout.count());
      ++idle_waits_;
      // A window waiting for a key polls again and again; a script that has
      // run dry would keep it waiting for ever.
      if (++dry_polls_ > kMaxDryPolls) throw std::logic_error("the program waits for a key the script does not give");
    }
    return std::nullopt;
  }
  dry_polls_ = 0;
  const long long due = keys_.front().at - Now();
  if (due > 0) {
    // The key is still to come: the wait lasts until it arrives or times out.
    if (timeout.count() <= 0) return std::nullopt;
    clock_->Advance(std::min<long long>(due, timeout.count()));
    if (due > timeout.count()) return std::nullopt;
  }
  const Key k = keys_.front().key;
  keys_.pop_front();
  return k;
}

void ScriptedKeys::Flush() {
  const long long now = Now();
  while (!keys_.empty() && keys_.front().at <= now) keys_.pop_front();
  std::deque<Timed> later = std::move(keys_);
  keys_.clear();
  for (const Key& key : answers_) keys_.push_back(Timed{key, now});
  for (const Timed& t : later) keys_.push_back(t);
  answers_.clear();
  dry_polls_ = 0;
}

Key ScriptedKeys::Wait() {
  if (keys_.empty()) throw std::logic_error("the program waits for a key the script does not give");
  if (clock_) clock_->Advance(std::max(0LL, keys_.front().at - Now()));
  const Key k = keys_.front().key;
  keys_.pop_front();
  return k;
}

}  // namespace kivo

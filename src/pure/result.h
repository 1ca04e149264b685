// The one form of a result that can fail, wherever the caller needs to know
// why: the value, or a Failure that says why. Result<void> is the form of an
// operation that gives nothing but its success.
//
//   Result<InputFile> file = fs.OpenRead(path);
//   if (!file && file.failure().code() == std::errc::no_such_file_or_directory) ...  // acts on the reason
//   if (!file) return file.failure();  // or passes it on as it is, its words for the box
//   const std::string text = file->ReadAll();
#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace kivo {

// Why something failed: words a box can show, and the operating system's
// code when it gave one (or a code of kivo's own category, such as the host's
// NotRegularFile()). A caller that acts on the reason compares the code; the
// words are for the user.
class Failure {
 public:
  // The code alone: its words are the code's message.
  explicit Failure(std::error_code code) : code_(code) {}
  // Words alone, for a reason no code stands for.
  explicit Failure(std::string why) : why_(std::move(why)) {}
  // Words of kivo's own for the code they explain.
  Failure(std::error_code code, std::string why) : code_(code), why_(std::move(why)) {}

  // The code; empty for a reason given in words alone.
  const std::error_code& code() const { return code_; }
  // The reason in words.
  std::string why() const { return why_.empty() && code_ ? code_.message() : why_; }

 private:
  std::error_code code_;
  std::string why_;
};

// The value, or the Failure that stopped it.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : held_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value. Pre: ok().
  T& operator*() & { return std::get<0>(held_); }
  const T& operator*() const& { return std::get<0>(held_); }
  T&& operator*() && { return std::get<0>(std::move(held_)); }
  T* operator->() { return &std::get<0>(held_); }
  const T* operator->() const { return &std::get<0>(held_); }

  // Why there is no value. Pre: !ok().
  const Failure& failure() const { return std::get<1>(held_); }

 private:
  std::variant<T, Failure> held_;
};

// Success, or the Failure.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)) {}

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Why it failed. Pre: !ok().
  const Failure& failure() const { return failure_.value(); }

 private:
  std::optional<Failure> failure_;
};

}  // namespace kivo

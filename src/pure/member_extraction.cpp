/*
 * Turns the name stored for a member into a path with '/' between its parts, or into a Failure
 * that says why not.
 */
#include "pure/member_extraction.h"

#include "pure/cp437.h"

namespace kivo {

Result<std::string> LandingNameOf(std::string_view name, NameCharset charset) {
  for (char c : name) {
    // As a signed char, a byte from 0x80 up would be negative and be refused as a control
    // character.
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) return Failure("its name holds control characters");
  }
  if (name.size() >= 2 && name[1] == ':') return Failure("its name names a drive");
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return Failure("its name leaves the directory");
  std::string path = charset == NameCharset::kCodePage437 ? Cp437ToUtf8(name) : std::string(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace kivo

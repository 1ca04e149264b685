#include "pure/member_extraction.h"

#include "pure/cp437.h"

namespace kivo {

LandingName LandingNameOf(std::string_view name, NameCharset charset) {
  for (char c : name) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) return {"", "its name holds control characters"};
  }
  if (name.size() >= 2 && name[1] == ':') return {"", "its name names a drive"};
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return {"", "its name leaves the directory"};
  std::string path = charset == NameCharset::kCodePage437 ? Cp437ToUtf8(name) : std::string(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return {std::move(path), ""};
}

}  // namespace kivo

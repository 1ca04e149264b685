#include "app/options.h"

#include "pure/dos_name.h"

namespace kivo {

std::string JoinTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

Options ParseOptions(std::string_view raw) {
  Options o;
  while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
  o.tail = dosname::ToUpper(raw);
  const auto has = [&](std::string_view s) { return o.tail.find(s) != std::string::npos; };
  o.screen_rows = has("25") ? 25 : has("50") ? 50 : has("43") ? 43 : 25;
  o.cga_colours = has("/CO");
  // "S" (snow suppression) has no meaning on a terminal: accepted, nothing changes.
  o.black_white = has("BW");
  return o;
}

}  // namespace kivo

// Extended keys (a zero character and a scan code) of the main loop.
#include "app/key_tables.h"
#include "app/kivo.h"
#include "platform/keys.h"

namespace kivo {
namespace {

bool Always(const Kivo&) { return true; }

// F10: leave the screen as a 25-row blank page; the terminal itself is
// restored when the host lets go of it.
Next ExitProgram(Kivo& k) {
  k.screen().SetTextRows(25);
  k.screen().Clear();
  return Next::kExit;
}

constexpr ExtendedKeyRow kRows[] = {
    {scan::kF10, Always, ExitProgram, "End kivo"},
};

}  // namespace

std::span<const ExtendedKeyRow> ExtendedKeyTable() { return kRows; }

}  // namespace kivo

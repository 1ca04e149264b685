/*
 * Pairs terminfo capability names with extended PC key codes in one constant table, handed out as
 * a read-only span.
 */
#include "pure/key_capabilities.h"

#include <array>

namespace kivo {

std::span<const KeyCapability> KeyCapabilities() {
  using K = Key;
  // Static storage keeps the returned span valid after the call; an automatic array would leave it
  // dangling. The size must follow the rows: one row too many fails to compile, one too few leaves
  // a last entry with a null name. The bare codes 133, 134 and 15 equal those CodesOf in
  // key_decoder.cpp gives for F11, F12 and Shift+Tab, so change both together.
  static constexpr std::array<KeyCapability, 26> kCapabilities = {{
      {"kcuu1", K::Extended(scan::kUp)},         // key_up
      {"kcud1", K::Extended(scan::kDown)},       // key_down
      {"kcub1", K::Extended(scan::kLeft)},       // key_left
      {"kcuf1", K::Extended(scan::kRight)},      // key_right
      {"khome", K::Extended(scan::kHome)},       // key_home
      {"kend", K::Extended(scan::kEnd)},         // key_end
      {"kpp", K::Extended(scan::kPgUp)},         // key_ppage
      {"knp", K::Extended(scan::kPgDn)},         // key_npage
      {"kich1", K::Extended(scan::kIns)},        // key_ic
      {"kdch1", K::Extended(scan::kDel)},        // key_dc
      {"kf1", K::Extended(scan::kF1)},           // key_f1 ... key_f10
      {"kf2", K::Extended(scan::kF2)},
      {"kf3", K::Extended(scan::kF3)},
      {"kf4", K::Extended(scan::kF4)},
      {"kf5", K::Extended(scan::kF5)},
      {"kf6", K::Extended(scan::kF6)},
      {"kf7", K::Extended(scan::kF7)},
      {"kf8", K::Extended(scan::kF8)},
      {"kf9", K::Extended(scan::kF9)},
      {"kf10", K::Extended(scan::kF10)},
      {"kf11", K::Extended(133)},                // F11 and F12 as a PC keyboard gives them
      {"kf12", K::Extended(134)},
      {"kcbt", K::Extended(15)},                 // key_btab: Shift+Tab
      {"kLFT5", K::Extended(scan::kCtrlLeft)},   // extended: Ctrl+Left, Ctrl+Right, Ctrl+End
      {"kRIT5", K::Extended(scan::kCtrlRight)},
      {"kEND5", K::Extended(scan::kCtrlEnd)},
  }};
  return kCapabilities;
}

}  // namespace kivo

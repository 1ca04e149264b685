// Lock lights read from LED devices in a directory laid out as /sys/class/leds.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/lock_states.h"

namespace kivo {

// Opens the LEDs named "<device>::capslock", "::numlock" and "::scrolllock"
// in leds_dir, found once now and read afresh on every Read. Returns nothing
// when the directory has no readable lock LED.
std::unique_ptr<LockSource> OpenLedDirLockSource(const std::filesystem::path& leds_dir);

}  // namespace kivo

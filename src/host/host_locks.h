// The host's lock lights: the Linux console's LEDs or LED devices laid out as /sys/class/leds.
#pragma once

#include <filesystem>
#include <memory>

#include "pure/lock_states.h"

namespace kivo {

// Opens the host's lock lights: the Linux console's LEDs when standard input
// is a virtual console, else the keyboard LEDs under /sys/class/leds when
// readable, else a source that reports every lock off.
std::unique_ptr<LockSource> OpenHostLockSource();

// Opens the LEDs named "<device>::capslock", "::numlock" and "::scrolllock"
// in leds_dir, found once now and read afresh on every Read. Returns nothing
// when the directory has no readable lock LED.
std::unique_ptr<LockSource> OpenLedDirLockSource(const std::filesystem::path& leds_dir);

}  // namespace kivo

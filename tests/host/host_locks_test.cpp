/*
 * Checks how Caps, Num and Scroll Lock are read from a directory of LED entries, here a temporary
 * one with a brightness file per light.
 */
#include "host/host_locks.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kivo {
namespace {

TEST(HostLocks, ReadsLockLedsOfEveryKeyboardAfresh) {
  testing::TempDir leds;
  leds.WriteFile("input3::capslock/brightness", "0\n");
  leds.WriteFile("input3::numlock/brightness", "0\n");
  leds.WriteFile("input9::numlock/brightness", "1\n");  // a second keyboard
  leds.WriteFile("input3::scrolllock/brightness", "0\n");
  leds.WriteFile("phy0-led/brightness", "1\n");  // not a lock light
  auto source = OpenLedDirLockSource(leds.path());
  ASSERT_TRUE(source);
  LockStates s = source->Read();
  EXPECT_FALSE(s.caps);
  // One lit keyboard is enough: input9 shows 1 while input3 shows 0.
  EXPECT_TRUE(s.num);
  EXPECT_FALSE(s.scroll);

  // The open source has to notice rewritten files, and any brightness above zero means on, 255 as
  // well as 1.
  leds.WriteFile("input3::capslock/brightness", "1\n");
  leds.WriteFile("input9::numlock/brightness", "0\n");
  leds.WriteFile("input3::scrolllock/brightness", "255\n");
  s = source->Read();
  EXPECT_TRUE(s.caps);
  EXPECT_FALSE(s.num);
  EXPECT_TRUE(s.scroll);
}

TEST(HostLocks, DirectoryWithoutLockLedsGivesNoSource) {
  testing::TempDir leds;
  leds.WriteFile("mmc0::/brightness", "1\n");
  EXPECT_FALSE(OpenLedDirLockSource(leds.path()));
  EXPECT_FALSE(OpenLedDirLockSource(leds.path() / "missing"));
}

}  // namespace
}  // namespace kivo

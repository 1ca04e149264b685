// NO_COLOR counts only when set and not empty; any non-empty value, "0"
// included, turns kivo's own colours off.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/no_colour.h"
#include "support/kivo_harness.h"

namespace kivo {
namespace {

using testing::KivoHarness;

uint8_t TitleAttr(const std::optional<std::string>& no_color) {
  KivoHarness h;
  if (no_color) h.env.Set("NO_COLOR", *no_color);
  h.Start();
  return h.grid().at(1, 1).attr;
}

TEST(NoColour, OnlyASetNonEmptyValueCounts) {
  struct Case {
    std::optional<std::string> value;
    bool counts;
  };
  const Case cases[] = {{std::nullopt, false}, {"", false}, {"1", true}, {"0", true}, {" ", true}};
  const uint8_t colour = TitleAttr(std::nullopt);
  ASSERT_NE(colour, 0x70) << "the colour title must differ from the monochrome one";
  for (const Case& c : cases) {
    HostEnv env;
    if (c.value) env.Set("NO_COLOR", *c.value);
    EXPECT_EQ(NoColourWanted(env), c.counts) << "NO_COLOR='" << c.value.value_or("<unset>") << "'";
    EXPECT_EQ(TitleAttr(c.value), c.counts ? 0x70 : colour) << "NO_COLOR='" << c.value.value_or("<unset>") << "'";
  }
}

}  // namespace
}  // namespace kivo

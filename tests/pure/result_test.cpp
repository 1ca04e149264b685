/*
 * Pins down a result that holds either a value or a failure, and the failure itself, which is made
 * from an error code, from words or from both. Without words of its own, a failure made from a
 * code takes that code's message.
 */
#include "pure/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kivo {
namespace {

TEST(Failure, WordsComeFromTheCodeUnlessGiven) {
  const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
  struct Case {
    Failure failure;
    std::error_code code;
    std::string why;
  };
  const Case cases[] = {
      {Failure(missing), missing, missing.message()},
      {Failure("no archive name"), {}, "no archive name"},
      {Failure(missing, "no directory C:\\OUT\\"), missing, "no directory C:\\OUT\\"},
      // No code and no words: nothing to show, not the empty code's "Success".
      {Failure(std::string()), {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.failure.code(), c.code) << c.why;
    EXPECT_EQ(c.failure.why(), c.why);
  }
}

TEST(Result, HoldsTheValueOrTheFailure) {
  Result<std::unique_ptr<int>> value = std::make_unique<int>(7);
  ASSERT_TRUE(value.ok());
  EXPECT_TRUE(static_cast<bool>(value));
  // The first star gives the held unique_ptr, the second the int it owns.
  EXPECT_EQ(**value, 7);
  // A move-only value is taken out whole.
  const std::unique_ptr<int> taken = *std::move(value);
  EXPECT_EQ(*taken, 7);

  const Result<std::string> failed = Failure(std::make_error_code(std::errc::is_a_directory));
  EXPECT_FALSE(failed.ok());
  EXPECT_FALSE(static_cast<bool>(failed));
  // An error_code is matched to an errc through its category, so no second error_code is needed
  // here.
  EXPECT_EQ(failed.failure().code(), std::errc::is_a_directory);

  const Result<std::string> text = std::string("DOS");
  EXPECT_EQ(text->size(), 3u);
}

TEST(Result, VoidIsSuccessOrTheFailure) {
  // Success carries no value, so default construction is what makes it.
  const Result<void> done;
  EXPECT_TRUE(done.ok());
  const Result<void> refused = Failure("the file is gone");
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(static_cast<bool>(refused));
  EXPECT_EQ(refused.failure().why(), "the file is gone");
}

}  // namespace
}  // namespace kivo

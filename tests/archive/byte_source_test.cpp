#include "archive/byte_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace kivo {
namespace {

// FileBytes reads ahead in 64 KiB blocks: reads that start, end or cross a
// block edge, or run past the file's end, must see exactly the file's bytes.
TEST(FileBytes, ReadsTheFileExactlyAcrossItsReadAheadBlocks) {
  std::string content(200000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
  testing::TempDir dir;
  const auto file = InputFile::Open(dir.WriteFile("data.bin", content));
  ASSERT_TRUE(file);
  const FileBytes bytes(*file);
  const MemoryBytes memory(content);
  ASSERT_EQ(bytes.size(), content.size());

  struct Read {
    uint64_t offset;
    size_t length;
  } reads[] = {{0, 46},      {65530, 12},  {65536, 4},   {10, 65536},  {131000, 2000}, {199990, 10},
               {199990, 11}, {200000, 1},  {250000, 4},  {5, 0},       {100, 46},      {65500, 100},
               {0, 200000},  {1, 200000},  {131072, 22}, {131071, 2}};
  for (const auto& r : reads) {
    std::vector<uint8_t> got(r.length, 0xAA), want(r.length, 0xAA);
    const bool whole = memory.ReadExact(r.offset, want);
    EXPECT_EQ(bytes.ReadExact(r.offset, got), whole) << r.offset << "+" << r.length;
    if (whole) {
      EXPECT_EQ(got, want) << r.offset << "+" << r.length;
    }
    std::vector<uint8_t> part(r.length, 0x55), want_part(r.length, 0x55);
    EXPECT_EQ(bytes.ReadAt(r.offset, part), memory.ReadAt(r.offset, want_part)) << r.offset << "+" << r.length;
    EXPECT_EQ(part, want_part) << r.offset << "+" << r.length;
  }
}

}  // namespace
}  // namespace kivo

// Where the archive readers get their bytes: a host file, or memory in tests.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/host_file.h"

namespace kivo {

// Random-access bytes of one archive.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Returns the number of bytes in the source.
  virtual uint64_t size() const = 0;
  // Reads up to out.size() bytes at offset; returns how many were read (0 at the end).
  virtual size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const = 0;

  // Reads exactly out.size() bytes at offset; false when the source holds
  // fewer bytes there (nothing is then promised about out).
  bool ReadExact(uint64_t offset, std::span<uint8_t> out) const;
};

// Bytes held in memory. The bytes must outlive the source.
class MemoryBytes final : public ByteSource {
 public:
  explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const override;

 private:
  std::string_view bytes_;
};

// Bytes of an open host file, read ahead in blocks so that a walk over small
// headers costs one host read per block. The file must outlive the source;
// one source serves one thread.
class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(const InputFile& file) : file_(file) {}
  uint64_t size() const override { return file_.size(); }
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const override;

 private:
  static constexpr size_t kBlock = 65536;
  const InputFile& file_;
  mutable std::vector<uint8_t> block_;  // the bytes at block_offset_
  mutable uint64_t block_offset_ = 0;
};

}  // namespace kivo

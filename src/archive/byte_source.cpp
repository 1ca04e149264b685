/*
 * Serves archive bytes from memory or a host file. ReadExact repeats the virtual ReadAt until its
 * buffer is full. Small file reads come from one block, refilled when a request leaves it.
 */
#include "archive/byte_source.h"

#include <algorithm>
#include <cstring>

namespace kivo {

bool ByteSource::ReadExact(uint64_t offset, std::span<uint8_t> out) const {
  const uint64_t total = size();
  // Subtracting after the offset check cannot wrap, as offset plus size could.
  if (offset > total || out.size() > total - offset) return false;
  size_t done = 0;
  while (done < out.size()) {
    const size_t n = ReadAt(offset + done, out.subspan(done));
    if (n == 0) return false;  // the file shrank or the host failed
    done += n;
  }
  return true;
}

size_t MemoryBytes::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  if (offset >= bytes_.size() || out.empty()) return 0;
  const size_t n = std::min<uint64_t>(out.size(), bytes_.size() - offset);
  std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

size_t FileBytes::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  if (out.empty()) return 0;
  // A large read, or one to the file's end, leaves nothing to read ahead.
  if (out.size() >= kBlock || offset + out.size() >= file_.size()) return file_.ReadAt(offset, out);
  // In a longer file with the block at 0, 10 bytes at 65530 would end at 65540, past 65536, so a
  // new block starts at 65530.
  const bool cached = offset >= block_offset_ && offset - block_offset_ + out.size() <= block_.size();
  if (!cached) {
    block_.resize(kBlock);
    block_.resize(file_.ReadAt(offset, block_));
    block_offset_ = offset;
  }
  const size_t n = std::min<uint64_t>(out.size(), block_.size() - (offset - block_offset_));
  std::memcpy(out.data(), block_.data() + (offset - block_offset_), n);
  return n;
}

}  // namespace kivo

#include "archive/libarchive_reader.h"

#include <memory>
#include <string>

namespace kivo {
namespace {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<uint8_t>(text[i]);
    size_t extra = 0;
    uint32_t cp = 0, min = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<uint8_t>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

const char* SpecialMethod(MemberKind kind) {
  switch (kind) {
    case MemberKind::kSymlink: return "Symlink";
    case MemberKind::kHardlink: return "Hardlink";
    case MemberKind::kDevice: return "Device";
    case MemberKind::kFifo: return "FIFO";
    case MemberKind::kSocket: return "Socket";
    default: return nullptr;
  }
}

// The Unix file type of the member, as a ZIP entry from Unix keeps it.
uint32_t UnixType(MemberKind kind) {
  switch (kind) {
    case MemberKind::kFile: return 0100000;
    case MemberKind::kDirectory: return 0040000;
    case MemberKind::kSymlink:
    case MemberKind::kHardlink: return 0120000;
    case MemberKind::kDevice: return 0020000;
    case MemberKind::kFifo: return 0010000;
    case MemberKind::kSocket: return 0140000;
  }
  return 0;
}

// The member as the listing holds it: views of the member's name and of
// method, which receives the method's name.
EntryView EntryOf(const StreamMember& member, const LibarchiveStream& stream, std::string& method) {
  EntryView entry;
  entry.format = ArchiveFormat::kLibarchive;
  entry.stored_name = member.name;
  entry.external_attributes = UnixType(member.kind) << 16;
  entry.utf8_name = IsUtf8(member.name);
  entry.unpacked = member.size.value_or(0);
  bool stored = false;
  method = stream.FormatMethod(&stored);
  if (stream.compressed()) {
    method = stream.FilterName();
    entry.packed_size = PackedSize::kInStream;
  } else if (stored) {
    entry.packed = entry.unpacked;
  } else {
    entry.packed_size = PackedSize::kUnknown;
  }
  if (const char* special = SpecialMethod(member.kind)) method = special;
  entry.method_name = method;
  return entry;
}

}  // namespace

bool IsLibarchiveArchive(const ByteSource& archive) {
  return LibarchiveStream::Open(archive) != nullptr;
}

LibarchiveDirectory ReadLibarchiveDirectory(const ByteSource& archive, const StopRequest& stop, size_t max_entries) {
  const auto stream = LibarchiveStream::Open(archive, stop);
  if (!stream) return NotAnArchive{};
  LibarchiveListing listing;
  StreamMember member;
  std::string method;
  while (listing.entries.size() < max_entries) {
    const LibarchiveStream::Step step = stream->Next(member);
    if (step == LibarchiveStream::Step::kEnd) break;
    if (step == LibarchiveStream::Step::kFailed) {
      listing.problem = stream->problem();
      break;
    }
    if (member.kind != MemberKind::kDirectory) {
      const EntryView entry = EntryOf(member, *stream, method);
      if (!listing.entries.CanHold(entry)) {
        listing.more = true;  // 4 GiB of names: the table is full
        break;
      }
      listing.entries.push_back(entry);
    }
    if (listing.entries.size() < max_entries && !stream->Skip()) {
      listing.problem = stream->problem();
      break;
    }
  }
  if (listing.entries.size() >= max_entries && listing.problem.empty() && stream->Skip()) {
    // Full: one look past the last member held tells whether others follow.
    while (stream->Next(member) == LibarchiveStream::Step::kMember) {
      if (member.kind != MemberKind::kDirectory) {
        listing.more = true;
        break;
      }
      if (!stream->Skip()) break;
    }
  }
  listing.stopped = stream->stopped();
  return listing;
}

}  // namespace kivo

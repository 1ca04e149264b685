// libarchive reading an archive from a ByteSource: the shared ground of the
// libarchive reader (listing) and the stream extractor.
//
// libarchive is fed through read, skip and seek callbacks over the source,
// so nothing here opens a file and formats that seek (7z, ISO 9660) work.
// Only the formats and filters kivo lists are enabled, all of them decoded
// in-process: tar, 7z, RAR, RAR5, LHA, ISO 9660, cpio, xar, cab; gzip,
// bzip2, xz, lzma, zstd, compress. Member names come out as UTF-8 where the
// format stores Unicode, whatever the program's locale, and as the stored
// bytes otherwise.
#pragma once

#include <locale.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/byte_source.h"

struct archive;  // libarchive's reader

namespace kivo {

// Asked between blocks of work; true ends the work at once (a quit request).
using StopRequest = std::function<bool()>;

// What a member is, as its header says.
enum class MemberKind : uint8_t { kFile, kDirectory, kSymlink, kHardlink, kDevice, kFifo, kSocket };

// One member header.
struct StreamMember {
  // Longer names are cut here (a listing of 256 members stays small); such a
  // member is never extracted.
  static constexpr size_t kMaxName = 65536;
  std::string name;  // the full stored path, at most kMaxName bytes
  bool name_cut = false;
  MemberKind kind = MemberKind::kFile;
  std::optional<uint64_t> size;  // as declared, when the header declares one
  bool encrypted = false;
  bool executable = false;  // an execute bit is set in the stored mode
  std::optional<int64_t> mtime;  // seconds since 1970, when stored
  long mtime_nsec = 0;
};

class LibarchiveStream {
 public:
  // A listing stops once the bytes unpacked exceed this many times the bytes
  // read from the archive, plus kInflationSlack: no archive worth listing
  // unpacks like that, a decompression bomb does.
  static constexpr uint64_t kMaxInflation = 1024;
  static constexpr uint64_t kInflationSlack = uint64_t{64} << 20;

  // Opens the source. nullptr when libarchive finds no format it reads there
  // (a file that is not an archive of those formats), or cannot be loaded
  // (LoadLibarchive() in libarchive_reader.h says why). The source must
  // outlive the stream; stop may be empty.
  static std::unique_ptr<LibarchiveStream> Open(const ByteSource& source, StopRequest stop = {});
  ~LibarchiveStream();
  LibarchiveStream(const LibarchiveStream&) = delete;
  LibarchiveStream& operator=(const LibarchiveStream&) = delete;

  enum class Step : uint8_t { kMember, kEnd, kFailed };
  // Reads the next header. kFailed: damaged, cut short, stopped (problem()
  // says which).
  Step Next(StreamMember& member);

  // Passes over the current member's data: by seeking where the archive is
  // not compressed as a whole, else by unpacking it. False with problem()
  // set when that fails. Next and Skip end the stream once the bytes unpacked
  // pass the inflation bound.
  bool Skip();

  // Reads the next bytes of the current member's data into out (sparse
  // holes as zeros); 0 at its end, -1 on failure (problem() says why).
  int64_t Read(std::span<char> out);

  // Why the last step failed: "the archive ends early" when it wanted bytes
  // past the end of the source, else libarchive's words, or kivo's own for a
  // stop or the inflation bound; control bytes shown as "?". Empty when
  // nothing failed.
  const std::string& problem() const { return problem_; }
  bool stopped() const { return stopped_; }
  // True once libarchive wanted bytes past the end of the source.
  bool cut_short() const;

  // True when a filter (gzip, xz ...) compresses the archive as a whole.
  bool compressed() const;
  // The method the listing shows for members of a stream that is not
  // compressed as a whole, at most 8 characters, and whether that format
  // stores members unpacked (tar, cpio, ISO 9660).
  std::string FormatMethod(bool* stored) const;
  // The name of the filter that compresses the archive ("gzip", "xz" ...).
  std::string FilterName() const;

  // Bytes read from the source and bytes unpacked from it so far.
  uint64_t raw_bytes() const;
  uint64_t unpacked_bytes() const;

 private:
  LibarchiveStream() = default;
  bool WithinBound();
  bool Fail(std::string problem);
  bool FailFromLibarchive();

  struct Client;
  const struct LibarchiveApi* api_ = nullptr;
  std::unique_ptr<Client> client_;
  ::archive* archive_ = nullptr;
  locale_t locale_ = nullptr;  // the C.UTF-8 locale libarchive runs in, when there is one
  std::vector<char> scratch_;  // where skipped data is unpacked to
  std::string problem_;
  bool stopped_ = false;
};

}  // namespace kivo

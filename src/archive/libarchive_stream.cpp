#include "archive/libarchive_stream.h"

#include "archive/libarchive_api.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace kivo {
namespace {

constexpr size_t kBlock = 65536;  // bytes handed to libarchive per read

// Runs libarchive in the C.UTF-8 locale on this thread, so that names it
// converts from UTF-16 (7z, RAR5, Joliet) come out as UTF-8 in any locale.
class LocaleScope {
 public:
  explicit LocaleScope(locale_t locale) : old_(locale ? ::uselocale(locale) : nullptr) {}
  ~LocaleScope() {
    if (old_) ::uselocale(old_);
  }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  locale_t old_;
};

MemberKind KindOf(const LibarchiveApi& api, archive_entry* entry) {
  if (api.entry_hardlink(entry) != nullptr) return MemberKind::kHardlink;
  switch (api.entry_filetype(entry)) {
    case AE_IFREG: return MemberKind::kFile;
    case AE_IFDIR: return MemberKind::kDirectory;
    case AE_IFLNK: return MemberKind::kSymlink;
    case AE_IFCHR:
    case AE_IFBLK: return MemberKind::kDevice;
    case AE_IFIFO: return MemberKind::kFifo;
    case AE_IFSOCK: return MemberKind::kSocket;
    default: return MemberKind::kFile;  // no type stored: a plain member
  }
}

}  // namespace

// The libarchive client: the source, where reading stands, and the stop request.
struct LibarchiveStream::Client {
  const LibarchiveApi& api;
  const ByteSource& source;
  StopRequest stop;
  uint64_t position = 0;
  uint64_t raw = 0;  // bytes handed to libarchive
  bool stopped = false;
  bool ran_out = false;  // libarchive wanted bytes past the end of the source
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kBlock);

  bool StopNow() {
    if (!stopped && stop && stop()) stopped = true;
    return stopped;
  }

  static la_ssize_t Read(archive* a, void* data, const void** out) {
    auto& self = *static_cast<Client*>(data);
    if (self.StopNow()) {
      self.api.set_error(a, ECANCELED, "stopped");
      return ARCHIVE_FATAL;
    }
    const size_t n = self.source.ReadAt(self.position, self.buffer);
    if (n == 0) self.ran_out = true;
    self.position += n;
    self.raw += n;
    *out = self.buffer.data();
    return static_cast<la_ssize_t>(n);
  }

  // Skips forward at most to the end of the source: libarchive then finds a
  // member cut short itself instead of seeking past the end.
  static la_int64_t Skip(archive*, void* data, la_int64_t request) {
    auto& self = *static_cast<Client*>(data);
    if (request <= 0 || self.StopNow()) return 0;
    const uint64_t left = self.source.size() - std::min(self.position, self.source.size());
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(request), left);
    if (n < static_cast<uint64_t>(request)) self.ran_out = true;
    self.position += n;
    return static_cast<la_int64_t>(n);
  }

  static la_int64_t Seek(archive*, void* data, la_int64_t offset, int whence) {
    auto& self = *static_cast<Client*>(data);
    const auto size = static_cast<la_int64_t>(self.source.size());
    la_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<la_int64_t>(self.position);
    else if (whence == SEEK_END) base = size;
    else if (whence != SEEK_SET) return ARCHIVE_FATAL;
    if ((offset > 0 && base > size - offset) || base + offset < 0) return ARCHIVE_FATAL;
    const la_int64_t target = base + offset;
    if (target > size) return ARCHIVE_FATAL;
    self.position = static_cast<uint64_t>(target);
    return target;
  }
};

std::unique_ptr<LibarchiveStream> LibarchiveStream::Open(const ByteSource& source, StopRequest stop) {
  const LibarchiveApi* api = Libarchive();
  if (api == nullptr) return nullptr;
  std::unique_ptr<LibarchiveStream> stream(new LibarchiveStream);
  stream->api_ = api;
  stream->locale_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  stream->client_ = std::make_unique<Client>(Client{*api, source, std::move(stop)});
  const LocaleScope scope(stream->locale_);
  archive* a = api->read_new();
  if (a == nullptr) return nullptr;
  stream->archive_ = a;
  // A filter that would run an outside program answers ARCHIVE_WARN: leave
  // it out. Nothing here may start a program.
  for (int (*filter)(archive*) : {api->read_support_filter_gzip, api->read_support_filter_bzip2,
                                  api->read_support_filter_xz, api->read_support_filter_lzma,
                                  api->read_support_filter_zstd, api->read_support_filter_compress}) {
    if (filter(a) != ARCHIVE_OK) api->clear_error(a);
  }
  for (int (*format)(archive*) :
       {api->read_support_format_tar, api->read_support_format_7zip, api->read_support_format_rar,
        api->read_support_format_rar5, api->read_support_format_lha, api->read_support_format_iso9660,
        api->read_support_format_cpio, api->read_support_format_xar, api->read_support_format_cab}) {
    (void)format(a);
  }
  api->read_set_callback_data(a, stream->client_.get());
  api->read_set_read_callback(a, &Client::Read);
  api->read_set_skip_callback(a, &Client::Skip);
  api->read_set_seek_callback(a, &Client::Seek);
  if (api->read_open1(a) != ARCHIVE_OK) return nullptr;
  return stream;
}

LibarchiveStream::~LibarchiveStream() {
  {
    const LocaleScope scope(locale_);
    if (archive_ != nullptr) api_->read_free(archive_);
  }
  if (locale_ != nullptr) ::freelocale(locale_);
}

bool LibarchiveStream::Fail(std::string problem) {
  // The text may quote the archive: no control byte of it reaches a screen.
  for (char& c : problem)
    if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) >= 0x7F) c = '?';
  problem_ = std::move(problem);
  return false;
}

bool LibarchiveStream::FailFromLibarchive() {
  stopped_ = client_->stopped;
  if (stopped_) return Fail("stopped");
  if (client_->ran_out) return Fail("the archive ends early");
  const char* why = api_->error_string(archive_);
  return Fail(why != nullptr ? why : "damaged archive");
}

bool LibarchiveStream::cut_short() const { return client_->ran_out; }

uint64_t LibarchiveStream::raw_bytes() const { return client_->raw; }

uint64_t LibarchiveStream::unpacked_bytes() const {
  const la_int64_t n = api_->filter_bytes(archive_, 0);
  return n > 0 ? static_cast<uint64_t>(n) : 0;
}

bool LibarchiveStream::WithinBound() {
  if (client_->StopNow()) {
    stopped_ = true;
    return Fail("stopped");
  }
  if (!compressed()) return true;
  if (unpacked_bytes() > kInflationSlack + kMaxInflation * raw_bytes())
    return Fail("it unpacks to over " + std::to_string(kMaxInflation) + " times its size");
  return true;
}

LibarchiveStream::Step LibarchiveStream::Next(StreamMember& member) {
  const LocaleScope scope(locale_);
  problem_.clear();
  archive_entry* entry = nullptr;
  const int r = api_->read_next_header(archive_, &entry);
  if (r == ARCHIVE_EOF) return Step::kEnd;
  if ((r != ARCHIVE_OK && r != ARCHIVE_WARN) || entry == nullptr) {
    FailFromLibarchive();
    return Step::kFailed;
  }
  // The name in the locale's set (UTF-8 here), else as libarchive gives it in UTF-8.
  const char* name = api_->entry_pathname(entry);
  if (name == nullptr) name = api_->entry_pathname_utf8(entry);
  member.name = name != nullptr ? name : "";
  member.name_cut = member.name.size() > StreamMember::kMaxName;
  if (member.name_cut) member.name.resize(StreamMember::kMaxName);
  member.kind = KindOf(*api_, entry);
  member.size.reset();
  if (api_->entry_size_is_set(entry) && api_->entry_size(entry) >= 0)
    member.size = static_cast<uint64_t>(api_->entry_size(entry));
  member.encrypted = api_->entry_is_encrypted(entry) != 0;
  member.executable = (api_->entry_perm(entry) & 0111) != 0;
  member.mtime.reset();
  member.mtime_nsec = 0;
  if (api_->entry_mtime_is_set(entry)) {
    member.mtime = static_cast<int64_t>(api_->entry_mtime(entry));
    member.mtime_nsec = api_->entry_mtime_nsec(entry);
  }
  if (!WithinBound()) return Step::kFailed;
  return Step::kMember;
}

bool LibarchiveStream::Skip() {
  const LocaleScope scope(locale_);
  problem_.clear();
  if (!compressed()) {
    if (api_->read_data_skip(archive_) == ARCHIVE_OK) return true;
    return FailFromLibarchive();
  }
  // A filter unpacks everything it passes over, so skipping is reading in
  // blocks, the bound checked after each.
  if (scratch_.empty()) scratch_.resize(kBlock);
  for (;;) {
    const int64_t n = Read(scratch_);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WithinBound()) return false;
  }
}

int64_t LibarchiveStream::Read(std::span<char> out) {
  const LocaleScope scope(locale_);
  if (client_->StopNow()) {
    stopped_ = true;
    Fail("stopped");
    return -1;
  }
  const la_ssize_t n = api_->read_data(archive_, out.data(), out.size());
  if (n >= 0) return n;
  FailFromLibarchive();
  return -1;
}

bool LibarchiveStream::compressed() const {
  return api_->filter_count(archive_) > 1 && api_->filter_code(archive_, 0) != ARCHIVE_FILTER_NONE;
}

std::string LibarchiveStream::FilterName() const {
  switch (api_->filter_code(archive_, 0)) {
    case ARCHIVE_FILTER_GZIP: return "gzip";
    case ARCHIVE_FILTER_BZIP2: return "bzip2";
    case ARCHIVE_FILTER_XZ: return "xz";
    case ARCHIVE_FILTER_LZMA: return "lzma";
    case ARCHIVE_FILTER_ZSTD: return "zstd";
    case ARCHIVE_FILTER_COMPRESS: return "compress";
    default: return "Unknown";
  }
}

std::string LibarchiveStream::FormatMethod(bool* stored) const {
  *stored = false;
  const int format = api_->format(archive_);
  switch (format & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_TAR:
    case ARCHIVE_FORMAT_CPIO:
    case ARCHIVE_FORMAT_ISO9660: *stored = true; return "Stored";
    case ARCHIVE_FORMAT_7ZIP: return "7-Zip";
    case ARCHIVE_FORMAT_RAR: return "RAR";
    case ARCHIVE_FORMAT_RAR_V5: return "RAR5";
    case ARCHIVE_FORMAT_CAB: return "CAB";
    case ARCHIVE_FORMAT_XAR: return "xar";
    case ARCHIVE_FORMAT_LHA: {
      // libarchive names the member's method in the format name: "lha -lh5-".
      const char* name = api_->format_name(archive_);
      const std::string text = name != nullptr ? name : "";
      const size_t dash = text.find('-');
      if (dash != std::string::npos && text.size() - dash <= 8) return text.substr(dash);
      return "LHA";
    }
    default: return "Unknown";
  }
}

}  // namespace kivo

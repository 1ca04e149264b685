#include "app/list_command.h"

#include <string>
#include <system_error>
#include <vector>

#include "archive/arc_reader.h"
#include "archive/libarchive_reader.h"
#include "archive/zip_reader.h"
#include "archive/listing_line.h"
#include "pure/dos_name.h"
#include "pure/cp437.h"
#include "host/host_file.h"
#include "pure/fixed_text.h"

namespace kivo {
namespace {

enum class ArchiveKind { kOther, kZip, kArc };

ArchiveKind KindOf(const std::filesystem::path& file) {
  const std::string ext = dosname::ToUpper(file.extension().string());
  if (ext == ".ZIP" || ext == ".QWK" || ext == ".REP") return ArchiveKind::kZip;
  if (ext == ".ARC") return ArchiveKind::kArc;
  return ArchiveKind::kOther;  // libarchive looks at the content
}

void PrintLine(std::string& out, std::string_view cp437_line) {
  out += Cp437ToUtf8(TrimTrailingBlanks(cp437_line));
  out += '\n';
}

int Fail(std::string& err, const std::filesystem::path& file, const std::string& reason) {
  err += "kivo: " + file.string() + ": " + reason + "\n";
  return 1;
}

// The members of an archive as read, with its format.
struct Members {
  EntryTable entries;
  ArchiveFormat format = ArchiveFormat::kZip;
  std::string problem;  // a libarchive listing cut short: why
  size_t left_out = 0;  // members past the capacity; kUncounted when only known to be there
};

constexpr size_t kUncounted = static_cast<size_t>(-1);

// Reads at most `capacity` of the archive's members, or says why it cannot.
// ZIP and ARC go by extension; any other file is an archive when libarchive
// reads it as one.
Result<Members> ReadMembers(const std::filesystem::path& file, size_t capacity) {
  const ArchiveKind kind = KindOf(file);
  const auto input = InputFile::Open(file);
  if (!input) return Failure(input.failure().code(), "cannot open: " + input.failure().why());
  Members members;
  if (kind == ArchiveKind::kOther) {
    if (const Result<void> loaded = LoadLibarchive(); !loaded)
      return Failure("cannot look into it: " + loaded.failure().why());
    auto directory = ReadLibarchiveDirectory(FileBytes(*input), {}, capacity);
    if (std::holds_alternative<NotAnArchive>(directory))
      return Failure("not an archive kivo reads (ZIP, ARC, tar, 7z, RAR, LHA, ISO 9660, cpio, xar, cab)");
    auto& listing = std::get<LibarchiveListing>(directory);
    members.entries = std::move(listing.entries);
    members.format = ArchiveFormat::kLibarchive;
    members.problem = std::move(listing.problem);
    if (listing.more) members.left_out = kUncounted;
  } else if (kind == ArchiveKind::kZip) {
    auto directory = ReadZipDirectory(FileBytes(*input), capacity, &members.left_out);
    if (std::holds_alternative<NoEndRecord>(directory)) return Failure("not a ZIP archive (no end record)");
    members.entries = std::move(std::get<EntryTable>(directory));
  } else {
    members.entries = ReadArcDirectory(FileBytes(*input), capacity, &members.left_out);
    members.format = ArchiveFormat::kArc;
  }
  return members;
}

// After the lines: members left out are told with the option that lists
// them all; a listing cut short says why and fails.
int Finish(const std::filesystem::path& file, const Members& members, std::string& err) {
  if (members.left_out == kUncounted) {
    err += "kivo: " + file.string() + ": the first " + std::to_string(members.entries.size()) +
           " members listed; --members=all lists them all\n";
  } else if (members.left_out > 0) {
    err += "kivo: " + file.string() + ": " + std::to_string(members.entries.size()) + " of " +
           std::to_string(members.entries.size() + members.left_out) + " members listed; --members=all lists them all\n";
  }
  return members.problem.empty() ? 0 : Fail(err, file, "listing cut short: " + members.problem);
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// UTF-8 with every control character and every broken sequence as '?'.
std::string CleanUtf8(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const size_t extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                         : lead >= 0xF0 && lead <= 0xF4 ? 3 : 4;
    char32_t cp = extra == 0 ? lead : extra == 1 ? (lead & 0x1Fu) : extra == 2 ? (lead & 0x0Fu) : (lead & 0x07u);
    bool ok = extra < 4 && i + extra < text.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      const auto b = static_cast<uint8_t>(text[i + k]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= kLeast[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    if (IsControl(cp)) out += '?';
    else out.append(text.substr(i, extra + 1));
    i += extra + 1;
  }
  return out;
}

}  // namespace

std::string MemberNameUtf8(const EntryView& entry) {
  // Code page 437 has a glyph for every byte, so only a UTF-8 name can hold controls.
  return entry.utf8_name ? CleanUtf8(entry.name()) : Cp437ToUtf8(entry.name());
}

int RunListCommand(const std::filesystem::path& file, std::string& out, std::string& err, size_t capacity) {
  Result<Members> members = ReadMembers(file, capacity);
  if (!members) return Fail(err, file, members.failure().why());
  const std::vector<std::string> lines = SortByListingLine(members->entries);
  PrintLine(out, ListingHeader(members->format));
  for (const auto& line : lines) PrintLine(out, line);
  return Finish(file, *members, err);
}

int RunListNamesCommand(const std::filesystem::path& file, std::string& out, std::string& err) {
  // A script asks for the whole archive: no window's capacity applies.
  const Result<Members> members = ReadMembers(file, static_cast<size_t>(-1));
  if (!members) return Fail(err, file, members.failure().why());
  for (const auto& entry : members->entries) {
    out += MemberNameUtf8(entry);
    out += '\n';
  }
  return Finish(file, *members, err);
}

}  // namespace kivo

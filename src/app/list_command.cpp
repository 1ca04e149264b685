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
#include "screen/text.h"

namespace kivo {
namespace {

enum class ArchiveKind { kOther, kZip, kArc };

ArchiveKind KindOf(const std::filesystem::path& file) {
  const std::string ext = dosname::ToUpper(file.extension().string());
  if (ext == ".ZIP" || ext == ".QWK" || ext == ".REP") return ArchiveKind::kZip;
  if (ext == ".ARC") return ArchiveKind::kArc;
  return ArchiveKind::kOther;
}

void PrintLine(std::string& out, std::string_view cp437_line) {
  out += Cp437ToUtf8(TrimTrailingBlanks(cp437_line));
  out += '\n';
}

int Fail(std::string& err, const std::filesystem::path& file, const std::string& reason) {
  err += "kivo: " + file.string() + ": " + reason + "\n";
  return 1;
}

}  // namespace

int RunListCommand(const std::filesystem::path& file, std::string& out, std::string& err) {
  const ArchiveKind kind = KindOf(file);
  std::error_code error;
  const auto input = InputFile::Open(file, &error);
  if (!input) return Fail(err, file, "cannot open: " + error.message());

  EntryTable entries;
  if (kind == ArchiveKind::kOther) {
    // Any other name: libarchive tells from the content whether it is an archive it reads.
    if (const std::string missing = LibarchiveMissing(); !missing.empty())
      return Fail(err, file, "cannot look into it: " + missing);
    auto directory = ReadLibarchiveDirectory(FileBytes(*input));
    if (std::holds_alternative<NotAnArchive>(directory))
      return Fail(err, file, "not an archive kivo reads (ZIP, ARC, tar, 7z, RAR, LHA, ISO 9660, cpio, xar, cab)");
    auto& listing = std::get<LibarchiveListing>(directory);
    const std::vector<std::string> lines = SortByListingLine(listing.entries);
    PrintLine(out, ListingHeader(ArchiveFormat::kLibarchive));
    for (const auto& line : lines) PrintLine(out, line);
    if (!listing.problem.empty()) return Fail(err, file, "listing cut short: " + listing.problem);
    return 0;
  }
  if (kind == ArchiveKind::kZip) {
    auto directory = ReadZipDirectory(FileBytes(*input));
    if (std::holds_alternative<NoEndRecord>(directory)) return Fail(err, file, "not a ZIP archive (no end record)");
    entries = std::move(std::get<EntryTable>(directory));
  } else {
    entries = ReadArcDirectory(FileBytes(*input));
  }

  const std::vector<std::string> lines = SortByListingLine(entries);
  PrintLine(out, ListingHeader(kind == ArchiveKind::kZip ? ArchiveFormat::kZip : ArchiveFormat::kArc));
  for (const auto& line : lines) PrintLine(out, line);
  return 0;
}

}  // namespace kivo

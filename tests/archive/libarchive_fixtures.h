// Helpers of the libarchive tests: a corpus made with the real archivers,
// and hand-made tar and cpio archives for the cases no archiver writes
// (names that lead out, links, devices, declared sizes the data lacks).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_fixtures.h"
#include "support/test_support.h"

namespace kivo::testing {

// One member of a hand-made tar: type '0' file, '5' directory, '2' symlink,
// '1' hard link, '3'/'4' devices, '6' FIFO. declared overrides the size field.
struct TarMember {
  TarMember(std::string name_, std::string data_ = {}, char type_ = '0', std::string link_ = {},
            long long declared_ = -1, unsigned mode_ = 0644)
      : name(std::move(name_)), data(std::move(data_)), type(type_), link(std::move(link_)), declared(declared_),
        mode(mode_) {}
  std::string name;
  std::string data;
  char type;
  std::string link;
  long long declared;
  unsigned mode;
};

inline std::string TarHeader(const std::string& name, long long size, char type, const std::string& link,
                             unsigned mode) {
  std::string h(512, '\0');
  auto put = [&](size_t at, std::string_view value) { h.replace(at, value.size(), value); };
  char field[32];
  put(0, name.substr(0, 100));
  std::snprintf(field, sizeof field, "%07o", mode);
  put(100, field);
  put(108, "0000000");
  put(116, "0000000");
  if (size < 077777777777LL) {
    std::snprintf(field, sizeof field, "%011llo", size);
    put(124, field);
  } else {  // base-256 for sizes past 8 GiB
    h[124] = static_cast<char>(0x80);
    for (int i = 0; i < 8; ++i) h[135 - i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  put(136, "14620354300");  // 2024-05-17
  h[156] = type;
  put(157, link.substr(0, 100));
  put(257, std::string_view("ustar\0" "00", 8));
  put(148, "        ");
  unsigned sum = 0;
  for (char c : h) sum += static_cast<uint8_t>(c);
  std::snprintf(field, sizeof field, "%06o", sum);
  put(148, std::string(field) + std::string(1, '\0') + " ");
  return h;
}

// A ustar archive of the members (names past 100 bytes get a GNU long-name
// entry first), ended by two zero blocks.
inline std::string HandTar(const std::vector<TarMember>& members) {
  std::string out;
  for (const auto& m : members) {
    if (m.name.size() > 100) {
      out += TarHeader("././@LongLink", static_cast<long long>(m.name.size() + 1), 'L', "", 0644);
      out += m.name + '\0';
      out.resize((out.size() + 511) / 512 * 512, '\0');
    }
    out += TarHeader(m.name, m.declared >= 0 ? m.declared : static_cast<long long>(m.data.size()), m.type, m.link,
                     m.mode);
    out += m.data;
    out.resize((out.size() + 511) / 512 * 512, '\0');
  }
  return out + std::string(1024, '\0');
}

// A cpio archive in the "new ASCII" (newc) format. type: the file-type bits
// of the mode (0100000 file, 040000 directory, 0120000 symlink, 020000 char
// device, 010000 FIFO); a symlink's target is its data.
struct CpioMember {
  CpioMember(std::string name_, std::string data_ = {}, unsigned type_ = 0100000)
      : name(std::move(name_)), data(std::move(data_)), type(type_) {}
  std::string name;
  std::string data;
  unsigned type;
};

inline std::string HandCpio(std::vector<CpioMember> members) {
  members.push_back({"TRAILER!!!", "", 0});
  std::string out;
  unsigned inode = 1;
  for (const auto& m : members) {
    char header[111];
    std::snprintf(header, sizeof header, "070701%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X", inode++,
                  m.type | 0644, 0u, 0u, 1u, 1715949000u, static_cast<unsigned>(m.data.size()), 0u, 0u, 0u, 0u,
                  static_cast<unsigned>(m.name.size() + 1), 0u);
    out += header;
    out += m.name + '\0';
    out.resize((out.size() + 3) / 4 * 4, '\0');
    out += m.data;
    out.resize((out.size() + 3) / 4 * 4, '\0');
  }
  return out;
}

// The bytes through a compressor reading standard input ({"gzip", "-c"}).
inline std::string Packed(const std::vector<std::string>& compressor, const std::string& bytes, const TempDir& dir) {
  const auto input = dir.WriteFile("packer-input", bytes);
  const ToolRun run = RunTool(compressor, dir.path(), input);
  std::filesystem::remove(input);
  EXPECT_TRUE(run.ok()) << run.problem;
  return run.out;
}

// n bytes that no compressor shrinks much, the same for the same seed.
inline std::string Noise(size_t n, uint32_t seed = 1) {
  std::string bytes(n, '\0');
  for (auto& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Every regular file below root, by its path relative to root, with its bytes.
inline std::map<std::string, std::string> FilesBelow(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.is_regular_file() && !e.is_symlink()) files[e.path().lexically_relative(root).string()] = ReadHostFile(e.path());
  }
  return files;
}

// Everything below root as text, each entry's path, kind and bytes (a link's
// target): two snapshots are equal when nothing below root changed.
inline std::string TreeText(const std::filesystem::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    const std::string rel = e.path().lexically_relative(root).string();
    if (e.is_symlink()) entries[rel] = "link " + std::filesystem::read_symlink(e.path()).string();
    else if (e.is_directory()) entries[rel] = "dir";
    else entries[rel] = "file " + ReadHostFile(e.path());
  }
  std::string text;
  for (const auto& [path, what] : entries) text += path + ": " + what + "\n";
  return text;
}

// The files every corpus archive holds, by path: text, binary, empty, nested,
// and a name in UTF-8 (left out of LHA, whose packer here mangles it).
inline std::map<std::string, std::string> CorpusFiles() {
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919 + i / 13) & 0xFF);
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + " of the corpus\n";
  return {{"readme.txt", "kivo lists this archive.\n"},
          {"empty.dat", ""},
          {"src/lib/deep/data.bin", binary},
          {"src/notes.txt", text},
          {"\xC3\xBC" "ber.txt", "umlaut\n"}};
}

// One archive of the corpus: its file, what made it, and the method its
// members show in the listing (LHA: each member's own, "-lh5-" or "-lh0-").
struct CorpusArchive {
  std::string label;
  std::filesystem::path file;
  std::string method;
  bool utf8_name = true;  // holds the UTF-8 name
};

// A kept fixture of tests/archive/data (the RAR archives: Debian has no RAR
// packer; tests/archive/data/make_rar.py wrote them).
inline std::filesystem::path RarFixture(const char* name) {
  return std::filesystem::path(KIVO_TESTS_DIR) / "archive" / "data" / name;
}

// Writes CorpusFiles() below dir/in and makes every corpus archive from it
// with the real tools into dir; the RAR archives are the kept fixtures.
inline std::vector<CorpusArchive> MakeCorpus(const TempDir& dir) {
  const auto files = CorpusFiles();
  for (const auto& [path, bytes] : files) dir.WriteFile("in/" + path, bytes);
  const auto in = dir.path() / "in";
  const auto out = [&](const char* name) { return (dir.path() / name).string(); };
  std::vector<std::string> names;
  for (const auto& [path, bytes] : files) names.push_back(path);
  std::vector<std::string> ascii_names;
  for (const auto& n : names)
    if (n[0] != '\xC3') ascii_names.push_back(n);
  const auto with = [](std::vector<std::string> argv, const std::vector<std::string>& more) {
    argv.insert(argv.end(), more.begin(), more.end());
    return argv;
  };
  std::vector<CorpusArchive> corpus = {
      {"tar", out("plain.tar"), "Stored"},      {"tar.gz", out("t.tar.gz"), "gzip"},
      {"tar.bz2", out("t.tar.bz2"), "bzip2"},   {"tar.xz", out("t.tar.xz"), "xz"},
      {"tar.zst", out("t.tar.zst"), "zstd"},    {"tar.lzma", out("t.tar.lzma"), "lzma"},
      {"tar.Z", out("t.tar.Z"), "compress"},    {"7z", out("t.7z"), "7-Zip"},
      {"lzh", out("t.lzh"), "", false},    {"iso", out("t.iso"), "Stored"},
      {"cpio", out("t.cpio"), "Stored"},
  };
  const std::vector<std::vector<std::string>> commands = {
      with({"tar", "-cf", out("plain.tar")}, names),   with({"tar", "-czf", out("t.tar.gz")}, names),
      with({"tar", "-cjf", out("t.tar.bz2")}, names),  with({"tar", "-cJf", out("t.tar.xz")}, names),
      with({"tar", "--zstd", "-cf", out("t.tar.zst")}, names),
      with({"tar", "-cZf", out("t.tar.Z")}, names),    with({"7z", "a", "-bd", "-y", out("t.7z")}, names),
      with({"lha", "a", out("t.lzh")}, ascii_names),
      {"genisoimage", "-quiet", "-R", "-J", "-o", out("t.iso"), "."},
  };
  for (const auto& argv : commands) {
    const ToolRun run = RunTool(argv, in);
    EXPECT_TRUE(run.ok()) << argv[0] << ": " << run.problem;
  }
  // GNU tar's --lzma writes xz here: the .lzma format comes from xz itself.
  const ToolRun lzma = RunTool({"xz", "--format=lzma", "-c", out("plain.tar")}, in);
  EXPECT_TRUE(lzma.ok()) << lzma.problem;
  dir.WriteFile("t.tar.lzma", lzma.out);
  // cpio reads its names from standard input.
  std::string list;
  for (const auto& n : names) list += n + "\n";
  const auto names_file = dir.WriteFile("cpio-names", list);
  const ToolRun cpio = RunTool({"cpio", "--quiet", "-o", "-H", "newc"}, in, names_file);
  EXPECT_TRUE(cpio.ok()) << cpio.problem;
  dir.WriteFile("t.cpio", cpio.out);
  corpus.push_back({"rar", RarFixture("stored.rar"), "RAR"});
  corpus.push_back({"rar5", RarFixture("stored.rar5"), "RAR5"});
  return corpus;
}

// The members of the kept RAR fixtures (tests/archive/data/make_rar.py).
inline std::map<std::string, std::string> RarFiles() {
  std::string notes;
  for (int i = 0; i < 3; ++i) notes += "stored, not packed\n";
  return {{"README.TXT", "kivo reads RAR archives.\n"}, {"DOCS/NOTES.TXT", notes}};
}

}  // namespace kivo::testing

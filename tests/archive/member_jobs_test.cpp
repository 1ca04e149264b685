#include "archive/member_jobs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo {
namespace {

// Unix modes in octal: the file type in the bits above 07777, the permissions below them.
constexpr uint32_t kFileMode = 0100644, kDirMode = 0040755, kLinkMode = 0120777, kFifoMode = 0010644,
                   kCharMode = 0020644;

// The tables below use host 3 for Unix, 0 for MS-DOS and 11 for NTFS. The MS-DOS and NTFS rows
// pass mode 0, so no Unix file type is there to help and a directory shows only by the slash or
// backslash ending its name.
ArchiveEntry Zip(std::string name, uint8_t host = 3, uint32_t mode = kFileMode, bool utf8 = false,
                 std::string unicode_path = {}) {
  ArchiveEntry e;
  e.format = ArchiveFormat::kZip;
  e.stored_name = std::move(name);
  e.host_system = host;
  // The Unix mode goes in the upper 16 bits: 0100644 is 0x81A4, giving 0x81A40000.
  e.external_attributes = mode << 16;
  // A Unicode Path is UTF-8, so it sets the flag even when utf8 is false. This must come before
  // the next line, which moves unicode_path away.
  e.utf8_name = utf8 || !unicode_path.empty();
  e.unicode_path = std::move(unicode_path);
  return e;
}

// Only the name is given; every other field keeps the default of ArchiveEntry.
ArchiveEntry Arc(std::string name) {
  ArchiveEntry e;
  e.format = ArchiveFormat::kArc;
  e.stored_name = std::move(name);
  return e;
}

// A member read through libarchive: its Unix file type as the reader keeps it.
ArchiveEntry Tar(std::string name, uint32_t mode = kFileMode, bool utf8 = false) {
  ArchiveEntry e;
  e.format = ArchiveFormat::kLibarchive;
  e.stored_name = std::move(name);
  // The type sits in the same upper 16 bits as in Zip, so the same mode constants serve both.
  e.external_attributes = mode << 16;
  e.utf8_name = utf8;
  return e;
}

// The program is the same for every format, since the tests only compare the command's text. The
// stored name is in it, so jobs of differently named members carry different commands. JobsFor
// takes this function itself and JobFor its result.
Command Line(const ArchiveEntry& e) { return Command{Program::kZipExtract, {"C:\\X.ZIP ", e.stored_name}, Redirect::kNulTmp}; }

TEST(MemberJobs, TellsWhatAMemberIsAndWhereItLands) {
  struct Case {
    const char* label;
    ArchiveEntry entry;
    // Each row fills exactly one of these two.
    std::string landing, refused;
    // The two flags are independent: the NTFS row sets only the first, the MS-DOS row with a
    // Unicode Path only the second. They are expected on refused members too, as in the row
    // climbing by backslashes.
    bool dos_code_page, from_msdos;
    std::string name;  // the extractor's name for it; "" for the stored name
  } cases[] = {
      {"a plain file", Zip("a.txt"), "a.txt", "", false, false, ""},
      {"blanks kept", Zip(" lead.txt "), " lead.txt ", "", false, false, ""},
      {"Unix UTF-8", Zip("\xC3\xBC" "ber.txt", 3, kFileMode, true), "\xC3\xBC" "ber.txt", "", false, false, ""},
      {"Unix bytes of no character set", Zip("\xFC" "ber.txt"), "\xFC" "ber.txt", "", false, false, ""},
      {"MS-DOS code page 437 becomes UTF-8", Zip("d\x81r.txt", 0, 0), "d\xC3\xBCr.txt", "", true, true, ""},
      {"an MS-DOS backslash parts the name", Zip("DIR\\A.TXT", 0, 0), "DIR/A.TXT", "", true, true, ""},
      {"NTFS", Zip("n\x81.txt", 11, 0), "n\xC3\xBC.txt", "", true, false, ""},
      {"a Unicode Path names it", Zip("plain.txt", 0, 0, false, "\xC3\xBCp.txt"), "\xC3\xBCp.txt", "", false, true,
       "\xC3\xBCp.txt"},
      {"a directory by its name", Zip("sub/", 3, 0), "sub/", "", false, false, ""},
      {"an MS-DOS directory", Zip("SUB\\", 0, 0), "SUB/", "", true, true, ""},
      {"a directory by its mode", Zip("sub", 3, kDirMode), "sub/", "", false, false, ""},
      {"a link", Zip("lnk", 3, kLinkMode), "", "it is a link", false, false, ""},
      {"a FIFO", Zip("fifo", 3, kFifoMode), "", "it is not a regular file", false, false, ""},
      {"a device", Zip("dev", 3, kCharMode), "", "it is not a regular file", false, false, ""},
      {"control bytes", Zip("lnk\x01/keep.txt"), "", "its name holds control characters", false, false, ""},
      {"a drive", Zip("C:x.txt"), "", "its name names a drive", false, false, ""},
      {"absolute", Zip("/etc/passwd"), "", "its name leaves the directory", false, false, ""},
      {"climbing", Zip("a/../../x"), "", "its name leaves the directory", false, false, ""},
      {"climbing by backslashes", Zip("..\\x", 0, 0), "", "its name leaves the directory", true, true, ""},
      {"a part too long", Zip(std::string(300, 'x')), "", "its name is too long for the host", false, false, ""},
      {"ARC: code page 437, arc converts nothing", Arc("D\x81R.TXT"), "D\xC3\xBCR.TXT", "", false, false, ""},
      {"tar: a plain path", Tar("pkg/src/a.c"), "pkg/src/a.c", "", false, false, ""},
      {"tar: the parts of \".\" and empty ones go", Tar("./pkg//src/./a.c"), "pkg/src/a.c", "", false, false, ""},
      {"tar: UTF-8 kept as it is", Tar("\xC3\xBC" "ber.txt", kFileMode, true), "\xC3\xBC" "ber.txt", "", false,
       false, ""},
      {"tar: a backslash parts the name", Tar("dir\\a.txt"), "dir/a.txt", "", false, false, ""},
      {"tar: a symbolic or hard link", Tar("lnk", kLinkMode), "", "it is a link", false, false, ""},
      {"tar: a FIFO", Tar("fifo", kFifoMode), "", "it is not a regular file", false, false, ""},
      {"tar: a device", Tar("dev", kCharMode), "", "it is not a regular file", false, false, ""},
      {"tar: climbing", Tar("./a/../../x"), "", "its name leads out with \"..\"", false, false, ""},
      {"tar: absolute", Tar("/etc/passwd"), "", "its name leaves the directory", false, false, ""},
      {"tar: escape bytes", Tar("\x1b[2J.txt"), "", "its name holds control characters", false, false, ""},
      {"tar: nothing but \".\"", Tar("././"), "", "it has no name", false, false, ""},
      {"tar: a part too long", Tar("d/" + std::string(256, 'x')), "", "its name is too long for the host", false, false,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const MemberJob job = JobFor(c.entry, Line(c.entry));
    EXPECT_EQ(job.landing, c.landing);
    EXPECT_EQ(job.refused, c.refused);
    EXPECT_EQ(job.dos_code_page, c.dos_code_page);
    EXPECT_EQ(job.from_msdos, c.from_msdos);
    // The name keeps its stored bytes even where the landing is converted: "d\x81r.txt" stays as
    // it is while it lands in UTF-8. Only the Unicode Path row expects another name.
    EXPECT_EQ(job.name, c.name.empty() ? c.entry.stored_name : c.name);
    // The command must come through unchanged, for refused members as well.
    EXPECT_EQ(job.command.Text(), Line(c.entry).Text());
  }
}

// The extractor selects members by name: a name stored twice, or shared
// with a link, is refused; so is a second member landing where one did.
TEST(MemberJobs, RefusesMembersTheExtractorCannotTellApart) {
  // The fifth and sixth members have different stored names, but the MS-DOS backslash becomes a
  // slash and both land at A/B.TXT; the first keeps the place and the second is refused. Of the
  // two named "lnk", the link is refused for being a link, the regular file for sharing its name.
  const EntryTable all = {Zip("twice.txt"), Zip("twice.txt"), Zip("lnk", 3, kLinkMode), Zip("lnk", 3, kFileMode),
                          Zip("A\\B.TXT", 0, 0), Zip("A/B.TXT", 0, 0), Zip("solo.txt")};
  const std::vector<ArchiveEntry> owned(all.begin(), all.end());
  std::vector<const ArchiveEntry*> members;
  // The pointers are taken once owned is complete, because a vector that grows may move its
  // elements.
  for (const auto& e : owned) members.push_back(&e);
  const std::vector<MemberJob> jobs = JobsFor(members, all, Line);
  std::vector<std::string> refused;
  for (const auto& j : jobs) refused.push_back(j.refused);
  EXPECT_EQ(refused, (std::vector<std::string>{"the archive holds another member of the same name",
                                               "the archive holds another member of the same name", "it is a link",
                                               "the archive holds a link of the same name", "",
                                               "another member lands under the same name", ""}));
  // A job has a landing exactly when it is not refused.
  for (const auto& j : jobs) EXPECT_EQ(j.landing.empty(), !j.refused.empty()) << j.name;

  // Asked for alone, a member is judged against the whole archive all the same.
  const std::vector<MemberJob> one = JobsFor({&owned[0]}, all, Line);
  EXPECT_EQ(one[0].refused, "the archive holds another member of the same name");
}

// For viewing, the copy is looked at wherever it stands in its private
// directory: only where the name leads matters.
TEST(MemberJobs, AViewedMemberHasOnlyToStayInItsDirectory) {
  // Two rules differ from JobFor: control bytes pass here, while a directory, which JobFor lets
  // land as "sub/", is refused.
  struct Case {
    ArchiveEntry entry;
    std::string refused;
  } cases[] = {
      {Zip("big\x01.bin"), ""},
      {Zip("d\x81r.txt", 0, 0), ""},
      {Zip("sub/a.txt"), ""},
      {Zip("../x"), "its name leaves the directory"},
      {Zip("/abs"), "its name leaves the directory"},
      {Zip("sub/"), "it is a directory"},
      {Zip("lnk", 3, kLinkMode), "it is a link"},
      {Zip("fifo", 3, kFifoMode), "it is not a regular file"},
  };
  for (const auto& c : cases) EXPECT_EQ(ViewJobFor(c.entry, Line(c.entry)).refused, c.refused) << c.entry.stored_name;
}

// kivo writes the copy of a libarchive member itself: under its own name
// alone, no control character in it, never at a name that leads out.
TEST(MemberJobs, AViewedTarballMemberIsCopiedUnderItsOwnName) {
  // The whole path is judged before its last part is taken, so "../x" is refused although that
  // part is just "x". ESC and BEL each become one underscore. A part of 300 bytes is cut to 255,
  // where JobFor refuses one that is too long.
  struct Case {
    ArchiveEntry entry;
    std::string landing, refused;
  } cases[] = {
      {Tar("linux-6.1/drivers/net/e1000.c"), "e1000.c", ""},
      {Tar("./README"), "README", ""},
      {Tar("dir/\x1b]2;owned\a.txt"), "_]2;owned_.txt", ""},
      {Tar("d/" + std::string(300, 'y')), std::string(255, 'y'), ""},
      {Tar("../x"), "", "its name leads out with \"..\""},
      {Tar("lnk", kLinkMode), "", "it is a link"},
      {Tar("dev", kCharMode), "", "it is not a regular file"},
  };
  for (const auto& c : cases) {
    const MemberJob job = ViewJobFor(c.entry, Line(c.entry));
    EXPECT_EQ(job.landing, c.landing) << c.entry.stored_name;
    EXPECT_EQ(job.refused, c.refused) << c.entry.stored_name;
    // The name stays the full stored path even though the copy lands under the last part alone.
    EXPECT_EQ(job.name, c.entry.stored_name);
  }
}

}  // namespace
}  // namespace kivo

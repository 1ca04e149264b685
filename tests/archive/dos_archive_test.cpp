#include "archive/dos_archive.h"

#include <gtest/gtest.h>

#include "archive_fixtures.h"
#include "support/test_support.h"

namespace kivo {
namespace {

using testing::ArcMember;
using testing::HandZip;
using testing::Member;

TEST(DosArchive, ReadsByDosPathWithTrailingBlanks) {
  testing::TempDir dir;
  dir.WriteFile("mail/packet.qwk", HandZip({Member("MESSAGES.DAT", 8, 10, 40), Member("CONTROL.DAT")}));
  dir.WriteFile("mail/old.arc", ArcMember(2, "A.TXT", 1, 1, "a") + testing::kArcEnd);
  const DosFileSystem fs({{'C', dir.path()}}, 'C');

  const ZipDirectory zip = ReadZipDirectory("C:\\MAIL\\PACKET.QWK      ", fs);
  ASSERT_TRUE(std::holds_alternative<EntryTable>(zip));
  ASSERT_EQ(std::get<EntryTable>(zip).size(), 2u);
  EXPECT_EQ(std::get<EntryTable>(zip)[0].stored_name, "MESSAGES.DAT");
  const EntryTable arc = ReadArcDirectory("C:\\MAIL\\OLD.ARC ", fs);
  ASSERT_EQ(arc.size(), 1u);
  EXPECT_EQ(arc[0].stored_name, "A.TXT");

  EXPECT_TRUE(std::holds_alternative<NoEndRecord>(ReadZipDirectory("C:\\MAIL\\NONE.ZIP ", fs)));
  EXPECT_TRUE(ReadArcDirectory("C:\\MAIL\\NONE.ARC ", fs).empty());
}

}  // namespace
}  // namespace kivo

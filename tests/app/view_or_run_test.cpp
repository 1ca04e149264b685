// ENTER in the Files window: the archive viewers, programs and the text
// viewer, with the host's programs recorded by the fake process runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/archive_fixtures.h"
#include "archive/libarchive_fixtures.h"
#include "support/kivo_harness.h"
#include "tree/tree_file.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::HandZip;
using testing::KivoHarness;
using testing::Member;

// A drive C: with C:\ and C:\DATA\; the Files window gets the keys on DATA.
void StartInData(KivoHarness& h, const std::string& tail = "") {
  h.drive_dir('C').WriteFile("kivotree.lst", TreeFileLine("C:\\") + TreeFileLine("C:\\DATA\\"));
  h.Start(tail);
  h.Press(scan::kDown);
  h.Type("\t");
}

fs::path Canonical(const fs::path& p) { return fs::canonical(p); }

// Stands in for an extractor: writes the file the last argument names into
// its working directory.
ProcessResult WriteLastArgument(const ProcessSpec& spec) {
  std::ofstream(spec.cwd / spec.argv.back()) << "extracted";
  ProcessResult result;
  result.started = true;
  return result;
}

TEST(ViewOrRun, OtherFilesGoToThePagerFromTheirOwnDirectory) {
  KivoHarness h;
  h.drive_dir('C').WriteFile("DATA/READ.ME", "text");
  StartInData(h);
  const std::string before = h.Dump({1, 1, 24, 80});
  h.Type("\r");
  ASSERT_EQ(h.processes.calls.size(), 1u);
  const ProcessSpec& pager = h.processes.calls[0];
  EXPECT_EQ(pager.argv, (std::vector<std::string>{"less", (h.drive('C') / "DATA" / "READ.ME").string()}));
  EXPECT_TRUE(pager.terminal);
  EXPECT_EQ(Canonical(pager.cwd), Canonical(h.drive('C') / "DATA"));  // the file's directory became current
  EXPECT_EQ(h.kivo().host().fs.CurrentDir('C'), "\\DATA");
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), before);
}

TEST(ViewOrRun, ProgramsRunWithAPromptUnderTheirOutput) {
  KivoHarness h;
  const fs::path prog = h.drive_dir('C').WriteFile("DATA/PROG.COM", "#!/bin/sh\necho hi\n");
  fs::permissions(prog, fs::perms::owner_exec, fs::perm_options::add);
  h.drive_dir('C').WriteFile("DATA/TEXT.EXE", "not a program here");
  StartInData(h);
  const std::string before = h.Dump({1, 1, 24, 80});
  h.Type("\r");  // PROG.COM is entry 1
  ASSERT_EQ(h.processes.calls.size(), 1u);
  EXPECT_EQ(h.processes.calls[0].argv, std::vector<std::string>{prog.string()});
  EXPECT_EQ(h.processes.calls[0].pause_prompt, "Press any key to continue ");
  EXPECT_EQ(h.console.prompts(), std::vector<std::string>{"Press any key to continue "});
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), before);

  // A file the host cannot run: nothing starts; the reason and the prompt
  // stand on kivo's own cleared screen until a key comes.
  h.Press(scan::kDown);
  h.keys.PushText("\r");
  h.keys.PushText("x");
  h.Run();
  EXPECT_EQ(h.processes.calls.size(), 1u);
  EXPECT_EQ(h.Dump({1, 1, 24, 80}).substr(0, 80 * 15), before.substr(0, 80 * 15));
}

// A pager that could not start, or that failed, is told in a box with the
// file's name and the reason; a key puts the main screen back.
TEST(ViewOrRun, APagerThatCouldNotStartOrFailedIsTold) {
  struct Case {
    ProcessResult run;
    std::string reason;
  };
  for (const Case& c : {Case{{false, 0, "cannot find the program mypager"}, "cannot find the program mypager"},
                        Case{{true, 2, ""}, "less ended with status 2"}}) {
    SCOPED_TRACE(c.reason);
    KivoHarness h;
    h.drive_dir('C').WriteFile("DATA/READ.ME", "text");
    StartInData(h);
    const std::string before = h.Dump({1, 1, 24, 80});
    h.processes.program = [&](const ProcessSpec&) { return c.run; };
    std::string box;
    h.keys.PushText("\r");
    h.keys.Then([&] {
      box = h.Dump({9, 13, 13, 70});
      h.keys.PushText(" ");
    });
    h.Run();
    EXPECT_NE(box.find("[Cannot view:]"), std::string::npos) << box;
    EXPECT_NE(box.find("READ.ME"), std::string::npos) << box;
    EXPECT_NE(box.find(c.reason), std::string::npos) << box;
    EXPECT_EQ(h.Dump({1, 1, 24, 80}), before);
  }
}

// Programs start on a cleared screen with the cursor at the top left.
TEST(ViewOrRun, ProgramsStartOnAClearedScreen) {
  KivoHarness h;
  const fs::path prog = h.drive_dir('C').WriteFile("DATA/PROG.COM", "#!/bin/sh\necho hi\n");
  fs::permissions(prog, fs::perms::owner_exec, fs::perm_options::add);
  StartInData(h);
  h.Type("\r");
  ASSERT_EQ(h.processes.calls.size(), 1u);
  EXPECT_TRUE(h.processes.calls[0].clear_screen);
  EXPECT_EQ(h.console.clears(), 1);
}

TEST(ViewOrRun, ZipOpensTheListingWindowAndExtractionRefreshesTheList) {
  KivoHarness h;
  h.drive_dir('C').WriteFile("DATA/BOOKS.ZIP", HandZip({Member("A.TXT", 0, 5, 5), Member("B.TXT", 0, 7, 7)}));
  StartInData(h);
  const std::string before = h.Dump({1, 1, 24, 80});
  // The window drops what was typed before it opened: its keys are typed after.
  h.keys.PushText("\r");
  h.keys.PushAnswerText("\x1b");
  h.Run();
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), before);
  EXPECT_TRUE(h.processes.calls.empty());

  // E extracts the current member into the archive's own directory (by a
  // private directory there); the list is read again.
  h.processes.program = WriteLastArgument;
  h.files().list.ToggleTag(1);
  h.keys.PushText("\r");
  h.keys.PushAnswerText("e");
  h.keys.Then([&] { h.keys.PushText("\x1b"); });  // typed once the listing shows again
  h.Run();
  ASSERT_EQ(h.processes.calls.size(), 1u);
  const ProcessSpec& unzip = h.processes.calls[0];
  EXPECT_EQ(unzip.argv.front(), "unzip");
  EXPECT_EQ(unzip.argv.back(), "A.TXT");
  EXPECT_EQ(Canonical(unzip.cwd.parent_path()), Canonical(h.drive('C') / "DATA"));
  EXPECT_EQ(testing::ReadHostFile(h.drive('C') / "DATA" / "A.TXT"), "extracted");
  EXPECT_FALSE(h.files().list.Tagged(1));  // read again: no tag survives
}

TEST(ViewOrRun, WithTheOutputPathLockedElsewhereTheListStaysAndProgramsStartAtHome) {
  KivoHarness h;
  h.drive_dir('C').MakeDir("OUT");
  const fs::path prog = h.drive_dir('C').WriteFile("DATA/X.EXE", "#!/bin/sh\n");
  fs::permissions(prog, fs::perms::owner_exec, fs::perm_options::add);
  h.drive_dir('C').WriteFile("DATA/Y.ZIP", HandZip({Member("A.TXT", 0, 5, 5)}));
  h.drive_dir('C').WriteFile("kivotree.lst", TreeFileLine("C:\\") + TreeFileLine("C:\\DATA\\") + TreeFileLine("C:\\OUT\\"));
  h.Start();
  h.Press(scan::kDown);
  h.Press(scan::kDown);
  h.Type("\r");  // lock C:\OUT\ ...
  h.Press(scan::kUp);
  h.Type("\t");  // ... and work in C:\DATA\ (X.EXE, Y.ZIP)
  h.Type("\r");
  ASSERT_EQ(h.processes.calls.size(), 1u);
  EXPECT_EQ(h.processes.calls[0].argv, std::vector<std::string>{prog.string()});
  EXPECT_EQ(Canonical(h.processes.calls[0].cwd), Canonical(h.drive('C') / "DATA"));
  EXPECT_EQ(h.kivo().host().fs.CurrentDir('C'), "\\OUT");  // the output path is current again

  h.processes.program = WriteLastArgument;
  h.files().list.ToggleTag(1);
  h.Press(scan::kDown);
  h.keys.PushText("\r");
  h.keys.PushAnswerText("e");
  h.keys.Then([&] { h.keys.PushText("\x1b"); });  // typed once the listing shows again
  h.Run();
  ASSERT_EQ(h.processes.calls.size(), 2u);
  EXPECT_EQ(Canonical(h.processes.calls[1].cwd.parent_path()), Canonical(h.drive('C') / "OUT"));  // into the output path
  EXPECT_TRUE(fs::exists(h.drive('C') / "OUT" / "A.TXT"));
  EXPECT_TRUE(h.files().list.Tagged(1));  // the Files window was not read again
}

TEST(ViewOrRun, ThePlaceholderDoesNothing) {
  KivoHarness h;
  h.drive_dir('C').MakeDir("DATA");
  StartInData(h);
  const std::string before = h.Dump({1, 1, 24, 80});
  h.Type("\r");
  EXPECT_TRUE(h.processes.calls.empty());
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), before);
}

TEST(ViewOrRun, TarballsAndTheirKinOpenTheWindowWhenTheContentIsAnArchive) {
  KivoHarness h;
  testing::TempDir src;
  src.WriteFile("pkg-1.0/src/parser/grammar.y", std::string(300, 'g'));
  src.WriteFile("pkg-1.0/README", "read me\n");
  // pkg-1.0.tar.gz shows as an alias ending in .GZ.
  h.drive_dir('C').MakeDir("DATA");
  const auto tar = testing::RunTool({"tar", "-czf", (h.drive('C') / "DATA" / "pkg-1.0.tar.gz").string(), "pkg-1.0"},
                                    src.path());
  ASSERT_TRUE(tar.ok()) << tar.problem;
  h.drive_dir('C').WriteFile("DATA/NOTES.GZ", testing::Packed({"gzip", "-c"}, "plain words\n", src));
  StartInData(h);
  ASSERT_EQ(h.files().list.Name(1).substr(0, 5), "NOTES");
  ASSERT_EQ(h.files().list.Name(2).substr(h.files().list.Name(2).find('.')), ".GZ");
  const std::string before = h.Dump({1, 1, 24, 80});

  // A .GZ that holds no archive goes to the pager as any file does.
  h.Type("\r");
  ASSERT_EQ(h.processes.calls.size(), 1u);
  EXPECT_EQ(h.processes.calls[0].argv.front(), "less");
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), before);

  // The tarball's window: the ZIP window's frame and keys, the members' own names.
  h.Press(scan::kDown);
  std::vector<std::string> rows;
  h.keys.PushText("\r");
  h.keys.Then([&] {
    for (int row = 7; row <= 20; ++row) rows.push_back(h.Text(row, 7, 69));
    h.keys.PushText("e");  // kivo unpacks README itself: no program runs
  });
  h.keys.Then([&] { h.keys.PushText("\x1b"); });
  h.Run();
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[0], " --Filename--   Reg_Size      Method       Packed    Saved    Tagged ");
  EXPECT_EQ(rows[2], " README                 8    gzip        in stream     n/a           ");
  EXPECT_EQ(rows[3], " grammar.y            300    gzip        in stream     n/a           ");
  EXPECT_EQ(rows[4], std::string(69, ' '));  // the directories are not listed
  EXPECT_EQ(rows[13], "  <ESC> ENTER>View E>xtract F>loppy T>ag_All U>ntag_All  <SPACE>tag  ");
  EXPECT_EQ(h.processes.calls.size(), 1u);
  EXPECT_EQ(testing::ReadHostFile(h.drive('C') / "DATA" / "pkg-1.0" / "README"), "read me\n");
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), before) << "the directory's files are as before";
}

TEST(ViewOrRun, EachLibarchiveExtensionIsTriedAndACutShortListingIsTold) {
  const std::string tar = testing::HandTar({{"dir/member.txt", "m"}});
  // Host names; the Files window shows their 8.3 names (x.tar.bz2 as an alias ending in .BZ2).
  const char* const names[] = {"a.tar",  "b.tgz",    "c.tar.bz2", "d.tbz2",  "e.txz",    "f.tar.xz",
                               "g.tzst", "h.tar.zst", "i.tar.gz",  "j.7z",    "k.rar",    "l.lzh",
                               "m.lha",  "n.iso",    "o.cpio",    "p.cab",   "q.tar.Z",  "r.taz",
                               "s.tar.lzma", "t.tlz", "u.xar",     "v.tar.old"};
  KivoHarness h;
  for (const char* name : names) h.drive_dir('C').WriteFile(std::string("DATA/") + name, tar);
  StartInData(h);
  const std::string before = h.Dump({1, 1, 24, 80});
  std::vector<std::string> headers;
  for (size_t i = 0; i < std::size(names); ++i) {
    if (i > 0) h.Press(scan::kDown);
    h.keys.PushText("\r");
    h.keys.Then([&] {
      headers.push_back(h.Text(7, 7, 69));
      h.keys.PushText("\x1b");
    });
    h.Run();
  }
  ASSERT_EQ(headers.size(), std::size(names));
  const std::string window_header = " --Filename--   Reg_Size      Method       Packed    Saved    Tagged ";
  for (size_t i = 0; i + 1 < std::size(names); ++i) EXPECT_EQ(headers[i], window_header) << names[i];
  EXPECT_NE(headers.back(), window_header) << ".OLD is no archive extension: the pager shows it";
  ASSERT_EQ(h.processes.calls.size(), 1u);
  EXPECT_EQ(h.processes.calls[0].argv.back(), (h.drive('C') / "DATA" / "v.tar.old").string());
  EXPECT_EQ(h.Dump({1, 1, 24, 80}).substr(0, 80 * 6), before.substr(0, 80 * 6));

  // A listing cut short: the members before the damage under a box that says why.
  KivoHarness cut;
  cut.drive_dir('C').WriteFile("DATA/CUT.TAR",
                               testing::HandTar({{"a.txt", "a"}, {"b.txt", std::string(3000, 'b')}}).substr(0, 2048));
  StartInData(cut);
  std::string box, row_after;
  cut.keys.PushText("\r");
  cut.keys.Then([&] {
    box = cut.Text(9, 13, 58) + cut.Text(10, 13, 58) + cut.Text(11, 13, 58) + cut.Text(12, 13, 58);
    cut.keys.PushText("x");  // any key: the box goes, the window stays
  });
  cut.keys.Then([&] {
    row_after = cut.Text(10, 7, 69);
    cut.keys.PushText("\x1b");
  });
  cut.Run();
  EXPECT_NE(box.find("Listing cut short:"), std::string::npos) << box;
  EXPECT_NE(box.find("the archive ends early"), std::string::npos) << box;
  EXPECT_EQ(row_after.substr(0, 30), " b.txt               3000    S");
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// --members sets what the archive window ENTER opens holds.
TEST(ViewOrRun, TheArchiveWindowHoldsTheMembersCapacity) {
  for (const size_t members : {size_t{2}, size_t{3}}) {
    KivoHarness h;
    h.drive_dir('C').WriteFile("kivotree.lst", TreeFileLine("C:\\") + TreeFileLine("C:\\DATA\\"));
    h.drive_dir('C').WriteFile("DATA/BOOKS.ZIP",
                               HandZip({Member("A.TXT", 0, 5, 5), Member("B.TXT", 0, 7, 7), Member("C.TXT", 0, 7, 7)}));
    Options options;
    options.capacities.members = members;
    h.Start(options);
    h.Press(scan::kDown);
    h.Type("\t");
    std::string top;
    h.keys.PushText("\r");
    h.keys.Then([&] {
      top = h.Text(6, 7, 69);
      h.keys.PushText("\x1b");
    });
    h.Run();
    EXPECT_EQ(top.rfind("[C:\\DATA\\BOOKS.ZIP]", 0), 0u) << top;
    EXPECT_EQ(top.find("[2 of 3 members, --members=all]") != std::string::npos, members == 2) << top;
  }
}

}  // namespace
}  // namespace kivo

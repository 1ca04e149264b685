/*
 * Compares the whole command line that Command::Text builds from a program, its operands and a
 * redirect with the expected string.
 */
#include "pure/command.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// The lines as the command interpreter is handed them, blanks counted.
TEST(Command, TextIsTheLineBlanksIncluded) {
  struct Case {
    Command command;
    const char* text;
  };
  // Padding inside an operand is kept. The plain extract commands add a blank between operands, so
  // "C:\ABCDEFGH.ARC " is followed by two; the ForView commands add none, and the padding alone
  // separates archive and member. The redirects differ as well: " > null " ends in a blank, " >
  // Nul.tmp" does not.
  const Case cases[] = {
      {{Program::kList, {"C:\\DOS\\README.TXT   "}}, "list C:\\DOS\\README.TXT   "},
      {{Program::kRun, {"C:\\TOOLS\\X.EXE      "}}, "C:\\TOOLS\\X.EXE      "},
      {{Program::kZipAdd, {"C:\\OUT\\BACKUP", "C:\\DATA\\README.TXT   "}, Redirect::kNullFile},
       "pkzip -a -ex C:\\OUT\\BACKUP C:\\DATA\\README.TXT    > null "},
      {{Program::kArcAdd, {"C:\\OUT\\B", "C:\\DATA\\A.TXT        "}, Redirect::kNullFile},
       "pkpak /a C:\\OUT\\B C:\\DATA\\A.TXT         > null "},
      {{Program::kZipExtract, {"C:\\X.ZIP        ", "README.TXT"}, Redirect::kNulTmp},
       "PKUNZIP /o C:\\X.ZIP         README.TXT > Nul.tmp"},
      {{Program::kZipExtractForView, {"C:\\X.ZIP        ", "README.TXT"}, Redirect::kNulTmp},
       "pkunzip /o C:\\X.ZIP        README.TXT > Nul.tmp"},
      {{Program::kArcExtract, {"C:\\ABCDEFGH.ARC ", "A.TXT"}, Redirect::kNulTmp},
       "PKUNPAK /R C:\\ABCDEFGH.ARC  A.TXT > Nul.tmp"},
      {{Program::kArcExtractForView, {"C:\\ABCDEFGH.ARC ", "A.TXT"}, Redirect::kNulTmp},
       "pkunpak /r C:\\ABCDEFGH.ARC A.TXT > Nul.tmp"},
      {{Program::kList, {"A.TXT"}, Redirect::kNulTmp}, "list A.TXT > Nul.tmp"},
      {{Program::kDriveChange, {"a:"}}, "a:"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.command.Text(), c.text);
}

}  // namespace
}  // namespace kivo

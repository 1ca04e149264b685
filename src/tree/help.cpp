#include "tree/help.h"

#include "pure/keys.h"

namespace kivo {
namespace {

constexpr int kHelpLeft = 16, kHelpRight = 76, kHelpTextColumn = 17, kMaxHelpLines = 40;

bool BlankOnly(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// True for the end mark: a line whose leading number is negative.
bool IsEndMark(const std::string& line) {
  // The minus must be followed directly by digits that are not all zero: "-1" ends the text, "-0"
  // and a lone "-" do not.
  const size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos || line[i] != '-') return false;
  bool nonzero = false;
  size_t j = i + 1;
  for (; j < line.size() && line[j] >= '0' && line[j] <= '9'; ++j) nonzero = nonzero || line[j] != '0';
  return j > i + 1 && nonzero;
}

void WriteLines(MainScreen& main, const HelpText& help) {
  for (int r = 1; r <= help.help_line_count; ++r)
    main.screen().PrintAt(help.Line(r), r + 3, kHelpTextColumn, main.scheme().dialog_text);
}

void PaintBar(MainScreen& main, const HelpText& help) {
  main.screen().PrintAt(help.Line(help.help_bar_line), help.help_bar_line + 3, kHelpTextColumn, main.scheme().input_field);
}

}  // namespace

// \xC4 is the single horizontal line of code page 437.
const std::array<const char*, 21> kHelpText = {
    "            \xC4\xC4" "DIRECTORY STRUCTURE\xC4\xC4 \xC4\xC4\xC4\xC4\xC4\xC4\xC4" "DIR FILES\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    " Up / Down  Previous/Next Directory Previous/Next File     ",
    " ENTER      Output Path Lock/UnLock View file/Run program  ",
    " PgUp PgDn  Previous/Next Screen    Previous/Next Screen   ",
    " HOME/END   First/Last Drive        Beginning/END of list  ",
    " TAB        Switch to Files Window  Switch to Tree Window  ",
    " DEL        ReScan current Drive    Delete current file    ",
    " F          File Locator            File Locator           ",
    " S          Shell to DOS            Shell to DOS           ",
    " + or -     Next / Previous Drive                          ",
    " Z or A                             Create ZIP/ARC File    ",
    " SPACE                              Tag / Untag files      ",
    "                                                           ",
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    " COMMAND LINE "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    "/25 /43 /50 Override default startup screen mode.          ",
    "/S          Snow Supression  (Uses BIOS instead of Direct) ",
    "/BW         Override Color.  (Mono Monitors on CGA cards)  ",
    "/CO         Use CGA colors.  (If you get blinking display) ",
    "+ABC...XYZ  Drive list to include.  MUST be last parm on   ",
    "            the command line.  Sequence for view (+GDCEF)  ",
    "-1",
};

// The result is a reference, so the empty line is static and outlives the call.
const std::string& HelpText::Line(int i) const {
  static const std::string kNone;  // also line help_line_count, the empty line after the last
  if (i < 1 || i > static_cast<int>(help_lines.size())) return kNone;
  return help_lines[static_cast<size_t>(i - 1)];
}

void LoadHelpText(HelpText& help, int screen_rows) {
  help.help_lines.clear();
  help.help_line_count = 1;
  help.help_bar_line = 1;
  int counted = 0;
  for (const char* text : kHelpText) {
    const std::string line = text;
    if (IsEndMark(line)) break;
    // Without the end mark the text has 20 lines; dropping the blank one leaves 19, which is just
    // what 25 rows allow (25 - 6).
    if (screen_rows < 26 && BlankOnly(line)) continue;
    ++counted;
    // counted already includes this line, so it is compared before the line is stored.
    if (counted > ScreenLayout{screen_rows}.help_lines_max() || counted > kMaxHelpLines) break;
    help.help_lines.push_back(line);
    ++help.help_line_count;
  }
}

void ShowHelp(MainScreen& main, HelpText& help, bool already_shown) {
  help.help_bar_line = 1;
  // A box already up is taken off by restoring; saving again would store the box itself as the
  // main screen.
  if (already_shown) {
    main.RestoreMainScreen();
  } else {
    main.SaveMainScreen();
  }
  main.DrawHelpBox(kHelpLeft, kHelpRight, help.help_line_count);
  WriteLines(main, help);
  main.screen().PrintAt(help.Line(2), 5, kHelpTextColumn, main.scheme().input_field);
}

void MoveHelpBar(MainScreen& main, HelpText& help, uint8_t scan_code) {
  const bool up = scan_code == scan::kUp;
  if (!up && scan_code != scan::kDown) return;
  const int last = help.help_line_count - 1;
  int& bar = help.help_bar_line;
  if (up) {
    if (--bar < 2) bar = last;
  } else {
    // Stepping from 1 gives 2, where the bar already stands, so the first Down goes on to 3.
    if (++bar == 2) bar = 3;
    if (bar > last) bar = 2;
  }
  // Repainting all lines in the plain colour removes the old bar before the new one is painted.
  WriteLines(main, help);
  // Carry the bar over the blank line and the separator (a line that begins with a line-drawing character).
  if (BlankOnly(help.Line(bar))) bar += up ? -1 : 2;
  // The cast matters where char is signed: \xC4 would be negative there and fail the test.
  if (!help.Line(bar).empty() && static_cast<unsigned char>(help.Line(bar)[0]) > 123) {
    // With more than 25 rows the blank line is 13 and the separator 14: Up from 15 meets 14 and
    // goes 2 further to 12. With 25 rows the separator is 13 and one step clears it.
    const int skip = main.rows() > 25 ? 2 : 1;
    bar += up ? -skip : skip;
  }
  if (bar == 1) bar = 2;
  PaintBar(main, help);
}

}  // namespace kivo

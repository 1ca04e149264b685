/*
 * Fits a constant help text to the screen height and shows it over the main screen with a movable
 * bar. Load must run before Show, since it fills the lines that Show, Line and Selectable work
 * from. Show paints the rows itself, while bar movement goes through the scrolling list, which
 * reaches back into this class as its ListRows. Both share one bar, which Load and Show reset to
 * the first key line.
 */
#include "app/help_box.h"

#include "pure/keys.h"

namespace kivo {
namespace {

constexpr int kMaxHelpLines = 40;
constexpr int kFirstKeyLine = 2;  // line 1 is the heading

bool BlankOnly(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// True for the end mark: a line whose leading number is negative.
bool IsEndMark(const std::string& line) {
  // "-1" gives true; "-0", a lone "-" and "- 1" give false, because digits must follow the sign
  // directly and one of them must not be zero.
  const size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos || line[i] != '-') return false;
  bool nonzero = false;
  size_t j = i + 1;
  for (; j < line.size() && line[j] >= '0' && line[j] <= '9'; ++j) nonzero = nonzero || line[j] != '0';
  return j > i + 1 && nonzero;
}

// The lines of the box are rows 4 onwards, all of them shown: the box never scrolls.
Rect LinesArea(const MainScreen& main) {
  return {4, ScreenLayout::kHelpTextColumn, 3 + main.layout().help_lines_max(), ScreenLayout::kHelpRight};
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

// The list gets this object and bar_ by name, so main_ and bar_ must stay declared before list_.
HelpBox::HelpBox(MainScreen& main)
    : main_(main),
      list_(main.screen(), LinesArea(main), *this, bar_,
            ListRules{.pages = ListRules::Pages::kSteps,
                      .page_steps = 0,
                      .redraw_bar_at_end = false,
                      .wraps = true,
                      .park_after_scroll = std::nullopt}) {}

// Out-of-range numbers yield a static empty string, so the returned reference stays valid. A
// reference to a real line lasts only until the next Load.
const std::string& HelpBox::Line(int i) const {
  static const std::string kNone;
  if (i < 1 || i > Count()) return kNone;
  return lines_[static_cast<size_t>(i - 1)];
}

void HelpBox::Load() {
  const int rows = main_.rows();
  lines_.clear();
  int counted = 0;
  for (const char* text : kHelpText) {
    const std::string line = text;
    if (IsEndMark(line)) break;
    // The text has 20 lines before the end mark; dropping the blank one leaves 19, which is just
    // what 25 rows allow (25 - 6).
    if (rows < 26 && BlankOnly(line)) continue;
    ++counted;
    if (counted > main_.layout().help_lines_max() || counted > kMaxHelpLines) break;
    lines_.push_back(line);
  }
  bar_ = {kFirstKeyLine, kFirstKeyLine - 1};
}

bool HelpBox::Selectable(int line) const {
  // The bar passes over the blank line and the separator (a line that begins
  // with a line-drawing character).
  const std::string& text = Line(line);
  // The heading starts with a blank, so only the line number keeps the bar off it. The blank test
  // must come before text[0], as it also rejects the empty string of an out-of-range line. Without
  // the unsigned cast, \xC4 could be negative and pass as selectable.
  return line >= kFirstKeyLine && !BlankOnly(text) && static_cast<unsigned char>(text[0]) <= 123;
}

void HelpBox::DrawRow(int line, int screen_row, bool bar) {
  const ColourScheme& scheme = main_.scheme();
  main_.screen().PrintAt(Line(line), screen_row, ScreenLayout::kHelpTextColumn, bar ? scheme.input_field : scheme.dialog_text);
}

void HelpBox::Show(bool already_shown) {
  // Saving while the box is up would put the box into the saved main screen, so it is restored
  // instead, which also wipes the old box.
  if (already_shown) {
    main_.RestoreMainScreen();
  } else {
    main_.SaveMainScreen();
  }
  main_.DrawHelpBox(line_count());
  bar_ = {kFirstKeyLine, kFirstKeyLine - 1};
  for (int line = 1; line <= Count(); ++line) DrawRow(line, 3 + line, false);
  list_.RedrawBar();
}

void HelpBox::MoveBar(const Key& key) {
  if (key == Key::Extended(scan::kUp)) list_.StepUp();
  if (key == Key::Extended(scan::kDown)) list_.StepDown();
}

}  // namespace kivo

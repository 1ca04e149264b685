#include "terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pure/cp437.h"
#include "pure/key_decoder.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminfo_keys.h"
#include "terminal/text_look.h"

namespace kivo {
namespace {

using Time = KeyDecoder::Time;

Time Now() {
  return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now().time_since_epoch());
}

// A terminal capability string, or empty when the terminal lacks it.
std::string Capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

// The character set of the user's locale (the rest of the locale, collation
// and numbers, stays "C"). Returns whether it is UTF-8: then cells are written
// as Unicode; otherwise the terminal cannot show it, and the frames go out in
// its line-drawing set and the other glyphs as their nearest ASCII.
bool UseLocaleCharacters() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// The terminal's line-drawing character for a shape (ncurses sends it in the
// alternate character set, or as Unicode where the terminal wants that).
const cchar_t* LineDrawing(LineGlyph glyph) {
  switch (glyph) {
    case LineGlyph::kVLine: return WACS_VLINE;
    case LineGlyph::kHLine: return WACS_HLINE;
    case LineGlyph::kUlCorner: return WACS_ULCORNER;
    case LineGlyph::kUrCorner: return WACS_URCORNER;
    case LineGlyph::kLlCorner: return WACS_LLCORNER;
    case LineGlyph::kLrCorner: return WACS_LRCORNER;
    case LineGlyph::kLTee: return WACS_LTEE;
    case LineGlyph::kRTee: return WACS_RTEE;
    case LineGlyph::kTTee: return WACS_TTEE;
    case LineGlyph::kBTee: return WACS_BTEE;
    case LineGlyph::kPlus: return WACS_PLUS;
    case LineGlyph::kCheckerBoard: return WACS_CKBOARD;
    case LineGlyph::kNone: break;
  }
  return nullptr;
}

std::string SizeNotice(int rows, int have_cols, int have_rows) {
  const std::string need = std::to_string(kScreenColumns) + " x " + std::to_string(rows);
  const std::string have = std::to_string(have_cols) + " x " + std::to_string(have_rows);
  std::string full = "kivo needs a terminal of at least " + need + "; this one is " + have;
  if (static_cast<int>(full.size()) <= have_cols) return full;
  return "kivo needs " + need + ", has " + have;
}

// Shown under the size notice.
constexpr char kLeaveHint[] = "Enlarge the window, or press F10 to leave kivo.";

// DECSCUSR shapes: 2 steady block, 4 steady underline.
constexpr int kShapeBlock = 2, kShapeUnderline = 4;

}  // namespace

struct Terminal::Impl {
  SCREEN* screen = nullptr;
  std::unique_ptr<TerminalSignals> signals;
  termios shell_modes{};  // the modes found at Open, put back on leaving

  int rows = 25;          // rows the screen needs
  int term_rows = 0, term_cols = 0;
  bool too_small = false;
  bool suspended = false;
  bool quit = false;
  bool hangup = false;

  CellGrid shown{25};     // the grid as last presented; resizes redraw from it
  CursorState cursor;
  bool repaint = true;    // the next Present rewrites every cell

  int colours = 0;
  bool utf8 = true;  // the locale's characters are UTF-8 (else: line drawing and ASCII)
  std::array<short, 256> pair_of{};  // colour pair per (bg << 4 | fg) index; 0: none yet
  short next_pair = 1;

  std::string clear_screen; // clear: clear the screen, cursor to the top left
  std::string set_shape;    // Ss: set the cursor shape, or empty
  std::string reset_shape;  // Se: the terminal's own shape
  int shape_sent = 0;       // shape last set; 0: the terminal's own
  int visibility_sent = -1; // curs_set value last sent

  KeyDecoder decoder;

  void QuerySize();
  void ShowAll();
  void PutCell(int index, const Cell& cell);
  attr_t AttrsOf(const TextLook& look) const;
  short PairOf(const TextLook& look);
  void PlaceCursor(bool force);
  void SendShape(int shape);
  void HandleSignals();
  bool ReadInput(bool discard);
  void WaitForInput(Time wait);
};

void Terminal::Impl::QuerySize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    term_rows = ws.ws_row;
    term_cols = ws.ws_col;
    if (term_rows != LINES || term_cols != COLS) resizeterm(term_rows, term_cols);
  } else {
    term_rows = LINES;
    term_cols = COLS;
  }
  too_small = term_rows < rows || term_cols < kScreenColumns;
}

// Rewrites the whole terminal: the notice when it is too small, else every cell.
void Terminal::Impl::ShowAll() {
  werase(stdscr);
  if (too_small) {
    const std::string notice = SizeNotice(rows, term_cols, term_rows);
    mvwaddnstr(stdscr, 0, 0, notice.c_str(), std::min(static_cast<int>(notice.size()), term_cols));
    // Keys still work meanwhile, so the way out is named too.
    if (term_rows > 1) mvwaddnstr(stdscr, 1, 0, kLeaveHint, term_cols);
    leaveok(stdscr, TRUE);
    if (visibility_sent != 0) {
      curs_set(0);
      visibility_sent = 0;
    }
  } else {
    for (int i = 0; i < shown.size(); ++i) PutCell(i, shown[i]);
    PlaceCursor(true);
  }
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
  repaint = false;
}

attr_t Terminal::Impl::AttrsOf(const TextLook& look) const {
  attr_t a = A_NORMAL;
  if (look.bold) a |= A_BOLD;
  if (look.reverse) a |= A_REVERSE;
  if (look.underline) a |= A_UNDERLINE;
  return a;
}

// Colour pairs are made as attributes first appear; when the terminal has no
// pairs left, the terminal's default pair stands in.
short Terminal::Impl::PairOf(const TextLook& look) {
  if (look.fg < 0) return 0;
  const size_t index = static_cast<size_t>(((look.bg & 15) << 4) | (look.fg & 15));
  if (pair_of[index] == 0 && next_pair < COLOR_PAIRS && next_pair < 257) {
    init_pair(next_pair, static_cast<short>(look.fg), static_cast<short>(look.bg));
    pair_of[index] = next_pair++;
  }
  return pair_of[index];
}

void Terminal::Impl::PutCell(int index, const Cell& cell) {
  const TextLook look = LookOf(cell.attr, colours);
  std::array<wchar_t, CCHARW_MAX + 1> text = {};
  attr_t attrs = AttrsOf(look);
  if (utf8) {
    text[0] = static_cast<wchar_t>(Cp437ToUnicode(cell.ch));
  } else if (const cchar_t* line = LineDrawing(Cp437LineGlyph(cell.ch))) {
    attr_t line_attrs = 0;
    short line_pair = 0;
    getcchar(line, text.data(), &line_attrs, &line_pair, nullptr);
    attrs |= line_attrs;  // A_ALTCHARSET where the line goes out in the alternate set
  } else {
    text[0] = static_cast<wchar_t>(Cp437ToAscii(cell.ch));
  }
  cchar_t cc;
  setcchar(&cc, text.data(), attrs, PairOf(look), nullptr);
  mvwadd_wch(stdscr, index / kScreenColumns, index % kScreenColumns, &cc);
}

void Terminal::Impl::SendShape(int shape) {
  if (shape == shape_sent || set_shape.empty()) return;
  if (shape == 0) {
    if (!reset_shape.empty()) putp(reset_shape.c_str());
  } else {
    putp(tiparm(set_shape.c_str(), shape));
  }
  std::fflush(stdout);  // putp writes through stdout, not through curses' own buffer
  shape_sent = shape;
}

void Terminal::Impl::PlaceCursor(bool force) {
  // Without cursor-style controls the two shapes are the normal and the very
  // visible cursor (curs_set 1 and 2).
  const int visibility = !cursor.visible ? 0 : (set_shape.empty() && cursor.block ? 2 : 1);
  if (force || visibility != visibility_sent) {
    curs_set(visibility);
    visibility_sent = visibility;
  }
  // A hidden cursor is left wherever the last write put it: no moves sent for it.
  leaveok(stdscr, cursor.visible ? FALSE : TRUE);
  if (cursor.visible) {
    SendShape(cursor.block ? kShapeBlock : kShapeUnderline);
    wmove(stdscr, std::clamp(cursor.row, 1, rows) - 1, std::clamp(cursor.col, 1, kScreenColumns) - 1);
  }
}

void Terminal::Impl::HandleSignals() {
  const TerminalSignals::Events events = signals->Take();
  if (events.quit) quit = true;
  if (events.hangup) hangup = true;
  if (events.resized && !suspended) {
    QuerySize();
    ShowAll();
  }
}

// Reads what standard input holds without blocking; false when it is gone.
bool Terminal::Impl::ReadInput(bool discard) {
  std::array<char, 512> buf;
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return true;
    if ((p.revents & POLLIN) == 0) return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
    const ssize_t n = read(STDIN_FILENO, buf.data(), buf.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    if (!discard) decoder.Feed(std::string_view(buf.data(), static_cast<size_t>(n)), Now());
  }
}

void Terminal::Impl::WaitForInput(Time wait) {
  std::array<pollfd, 2> fds = {pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{signals->fd(), POLLIN, 0}};
  const auto ms = static_cast<int>(std::clamp<long long>(wait.count(), 0, 24LL * 3600 * 1000));
  poll(fds.data(), fds.size(), ms);
}

Terminal::Terminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Result<std::unique_ptr<Terminal>> Terminal::Open(int rows, bool colours) {
  const auto fail = [](std::string why) { return Failure(std::move(why)); };
  if (!isatty(STDIN_FILENO)) return fail("standard input is not a terminal; run kivo in a terminal");
  if (!isatty(STDOUT_FILENO)) return fail("standard output is not a terminal; run kivo in a terminal");

  auto impl = std::make_unique<Impl>();
  if (tcgetattr(STDIN_FILENO, &impl->shell_modes) != 0)
    return fail(std::string("cannot read the terminal modes: ") + std::strerror(errno));
  // The handlers go in before curses starts, so curses keeps its own off
  // these signals.
  Result<std::unique_ptr<TerminalSignals>> signals = TerminalSignals::Install();
  if (!signals) return signals.failure();
  impl->signals = *std::move(signals);

  impl->utf8 = UseLocaleCharacters();
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return fail("TERM is not set; kivo cannot tell what the terminal can do");
  impl->screen = newterm(nullptr, stdout, stdin);
  if (impl->screen == nullptr) return fail(std::string("the terminal type '") + term + "' is not known here");
  set_term(impl->screen);
  if (Capability("cup").empty()) {
    endwin();
    delscreen(impl->screen);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &impl->shell_modes);
    return fail(std::string("the terminal type '") + term + "' cannot place the cursor; kivo needs one that can");
  }

  raw();
  noecho();
  nonl();
  // Keys are decoded from the raw bytes: the sequences of the terminal's own
  // entry first, the built-in forms after them. keypad() only puts the
  // terminal in the mode its entry describes (smkx; endwin takes it out).
  LearnKeys(impl->decoder, CurrentTerminfoKeys());
  keypad(stdscr, TRUE);
  typeahead(-1);  // never cut an update short because a key is waiting
  if (colours && has_colors() && start_color() == OK) {
    impl->colours = COLORS;
    // Every cell names its own colours; the default pair is left as the
    // terminal's own, which makes the return to it after each update short.
    use_default_colors();
  }

  impl->clear_screen = Capability("clear");
  impl->set_shape = Capability("Ss");
  impl->reset_shape = Capability("Se");
  impl->rows = rows;
  impl->shown.Resize(rows);
  impl->QuerySize();

  const std::string restore =
      Capability("sgr0") + Capability("cnorm") + impl->reset_shape + Capability("rmkx") + Capability("rmcup");
  impl->signals->SetCrashRestore(impl->shell_modes, restore);
  // Nothing is drawn until the first Present: a blank screen sent now would
  // only be overwritten.
  return std::unique_ptr<Terminal>(new Terminal(std::move(impl)));
}

Terminal::~Terminal() {
  Impl& t = *impl_;
  if (!t.suspended) {
    t.SendShape(0);
    curs_set(1);
    endwin();
  }
  delscreen(t.screen);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &t.shell_modes);
  t.signals.reset();
}

void Terminal::Present(const CellGrid& grid, const CursorState& cursor) {
  Impl& t = *impl_;
  if (grid.rows() != t.rows) SetRows(grid.rows());
  bool changed = t.repaint;
  for (int i = 0; i < grid.size(); ++i) {
    if (grid[i] == t.shown[i]) continue;
    t.shown[i] = grid[i];
    if (!t.too_small && !t.suspended && !t.repaint) t.PutCell(i, grid[i]);
    changed = true;
  }
  if (cursor != t.cursor) {
    t.cursor = cursor;
    changed = true;
  }
  if (!changed || t.suspended) return;
  if (t.repaint || t.too_small) {
    if (t.repaint) t.ShowAll();  // while too small, only the notice shows
    return;
  }
  t.PlaceCursor(false);
  wnoutrefresh(stdscr);
  doupdate();
}

int Terminal::ColourCount() const { return impl_->colours; }

std::optional<Key> Terminal::Poll(std::chrono::milliseconds timeout) {
  Impl& t = *impl_;
  const Time end = Now() + timeout;
  for (;;) {
    t.HandleSignals();
    if (!t.ReadInput(false)) t.quit = true;  // the terminal is gone
    const Time now = Now();
    t.decoder.Tick(now);
    while (auto key = t.decoder.Next()) {
      if (!t.too_small) return key;
      // The notice hides every window: no key may answer what cannot be
      // seen. F10 leaves kivo, as the notice says, the way a request to quit
      // does: every open window is answered with ESC.
      if (key->extended() && key->scan == scan::kF10) t.quit = true;
    }
    if (t.quit || now >= end) return std::nullopt;
    Time until = end;
    if (auto deadline = t.decoder.Deadline()) until = std::min(until, *deadline);
    t.WaitForInput(until - now);
  }
}

Key Terminal::Wait() {
  for (;;) {
    if (auto key = Poll(std::chrono::hours(1))) return *key;
    if (impl_->quit) return Key{};
  }
}

void Terminal::Flush() {
  Impl& t = *impl_;
  tcflush(STDIN_FILENO, TCIFLUSH);
  if (!t.ReadInput(true)) t.quit = true;
  t.decoder.Reset();
}

bool Terminal::QuitRequested() const {
  impl_->HandleSignals();
  return impl_->quit;
}

void Terminal::SetRows(int rows) {
  Impl& t = *impl_;
  if (rows == t.rows) return;
  t.rows = rows;
  t.shown.Resize(rows);
  t.repaint = true;
  if (!t.suspended) t.QuerySize();
}

void Terminal::Suspend() {
  Impl& t = *impl_;
  if (t.suspended) return;
  t.SendShape(0);
  curs_set(1);
  endwin();
  t.suspended = true;
  t.signals->SetChildInForeground(true);
}

void Terminal::ClearScreen() {
  Impl& t = *impl_;
  if (!t.suspended || t.clear_screen.empty()) return;
  putp(t.clear_screen.c_str());
  std::fflush(stdout);
}

int Terminal::WakeFd() const { return impl_->signals->fd(); }

Interrupts Terminal::TakeInterrupts() {
  Impl& t = *impl_;
  t.HandleSignals();
  return Interrupts{t.quit, t.hangup};
}

void Terminal::WaitForKey(std::string_view prompt) {
  Impl& t = *impl_;
  t.HandleSignals();
  if (!t.suspended || t.quit) return;  // nobody to answer it
  // The program may have left the cursor anywhere: the prompt gets a line of its own.
  std::string text = "\r\n";
  text += prompt;
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  termios single = modes;  // one key, not a line; no echo; Ctrl+C is a key like any other
  single.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  single.c_cc[VMIN] = 1;
  single.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &single);
  for (;;) {
    std::array<pollfd, 2> fds = {pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{t.signals->fd(), POLLIN, 0}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if ((fds[1].revents & POLLIN) != 0 && t.signals->Take().quit) {
      t.quit = true;
      break;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      // The bytes of one key (an escape sequence) come together: take them all.
      std::array<char, 64> buf;
      do {
        if (read(STDIN_FILENO, buf.data(), buf.size()) <= 0) break;
        fds[0].revents = 0;
      } while (poll(fds.data(), 1, 30) > 0);
      break;
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

void Terminal::Resume() {
  Impl& t = *impl_;
  if (!t.suspended) return;
  t.signals->SetChildInForeground(false);
  t.suspended = false;
  reset_prog_mode();
  t.visibility_sent = -1;
  t.decoder.Reset();
  t.QuerySize();
  t.ShowAll();
}

}  // namespace kivo

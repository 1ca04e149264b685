#include "archive/archive_window.h"

#include <utility>

#include "archive/dos_archive.h"
#include "archive/extraction.h"
#include "archive/listing_line.h"
#include "screen/text.h"
#include "screen/window.h"

namespace kivo {
namespace {

constexpr int kLineWidth = 69;  // header, horizontal lines and key line

constexpr const char* kZipKeys = "  <ESC> ENTER>View E>xtract F>loppy T>ag_All U>ntag_All  <SPACE>tag  ";
constexpr const char* kArcKeys = " ESC>Quit ENTER>View  E>xtract  T>ag_All U>ntag_All SPACE>tag on/off ";

bool RunWindow(ArchiveContext& context, ArchiveWindow& window) {
  window.ShowFirstPage();
  context.main.screen().SetCursor(context.main.rows(), 80);
  context.loop.Run(window, ModalOptions{.clock_runs = true, .flush_first = true});
  return window.changed();
}

}  // namespace

char ListingKey(const Key& key) {
  char c = key.extended() ? static_cast<char>(key.scan) : key.ch;
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == keych::kEnter) c = 'V';
  return c;
}

ArchiveWindow::ArchiveWindow(ArchiveContext& context, ArchiveFormat format, std::string_view path)
    : context_(context),
      screen_(context.main.screen()),
      scheme_(context.main.scheme()),
      format_(format),
      path_(path),
      g_{context.main.rows()} {}

void ArchiveWindow::Draw() {
  const int top = g_.top(), left = g_.left(), bottom = g_.bottom(), right = g_.right();
  screen_.PaintBox(top, left - 2, bottom + 2, left + 1, scheme_.shadow);
  DrawWindow(screen_, top, left, bottom, right, frame::kDouble, scheme_.dialog_frame.fg, scheme_.dialog_frame.bg,
             scheme_.dialog_title, TrimTrailingBlanks(path_));
  screen_.PaintBox(bottom + 2, left - 2, bottom + 2, right - 1, scheme_.shadow);
  const bool zip = format_ == ArchiveFormat::kZip;
  const std::string rule(kLineWidth, '\xC4');
  screen_.PrintAt(ListingHeader(format_), top, left, scheme_.dialog_text);
  screen_.PrintAt(rule, top + 1, left, scheme_.dialog_text);
  screen_.PrintAt(rule, bottom - 1, left, scheme_.dialog_text);
  screen_.PrintAt(zip ? kZipKeys : kArcKeys, bottom, left, scheme_.dialog_text);
}

void ArchiveWindow::SetEntries(EntryTable entries) {
  entries_ = std::move(entries);
  lines_ = SortByListingLine(entries_);
}

void ArchiveWindow::WriteRow(int entry, int row) {
  if (entry > n()) {
    if (format_ == ArchiveFormat::kZip) {
      screen_.PrintAt(std::string(kLineWidth, ' '), row, g_.left(), scheme_.dialog_text);
    } else {
      screen_.PrintAt(std::string(kLineWidth - 1, ' '), row, g_.left() + 1, scheme_.dialog_text);
    }
    return;
  }
  // An empty mark (as the reader leaves it) makes the row one cell shorter.
  const std::string text =
      lines_[static_cast<size_t>(entry - 1)] + "      " + entries_[static_cast<size_t>(entry - 1)].tag + "   ";
  screen_.PrintAt(text, row, g_.left() + 1, scheme_.dialog_text);
}

void ArchiveWindow::Mark(int row) { screen_.PaintBox(row, g_.left() + 1, row, g_.right() - 1, scheme_.input_field); }

void ArchiveWindow::Unmark(int row) {
  screen_.PaintBox(row, g_.left() + 1, row, g_.right() - 1, scheme_.dialog_text);
}

void ArchiveWindow::ShowFirstPage() {
  for (int i = 1; i <= n() && g_.first() + i - 1 <= g_.last(); ++i) WriteRow(i, g_.first() + i - 1);
  c_ = 1;
  r_ = g_.first();
  Mark(r_);
}

void ArchiveWindow::Down() {
  if (n() == 0 || c_ == n()) return;
  Unmark(r_);
  WriteRow(c_, r_);
  ++c_;
  if (r_ == g_.last()) {
    screen_.ScrollUp(g_.first(), g_.left() + 1, g_.last(), g_.right() - 1, 1);
    WriteRow(c_, r_);
  } else {
    ++r_;
  }
  Mark(r_);
}

void ArchiveWindow::Space() {
  if (n() == 0) return;
  std::string& tag = entries_[static_cast<size_t>(c_ - 1)].tag;
  tag = tag == std::string(1, kTagMark) ? " " : std::string(1, kTagMark);
  if (c_ == n()) {
    WriteRow(c_, r_);
    Mark(r_);  // the bar stays on the last entry
    return;
  }
  Down();
}

void ArchiveWindow::Up() {
  if (n() == 0 || c_ == 1) return;
  Unmark(r_);
  --c_;
  if (r_ == g_.first()) {
    screen_.ScrollDown(g_.first(), g_.left() + 1, g_.last(), g_.right() - 1, 1);
    WriteRow(c_, r_);
  } else {
    --r_;
  }
  Mark(r_);
}

void ArchiveWindow::Home() {
  if (n() == 0) return;
  Unmark(r_);
  for (int i = 1; i <= n() && g_.first() + i - 1 <= g_.last(); ++i) WriteRow(i, g_.first() + i - 1);
  c_ = 1;
  r_ = g_.first();
  Mark(r_);
}

void ArchiveWindow::End() {
  if (n() == 0) return;
  Unmark(r_);
  const int p = g_.page();
  if (n() >= p) {
    for (int k = 0; k < p; ++k) WriteRow(n() - k, g_.last() - k);
    c_ = n();
    r_ = g_.last();
  } else {
    c_ = n();
    r_ = g_.first() + n() - 1;
    WriteRow(c_, r_);
  }
  Mark(r_);
}

void ArchiveWindow::PageUp() {
  if (n() == 0) return;
  const int p = g_.page();
  if (c_ - p < 1) return Home();
  c_ -= p;
  for (int k = 0; k < p; ++k) WriteRow(c_ + k, g_.first() + k);
  r_ = g_.first();
  Mark(r_);
}

void ArchiveWindow::PageDown() {
  if (n() == 0) return;
  const int p = g_.page();
  if (p > n() + 1) return End();
  if (c_ + p >= n()) return;
  c_ += p;
  for (int k = 0; k < p; ++k) WriteRow(c_ + k, g_.first() + k);
  r_ = g_.first();
  Mark(r_);
}

void ArchiveWindow::SetAllTags(char mark) {
  for (auto& entry : entries_) entry.tag = std::string(1, mark);
  ShowFirstPage();
}

bool ArchiveWindow::HandleKey(const Key& key) {
  MainScreen& main = context_.main;
  switch (ListingKey(key)) {
    case 'T': SetAllTags(kTagMark); break;
    case 'U': SetAllTags(' '); break;
    case 'E':
    case 'F': {
      const bool floppy = ListingKey(key) == 'F';
      if (n() == 0 || (floppy && format_ != ArchiveFormat::kZip)) break;
      main.SaveScreen(MainScreen::kSecond);
      if (ExtractMembers(context_, format_, path_, entries_, c_, floppy)) changed_ = true;
      main.RestoreScreen(MainScreen::kSecond);
      ShowFirstPage();
      // Keys typed while the members were extracted answer nothing on this page.
      context_.loop.DropTypedKeys();
      break;
    }
    case 'V':
      if (n() == 0) break;
      main.SaveScreen(MainScreen::kSecond);
      ViewMember(context_, format_, path_, entries_[static_cast<size_t>(c_ - 1)]);
      main.RestoreScreen(MainScreen::kSecond);
      break;
    case keych::kEsc:
      main.RestoreScreen(MainScreen::kMain);
      return true;
    case scan::kDown: Down(); break;
    case ' ': Space(); break;
    case scan::kUp: Up(); break;
    case scan::kHome: Home(); break;
    case scan::kEnd: End(); break;
    case scan::kPgUp: PageUp(); break;
    case scan::kPgDn: PageDown(); break;
    default: break;
  }
  screen_.SetCursor(main.rows(), 80);
  return false;
}

bool ZipViewer(ArchiveContext& context, std::string_view path) {
  // The directory search tells whether the archive is there (and its length,
  // which the reader takes from the open file).
  DosSearch search(context.fs);
  if (search.First(TrimTrailingBlanks(path), 0) != 0) return false;
  context.main.SaveScreen(MainScreen::kMain);
  ArchiveWindow window(context, ArchiveFormat::kZip, path);
  window.Draw();
  ZipDirectory directory = ReadZipDirectory(path, context.fs);
  if (std::holds_alternative<NoEndRecord>(directory)) {
    context.main.RestoreScreen(MainScreen::kMain);
    return false;
  }
  window.SetEntries(std::move(std::get<EntryTable>(directory)));
  return RunWindow(context, window);
}

bool ArcViewer(ArchiveContext& context, std::string_view path) {
  if (!context.fs.FileExists(TrimTrailingBlanks(path))) return false;
  context.main.SaveScreen(MainScreen::kMain);
  ArchiveWindow window(context, ArchiveFormat::kArc, path);
  window.Draw();
  window.SetEntries(ReadArcDirectory(path, context.fs));
  return RunWindow(context, window);
}

}  // namespace kivo

#include "archive/archive_window.h"

#include <algorithm>
#include <utility>

#include "archive/dos_archive.h"
#include "archive/extraction.h"
#include "archive/listing_line.h"
#include "pure/dos_name.h"
#include "pure/fixed_text.h"
#include "screen/text.h"
#include "screen/window.h"

namespace kivo {
namespace {

constexpr int kLineWidth = 69;  // header, horizontal lines and key line

constexpr const char* kZipKeys = "  <ESC> ENTER>View E>xtract F>loppy T>ag_All U>ntag_All  <SPACE>tag  ";
constexpr const char* kArcKeys = " ESC>Quit ENTER>View  E>xtract  T>ag_All U>ntag_All SPACE>tag on/off ";

// A page at a time; the bar rests on the page's first row after a page key.
constexpr ListRules kListingRules{.pages = ListRules::Pages::kWholePages,
                                  .page_steps = 0,
                                  .redraw_bar_at_end = false,
                                  .wraps = false,
                                  .park_after_scroll = std::nullopt};

bool RunWindow(ArchiveWindow& window) {
  window.ShowFirstPage();
  window.Show();
  window.Run();
  return window.changed();
}

}  // namespace

std::string FramePath(std::string_view path, size_t width) {
  if (path.size() <= width) return std::string(path);
  constexpr std::string_view kCut = "...";
  // The first directory, then as many of the last parts as fit: the start
  // tells which tree, the end which file.
  const size_t first = path.find('/');
  for (const bool keep_first : {true, false}) {
    if (keep_first && first == std::string_view::npos) continue;
    const std::string head = keep_first ? std::string(path.substr(0, first + 1)) + std::string(kCut) + "/"
                                        : std::string(kCut) + "/";
    for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
      if (keep_first && slash <= first) continue;
      const std::string_view tail = path.substr(slash + 1);
      if (head.size() + tail.size() <= width) return head + std::string(tail);
    }
  }
  // The own name alone is too long: its end, which holds its extension.
  if (width <= kCut.size()) return std::string(path.substr(path.size() - width));
  return std::string(kCut) + std::string(path.substr(path.size() - (width - kCut.size())));
}

char ListingKey(const Key& key) {
  const char c = dosname::Upper(key.extended() ? static_cast<char>(key.scan) : key.ch);
  return c == keych::kEnter ? 'V' : c;
}

ArchiveWindow::ArchiveWindow(ArchiveContext& context, ArchiveFormat format, std::string_view path)
    : context_(context),
      screen_(context.main.screen()),
      scheme_(context.main.scheme()),
      format_(format),
      path_(path),
      geometry_{context.main.rows()},
      list_(context.main.screen(), geometry_.list(), *this, bar_, kListingRules) {}

void ArchiveWindow::Draw() {
  const Rect inner = geometry_.inner();
  screen_.PaintBox({inner.top, inner.left - 2, inner.bottom + 2, inner.left + 1}, scheme_.shadow);
  DrawWindow(screen_, inner, {frame::kDouble, scheme_.dialog_frame, scheme_.dialog_title}, TrimTrailingBlanks(path_));
  screen_.PaintBox({inner.bottom + 2, inner.left - 2, inner.bottom + 2, inner.right - 1}, scheme_.shadow);
  const bool zip = format_ != ArchiveFormat::kArc;  // libarchive formats take the ZIP window's keys
  const std::string rule(kLineWidth, '\xC4');
  screen_.PrintAt(ListingHeader(format_), inner.top, inner.left, scheme_.dialog_text);
  screen_.PrintAt(rule, inner.top + 1, inner.left, scheme_.dialog_text);
  screen_.PrintAt(rule, inner.bottom - 1, inner.left, scheme_.dialog_text);
  screen_.PrintAt(zip ? kZipKeys : kArcKeys, inner.bottom, inner.left, scheme_.dialog_text);
}

void ArchiveWindow::SetEntries(EntryTable entries) {
  entries_ = std::move(entries);
  // The first page's entries now, the whole order once the page is out (Run).
  first_page_ = FirstAsListed(entries_, PageRows());
  count_ = entries_.size();
  sorted_ = false;
  tagged_.assign(count_, false);
}

void ArchiveWindow::SetFirstPage(std::vector<ArchiveEntry> first, size_t members) {
  entries_ = {};
  first_page_ = std::move(first);
  count_ = members;
  sorted_ = false;
  tagged_.assign(count_, false);
}

void ArchiveWindow::TakeEntries(EntryTable entries, size_t left_out) {
  entries_ = std::move(entries);
  SortAsListed(entries_);
  sorted_ = true;
  // The archive read again as the page stood: the page stays. Changed in
  // between, the window shows what it holds now.
  bool same = entries_.size() == count_;
  const size_t rows = std::min(first_page_.size(), entries_.size());
  for (size_t i = 0; same && i < rows; ++i) {
    same = entries_[i].stored_name == first_page_[i].stored_name &&
           ListingLine(entries_[i]) == ListingLine(first_page_[i]);
  }
  first_page_ = {};
  count_ = entries_.size();
  tagged_.assign(count_, false);
  if (same) return;
  Draw();
  ShowLeftOut(left_out);
  ShowFirstPage();
}

void ArchiveWindow::SortRest() {
  if (sorted_) return;
  SortAsListed(entries_);
  sorted_ = true;
  first_page_ = {};
}

size_t ArchiveWindow::PageRows() const { return static_cast<size_t>(geometry_.list().height()); }

EntryView ArchiveWindow::Shown(size_t i) const { return sorted_ ? entries_[i] : EntryView(first_page_[i]); }

void ArchiveWindow::Show() {
  context_.main.screen().SetCursor(context_.main.layout().park());
  // Keys typed before the window was on the terminal answer nothing in it.
  context_.loop.DropTypedKeys();
}

void ArchiveWindow::Run() {
  SortRest();  // before the first key
  context_.loop.Run(*this, ModalOptions{.clock_runs = true});
}

std::string ArchiveWindow::LeftOutNotice(size_t shown, size_t left_out) {
  if (left_out == 0) return "";
  if (left_out == kUncounted) return "[the first " + GroupedNumber(shown) + " members, --members=all]";
  return "[" + GroupedNumber(shown) + " of " + GroupedNumber(shown + left_out) + " members, --members=all]";
}

void ArchiveWindow::ShowLeftOut(size_t left_out) {
  const std::string notice = LeftOutNotice(count_, left_out);
  if (notice.empty()) return;
  // Right-aligned on the top line, so the title keeps its start when both do not fit.
  const Rect inner = geometry_.inner();
  const int column = std::max(inner.left, inner.right + 1 - static_cast<int>(notice.size()));
  const uint8_t frame_attr = MakeAttr(scheme_.dialog_frame.fg, scheme_.dialog_frame.bg);
  screen_.PrintAt(std::string_view(notice).substr(0, static_cast<size_t>(inner.width())), inner.top - 1, column,
                  frame_attr);
  screen_.PrintAt(std::string_view(notice).substr(1, notice.size() - 2), inner.top - 1, column + 1,
                  MakeAttr(scheme_.dialog_title, scheme_.dialog_frame.bg));
  if (column > inner.left) screen_.PrintAt("\xCD", inner.top - 1, column - 1, frame_attr);
}

void ArchiveWindow::DrawRow(int entry, int screen_row, bool bar) {
  const Rect list = geometry_.list();
  if (entry <= Count()) {
    const size_t i = static_cast<size_t>(entry - 1);
    // Lines are made as rows are drawn: a page costs its rows, whatever the archive holds.
    const std::string text = ListingLine(Shown(i)) + "      " + (tagged_[i] ? kCheckMark : ' ') + "   ";
    screen_.PrintAt(text, screen_row, list.left, scheme_.dialog_text);
  } else if (!bar && format_ != ArchiveFormat::kArc) {
    screen_.PrintAt(std::string(kLineWidth, ' '), screen_row, list.left - 1, scheme_.dialog_text);
  } else if (!bar) {
    screen_.PrintAt(std::string(kLineWidth - 1, ' '), screen_row, list.left, scheme_.dialog_text);
  }
  if (bar) screen_.PaintBox({screen_row, list.left, screen_row, list.right}, scheme_.input_field);
}

void ArchiveWindow::ShowFirstPage() {
  list_.Reset();
  list_.DrawPage();
  path_shown_ = 0;
  ShowMemberPath();
}

void ArchiveWindow::ShowMemberPath() {
  if (format_ != ArchiveFormat::kLibarchive || Count() == 0 || bar_.entry == path_shown_) return;
  const Rect inner = geometry_.inner();
  const int row = inner.bottom + 1;
  const uint8_t frame_attr = MakeAttr(scheme_.dialog_frame.fg, scheme_.dialog_frame.bg);
  // As the title stands on the top line: in brackets, in the title's colour;
  // the frame's line again where a longer path stood.
  const std::string path = FramePath(DisplayName(Shown(static_cast<size_t>(bar_.entry - 1))), kFramePathWidth);
  const int end = inner.left + static_cast<int>(path.size()) + 1;  // the closing bracket's column
  screen_.PrintAt("[", row, inner.left, frame_attr);
  screen_.PrintAt(path, row, inner.left + 1, MakeAttr(scheme_.dialog_title, scheme_.dialog_frame.bg));
  screen_.PrintAt("]", row, end, frame_attr);
  if (path_end_ > end) screen_.PrintAt(std::string(static_cast<size_t>(path_end_ - end), '\xCD'), row, end + 1, frame_attr);
  path_end_ = end;
  path_shown_ = bar_.entry;
}

void ArchiveWindow::ToggleTag() {
  if (Count() == 0) return;
  const size_t i = static_cast<size_t>(bar_.entry - 1);
  tagged_[i] = !tagged_[i];
  if (bar_.entry == Count()) {
    list_.RedrawBar();  // the bar stays on the last entry
    return;
  }
  list_.StepDown();
}

void ArchiveWindow::SetAllTags(bool tagged) {
  tagged_.assign(entries_.size(), tagged);
  ShowFirstPage();
}

std::vector<ArchiveEntry> ArchiveWindow::ChosenMembers() const {
  std::vector<ArchiveEntry> members;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (tagged_[i]) members.emplace_back(entries_[i]);
  if (members.empty()) members.emplace_back(entries_[static_cast<size_t>(bar_.entry - 1)]);
  return members;
}

void ArchiveWindow::Extract(bool to_floppy) {
  if (Count() == 0 || (to_floppy && format_ == ArchiveFormat::kArc)) return;
  MainScreen& main = context_.main;
  main.SaveScreen(MainScreen::kSecond);
  const std::vector<ArchiveEntry> chosen = ChosenMembers();
  std::vector<const ArchiveEntry*> members;
  members.reserve(chosen.size());
  for (const ArchiveEntry& entry : chosen) members.push_back(&entry);
  if (ExtractMembers(context_, format_, path_, members, entries_, to_floppy)) {
    changed_ = true;
    tagged_.assign(entries_.size(), false);  // every mark a blank after a run
  }
  main.RestoreScreen(MainScreen::kSecond);
  ShowFirstPage();
  // Keys typed while the members were extracted answer nothing on this page.
  context_.loop.DropTypedKeys();
}

void ArchiveWindow::View() {
  if (Count() == 0) return;
  MainScreen& main = context_.main;
  main.SaveScreen(MainScreen::kSecond);
  ViewMember(context_, format_, path_, ArchiveEntry(entries_[static_cast<size_t>(bar_.entry - 1)]));
  main.RestoreScreen(MainScreen::kSecond);
}

bool ArchiveWindow::HandleKey(const Key& key) {
  SortRest();  // Run has done so unless the window is driven without it
  MainScreen& main = context_.main;
  switch (ListingKey(key)) {
    case 'T': SetAllTags(true); break;
    case 'U': SetAllTags(false); break;
    case 'E': Extract(false); break;
    case 'F': Extract(true); break;
    case 'V': View(); break;
    case keych::kEsc:
      main.RestoreScreen(MainScreen::kMain);
      return true;
    case scan::kDown: list_.StepDown(); break;
    case ' ': ToggleTag(); break;
    case scan::kUp: list_.StepUp(); break;
    case scan::kHome: list_.Home(); break;
    case scan::kEnd: list_.End(); break;
    case scan::kPgUp: list_.PageUp(); break;
    case scan::kPgDn: list_.PageDown(); break;
    default: break;
  }
  screen_.SetCursor(main.layout().park());
  return false;
}

std::optional<std::chrono::milliseconds> ArchiveWindow::IdleWorkRest() const {
  // The path follows the bar as soon as no key is waiting: keys typed ahead
  // move the bar at the ZIP window's pace and the last one's path is drawn.
  if (format_ == ArchiveFormat::kLibarchive && Count() > 0 && bar_.entry != path_shown_) {
    return std::chrono::milliseconds(0);
  }
  return std::nullopt;
}

void ArchiveWindow::DoIdleWork() {
  ShowMemberPath();
  screen_.SetCursor(context_.main.layout().park());
}

bool ZipViewer(ArchiveContext& context, std::string_view path) {
  // The directory search tells whether the archive is there (and its length,
  // which the reader takes from the open file).
  DosSearch search(context.fs);
  if (search.First(TrimTrailingBlanks(path), 0) != 0) return false;
  context.main.SaveScreen(MainScreen::kMain);
  ArchiveWindow window(context, ArchiveFormat::kZip, path);
  window.Draw();
  {
    // The first page from one walk over the directory is on the terminal
    // before the table of every member is made (a second walk over the
    // same open file, closed before the window takes keys).
    const Result<InputFile> file = context.fs.OpenRead(TrimTrailingBlanks(path));
    ZipFirstPage first = file ? ReadZipFirstPage(FileBytes(*file), context.members, window.PageRows()) : NoEndRecord{};
    if (std::holds_alternative<NoEndRecord>(first)) {
      context.main.RestoreScreen(MainScreen::kMain);
      return false;
    }
    FirstMembers& page = std::get<FirstMembers>(first);
    window.SetFirstPage(std::move(page.first), page.members);
    window.ShowLeftOut(page.left_out);
    window.ShowFirstPage();
    window.Show();
    size_t left_out = 0;
    ZipDirectory directory = ReadZipDirectory(FileBytes(*file), context.members, &left_out);
    auto* table = std::get_if<EntryTable>(&directory);
    window.TakeEntries(table ? std::move(*table) : EntryTable{}, left_out);
  }
  window.Run();
  return window.changed();
}

bool ArcViewer(ArchiveContext& context, std::string_view path) {
  if (!context.fs.FileExists(TrimTrailingBlanks(path))) return false;
  context.main.SaveScreen(MainScreen::kMain);
  ArchiveWindow window(context, ArchiveFormat::kArc, path);
  window.Draw();
  size_t left_out = 0;
  window.SetEntries(ReadArcDirectory(path, context.fs, context.members, &left_out));
  window.ShowLeftOut(left_out);
  return RunWindow(window);
}

}  // namespace kivo

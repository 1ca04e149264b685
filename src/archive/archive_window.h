// The archive listing window: a framed, sorted list of an archive's members
// with a selection bar and tag marks, from which members are extracted or
// viewed (extraction.h). ESC gives the screen back exactly as it was.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_entry.h"
#include "host/dos_fs.h"
#include "host/view_space.h"
#include "pure/command.h"
#include "pure/member_extraction.h"
#include "screen/main_screen.h"
#include "screen/modal.h"
#include "screen/scrolling_list.h"

namespace kivo {

// What a viewer works with: the screen, the drives, the external programs
// (drive changes), the loop that hands it keys, the private place where
// members are viewed, and the extractor that lands members.
struct ArchiveContext {
  MainScreen& main;
  const DosFileSystem& fs;
  CommandRunner& runner;
  ModalLoop& loop;
  ViewSpace& view_space;
  MemberExtractor& extractor;
  size_t members = kMaxArchiveEntries;  // the most members a listing holds
};

// Shows the listing window of a ZIP archive (also QWK and REP packets) until
// ESC. path is the archive's DOS path as the Files window builds it, ending
// in blanks that are not part of the file name. Returns true when members
// were extracted (the directory may have received files). A missing archive
// returns at once with nothing drawn; a file without an end record shows the
// window and closes it again at once.
bool ZipViewer(ArchiveContext& context, std::string_view path);

// The same for an ARC archive (no floppy extraction).
bool ArcViewer(ArchiveContext& context, std::string_view path);

// Window geometry for a screen of `rows` rows.
struct ArchiveGeometry {
  int rows;
  // The inside of the frame: rows 7 to rows - 5, columns 7 to 75.
  Rect inner() const { return {7, 7, rows - 5, 75}; }
  // The entry rows (from the row below the header's line to the row above
  // the key line's) and the columns the bar covers; a page is as many rows.
  Rect list() const { return {9, 8, rows - 7, 74}; }
};

// The window of one archive while a viewer runs it.
class ArchiveWindow final : public ModalWindow, public ListRows {
 public:
  ArchiveWindow(ArchiveContext& context, ArchiveFormat format, std::string_view path);

  // Draws the shadow, the frame with the archive path as its title, the header,
  // the two lines and the key line.
  void Draw();
  // Takes the reader's entries, none tagged, and finds those of the first
  // page as the listing orders them; Run sorts them all.
  void SetEntries(EntryTable entries);
  // Takes the entries of the first page alone, in listing order, and the
  // number of all (none tagged); TakeEntries brings the table of them all.
  void SetFirstPage(std::vector<ArchiveEntry> first, size_t members);
  // Takes the table of all entries after SetFirstPage and sorts it; when it
  // does not give the page shown (the archive changed in between), the
  // window is drawn again from it, its notice saying left_out.
  void TakeEntries(EntryTable entries, size_t left_out);
  // The rows of a page.
  size_t PageRows() const;
  // Says on the frame's top line, right of the title, that members were
  // left out: how many are shown of how many (kUncounted: only that more
  // follow), and the option that shows them all. Nothing when none is left out.
  void ShowLeftOut(size_t left_out);
  static constexpr size_t kUncounted = static_cast<size_t>(-1);
  // The text of that notice.
  static std::string LeftOutNotice(size_t shown, size_t left_out);
  // Writes the first page and puts the bar on entry 1.
  void ShowFirstPage();
  // Shows the window on the terminal and drops the keys typed before it.
  void Show();
  // Puts the entries past the first page in order, then hands the window
  // the keys until it is done.
  void Run();

  bool HandleKey(const Key& key) override;
  // The libarchive formats: the path of the member under the bar is drawn
  // once no key is waiting.
  std::optional<std::chrono::milliseconds> IdleWorkRest() const override;
  void DoIdleWork() override;

  // True once members were extracted.
  bool changed() const { return changed_; }

  // ListRows: an entry row is the listing line, six blanks, the tag mark and
  // three blanks; the bar is painted over the row, its characters untouched.
  int Count() const override { return static_cast<int>(count_); }
  void DrawRow(int entry, int screen_row, bool bar) override;

 private:
  // Space: the tag of the entry under the bar flips, then the bar moves
  // down a line (on the last entry it stays, the new mark shown).
  void ToggleTag();
  // The libarchive formats: the full path of the member under the bar on
  // the frame's bottom line (their name column shows the own name only),
  // when another member than the one it shows is under the bar.
  void ShowMemberPath();
  // The entries in listing order, all of them (SetEntries finds the first page's alone).
  void SortRest();
  // The i-th entry shown, from 0: of the first page while the rest is not sorted.
  EntryView Shown(size_t i) const;
  void SetAllTags(bool tagged);
  // The tagged members in listing order, else the one under the bar, each
  // its own copy.
  std::vector<ArchiveEntry> ChosenMembers() const;
  void Extract(bool to_floppy);
  void View();

  ArchiveContext& context_;
  Screen& screen_;
  const ColourScheme& scheme_;
  ArchiveFormat format_;
  std::string path_;  // as received, trailing blanks included
  ArchiveGeometry geometry_;
  EntryTable entries_;              // in listing order once sorted_
  bool sorted_ = true;
  std::vector<ArchiveEntry> first_page_;  // until sorted_: the first page's entries, in listing order
  size_t count_ = 0;                      // the entries, all of them
  std::vector<bool> tagged_;        // the tag of each entry, same order
  ListBar bar_;
  ScrollingList list_;
  bool changed_ = false;
  int path_shown_ = 0;  // the entry whose path the bottom line shows; 0: none
  int path_end_ = 0;    // the column of the closing bracket after it
};

// The widest path the bottom frame line shows, as wide as a title may be.
inline constexpr size_t kFramePathWidth = 66;

// The path cut to width: whole when it fits; else its first directory,
// "...", and as many of its last parts as fit ("linux-6.1/.../net/e1000.c"),
// without the first directory when even that is too long, and at last
// "..." and the end of the member's own name.
std::string FramePath(std::string_view path, size_t width);

// Reduces a key as the listing window reads it: an extended key to its scan
// code, then upper case; ENTER becomes "V".
char ListingKey(const Key& key);

}  // namespace kivo

// The archive listing window: a framed, sorted list of an archive's members
// with a selection bar and tag marks, from which members are extracted or
// viewed (extraction.h). ESC gives the screen back exactly as it was.
#pragma once

#include <string>
#include <string_view>

#include "archive/archive_entry.h"
#include "host/dos_fs.h"
#include "host/view_space.h"
#include "pure/command.h"
#include "pure/member_extraction.h"
#include "screen/main_screen.h"
#include "screen/modal.h"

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

// Window geometry for a screen of `rows` rows (inner area of the frame).
struct ArchiveGeometry {
  int rows;
  int top() const { return 7; }
  int left() const { return 7; }
  int bottom() const { return rows - 5; }
  int right() const { return 75; }
  int first() const { return top() + 2; }
  int last() const { return bottom() - 2; }
  int page() const { return bottom() - top() - 3; }
};

// The window of one archive while a viewer runs it.
class ArchiveWindow final : public ModalWindow {
 public:
  ArchiveWindow(ArchiveContext& context, ArchiveFormat format, std::string_view path);

  // Draws the shadow, the frame with the archive path as its title, the header,
  // the two lines and the key line.
  void Draw();
  // Takes the reader's entries and sorts them as the listing shows them.
  void SetEntries(EntryTable entries);
  // Writes the first page and puts the bar on entry 1.
  void ShowFirstPage();

  bool HandleKey(const Key& key) override;

  // True once members were extracted.
  bool changed() const { return changed_; }

 private:
  int n() const { return static_cast<int>(entries_.size()); }
  void WriteRow(int entry, int row);
  void Mark(int row);
  void Unmark(int row);
  void Down();
  void Space();
  void Up();
  void Home();
  void End();
  void PageUp();
  void PageDown();
  void SetAllTags(char mark);

  ArchiveContext& context_;
  Screen& screen_;
  const ColourScheme& scheme_;
  ArchiveFormat format_;
  std::string path_;  // as received, trailing blanks included
  ArchiveGeometry g_;
  EntryTable entries_;
  std::vector<std::string> lines_;  // listing line of each entry, same order
  int c_ = 1;  // the entry under the bar, from 1
  int r_ = 9;  // the bar's row
  bool changed_ = false;
};

// Reduces a key as the listing window reads it: an extended key to its scan
// code, then upper case; ENTER becomes "V".
char ListingKey(const Key& key);

}  // namespace kivo

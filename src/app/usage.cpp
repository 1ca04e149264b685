#include "app/usage.h"

namespace kivo {

std::string UsageText() {
  return R"(kivo - keyboard-driven file manager and archive browser

usage: kivo [options] [+DRIVES]
       kivo --list FILE     print the listing of an archive: ZIP, QWK, REP, ARC,
                            tarball, 7z, RAR, LHA, ISO, cpio, xar or cab
       kivo --help | --version

Options (searched anywhere in the command line, any case):
  /25 /43 /50   screen rows (25 wins over 50, 50 over 43)
  /CO           no bright backgrounds
  /BW           monochrome colours
  /S            accepted; no effect on a terminal
  +ABC...XYZ    drives to show, in that order; must come last

Keys in the directory tree:
  Up/Down  previous / next directory     PgUp/PgDn  previous / next screen
  Home/End first / last directory        + / -      next / previous drive
  ENTER    lock or unlock the output path
  Del      rescan the drive (rewrites its kivotree.lst)
  TAB      switch to the Files window

Keys in the Files window:
  Up/Down  previous / next file          PgUp/PgDn  previous / next screen
  Home/End first / last file             SPACE      tag or untag the file
  ENTER    view or run the file: ZIP, QWK, REP and ARC open the archive
           window, and so do tarballs, 7z, RAR, LHA, ISO, cpio and cab files;
           COM and EXE run, other files go to the pager
  Z / A    pack the tagged files into a ZIP / ARC archive
  Del      delete the selected file or the tagged files
  TAB      switch to the tree

Keys everywhere:
  F        file locator: find a file by name in the tree
  S        shell: run $SHELL, type exit to come back
  Ins      insert / type-over (shown on the status line)
  F1       help (Up/Down move its bar, ESC closes it)
  F10      leave kivo

Keys in the archive window:
  Up/Down PgUp/PgDn Home/End  move      SPACE  tag or untag the member
  T / U    tag / untag every member     E      extract the tagged members
  F        extract to drive A: (ZIP)    V or ENTER  view the member
  ESC      close the window

Environment:
  KIVO_DRIVE_A .. KIVO_DRIVE_Z   map a drive letter to a host directory
                                 (default: C: is the directory kivo starts in)
  NO_COLOR                       set and not empty: no colours
  TERM                           the terminal type
  PAGER                          the program that shows files (less if unset)
  SHELL                          the shell that S starts
  TMPDIR                         where members are unpacked to be viewed

See kivo(1) for more.
)";
}

std::string VersionText() { return "kivo " KIVO_VERSION "\n"; }

}  // namespace kivo

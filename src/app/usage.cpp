#include "app/usage.h"

namespace kivo {

std::string UsageText() {
  return R"(kivo - keyboard-driven file manager and archive browser

usage: kivo [options] [+DRIVES]
       kivo --list FILE     print the listing of a ZIP, QWK, REP or ARC archive
       kivo --help | --version

Options (searched anywhere in the command line, any case):
  /25 /43 /50   screen rows (25 wins over 50, 50 over 43)
  /CO           no bright backgrounds
  /BW           monochrome colours
  /S            accepted; no effect on a terminal
  +ABC...XYZ    drives to show, in that order; must come last

Keys:
  Up/Down PgUp/PgDn Home/End   move in the tree or the file list
  TAB      switch between the tree and the Files window
  ENTER    in the tree: lock or unlock the output path
  + / -    next / previous drive
  SPACE    tag or untag a file
  Del      in the tree: rescan the drive; in the files: delete
  F1       help (ESC closes it)      F10  leave kivo

Drives:
  KIVO_DRIVE_A .. KIVO_DRIVE_Z   map a drive letter to a host directory
                                 (default: C: is the directory kivo starts in)
  NO_COLOR                       no colours
)";
}

std::string VersionText() { return "kivo " KIVO_VERSION "\n"; }

}  // namespace kivo

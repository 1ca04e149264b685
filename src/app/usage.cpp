/*
 * Holds the help texts as literals and joins them on each call. The synopsis serves twice: main
 * prints it alone after a command line error, and the full help embeds it. Nothing here is derived
 * from the option parser or the key tables, so a change to an option, a default or a key has to be
 * repeated in these texts by hand.
 */
#include "app/usage.h"

namespace kivo {

// Kept outside the unnamed namespace because main.cpp calls it too. The text starts directly at
// "usage:" and ends with a line break, so it can follow an error line as it is and callers add
// nothing after it.
std::string UsageSynopsis() {
  return R"(usage: kivo [--dirs=N] [--files=N] [--members=N] [--cache-trees] [/25 /43 /50]
            [/CO] [/BW] [/S] [+DRIVES]
       kivo --list FILE | --list-names FILE
       kivo --help | --version
)";
}

namespace {

// The second raw string opens with a line break; after the one that ends the synopsis, this makes
// the blank line before the options. The defaults 256, 1023 and 256 repeat those of Capacities,
// and the order of the screen rows repeats ParseOptions: "/43 /50" gives 50 rows.
std::string OptionsText() {
  return "kivo - keyboard-driven file manager and archive browser\n\n" + UsageSynopsis() + R"(
Options of kivo's own (exact; a value after = or as the next word):
  --dirs=N          directories in the tree, all drives together (default 256)
  --files=N         files in the Files window (default 1023)
  --members=N       members in the archive window and --list (default 256)
                    N is a positive number, or all for no limit; a pane or
                    window that leaves some out says so and names the option
  --cache-trees     keep every drive's tree file in $XDG_CACHE_HOME/kivo
                    (else ~/.cache/kivo) instead of the drive's root
  --no-cache-trees  keep tree files in the drives' roots (the default)
  --list FILE       print the listing of an archive: ZIP, QWK, REP, ARC, a
                    tarball, 7z, RAR, LHA, ISO, cpio, xar or cab
  --list-names FILE print every member's full stored name, one a line (UTF-8)
  -h, --help        print this help
  -V, --version     print the version
  --                what follows is for the DOS-style options below

DOS-style options (searched anywhere in the rest of the line, any case):
  /25 /43 /50   screen rows (25 wins over 50, 50 over 43)
  /CO           no bright backgrounds
  /BW           monochrome colours
  /S            accepted; no effect on a terminal
  +ABC...XYZ    drives to show, in that order; must come last

)";
}

// Starts without a line break, since the options text already ends with a blank line. Line breaks
// and blanks in a raw string are printed as typed, so the columns must be aligned here in the
// source.
std::string KeysAndEnvironmentText() {
  return R"(Keys in the directory tree:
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
  Z / A    pack the tagged files into a ZIP / ARC archive (ESC stops)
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
  F        extract to drive A: (no ARC) V or ENTER  view the member
  ESC      close the window; while many members are extracted, stop
           (what was extracted stays)

Environment:
  KIVO_OPTIONS                   default options: --dirs, --files, --members,
                                 --cache-trees (the command line wins)
  KIVO_DRIVE_A .. KIVO_DRIVE_Z   map a drive letter to a host directory
                                 (default: C: is the directory kivo starts in)
  NO_COLOR                       set and not empty: no colours
  TERM                           the terminal type (its entry gives the keys)
  LANG, LC_ALL                   a character set other than UTF-8: frames in the
                                 terminal's line drawing, other glyphs as ASCII
  PAGER                          the program that shows files (less if unset)
  SHELL                          the shell that S starts
  TMPDIR                         where members are unpacked to be viewed
  XDG_CACHE_HOME                 the cache directory of --cache-trees
                                 (~/.cache when unset)

See kivo(1) for more.
)";
}

}  // namespace

std::string UsageText() { return OptionsText() + KeysAndEnvironmentText(); }

// KIVO_VERSION has to be a macro for a string literal, because the three neighbouring literals are
// joined at compile time. The blanks around it are needed: written directly after a closing quote,
// the name would be read as a literal suffix.
std::string VersionText() { return "kivo " KIVO_VERSION "\n"; }

}  // namespace kivo

// Command lines as values: which external program runs, on what, and where
// its output goes. Text() gives the line as the command interpreter would be
// handed it, blanks included; the host runs the same command as an argument
// vector, never through a shell, so no character of a name can change what runs.
#pragma once

#include <string>
#include <vector>

namespace kivo {

enum class Program {
  kList,               // "list " + file: the text viewer (the user's pager)
  kRun,                // a program file, by its path or its name
  kZipAdd,             // "pkzip -a -ex " + archive + " " + file: add a file to a ZIP archive
  kArcAdd,             // "pkpak /a " + archive + " " + file: add a file to an ARC archive
  kZipExtract,         // "PKUNZIP /o " + archive + " " + member
  kZipExtractForView,  // "pkunzip /o " + archive + member
  kArcExtract,         // "PKUNPAK /R " + archive + " " + member
  kArcExtractForView,  // "pkunpak /r " + archive + member
  // Members of the archives kivo unpacks itself (tarballs, 7z, RAR ...): no
  // program runs; the line only names what is done.
  kUnpack,             // "unpack " + archive + " " + member
  kUnpackForView,      // "unpack " + archive + member
  kDriveChange,        // "a:", "C:": make that drive current
};

enum class Redirect {
  kNone,     // output to the terminal
  kNullFile, // " > null ": output discarded (the host never makes a file of that name)
  kNulTmp,   // " > Nul.tmp": output to the null device
};

struct Command {
  Program program = Program::kList;
  // The DOS texts the line names, in order, exactly as they stand in it
  // (an archive path keeps the blanks it ends in): the file, or the archive
  // and then the file or member, or the drive.
  std::vector<std::string> operands;
  Redirect redirect = Redirect::kNone;
  // A program run: a prompt shown below its output and waited on before the
  // screen comes back ("" for none). Not part of the line.
  std::string prompt_after{};

  // Returns the command line, blanks included.
  std::string Text() const;
};

// What running a command gave.
struct CommandResult {
  bool started = true;     // false when the program could not be started (missing, not executable)
  int exit_status = 0;     // the program's exit status when it ran
  std::string error;       // why it failed, in words, when it did

  bool ok() const { return started && exit_status == 0; }
};

// Runs commands (and the user's shell) and returns when they have ended.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual CommandResult Run(const Command& command) = 0;
  // Starts the user's shell in the current directory and returns when the user leaves it.
  virtual CommandResult RunShell() = 0;
};

}  // namespace kivo

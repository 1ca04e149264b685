#include "pure/command.h"

namespace kivo {
namespace {

const char* ProgramText(Program program) {
  switch (program) {
    case Program::kList: return "list ";
    case Program::kRun: return "";
    case Program::kZipAdd: return "pkzip -a -ex ";
    case Program::kArcAdd: return "pkpak /a ";
    case Program::kZipExtract: return "PKUNZIP /o ";
    case Program::kZipExtractForView: return "pkunzip /o ";
    case Program::kArcExtract: return "PKUNPAK /R ";
    case Program::kArcExtractForView: return "pkunpak /r ";
    case Program::kUnpack:
    case Program::kUnpackForView: return "unpack ";
    case Program::kDriveChange: return "";
  }
  return "";
}

// Between the archive and the file or member: one blank, except in the
// viewing forms, where the blanks the archive path ends in stand alone.
const char* Separator(Program program) {
  switch (program) {
    case Program::kZipAdd:
    case Program::kArcAdd:
    case Program::kZipExtract:
    case Program::kArcExtract:
    case Program::kUnpack: return " ";
    default: return "";
  }
}

const char* RedirectText(Redirect redirect) {
  switch (redirect) {
    case Redirect::kNone: return "";
    case Redirect::kNullFile: return " > null ";
    case Redirect::kNulTmp: return " > Nul.tmp";
  }
  return "";
}

}  // namespace

std::string Command::Text() const {
  std::string text = ProgramText(program);
  for (size_t i = 0; i < operands.size(); ++i) {
    if (i > 0) text += Separator(program);
    text += operands[i];
  }
  text += RedirectText(redirect);
  return text;
}

}  // namespace kivo

#include "tree/tree_file.h"

namespace kivo {

std::string TreeFileName(std::string_view drive) { return std::string(drive) + "\\kivotree.lst"; }

std::string TreeFileLine(std::string_view path) {
  std::string line(path);
  line += '\0';
  line += "\r\n";
  return line;
}

int ReadTreeFile(std::string_view bytes, DirTree& tree) {
  int added = 0;
  std::string entry;
  bool leading = true;  // still skipping the blanks before an entry
  auto finish = [&] {
    if (!entry.empty() && tree.Append(entry)) ++added;
    entry.clear();
    leading = true;
  };
  for (char c : bytes) {
    if (c == '\r' || c == '\n' || c == ',') {
      finish();
    } else if (c == '\0') {
      continue;
    } else if (c == ' ' && leading) {
      continue;
    } else {
      entry += c;
      leading = false;
    }
    if (tree.full()) return added;
  }
  finish();
  return added;
}

}  // namespace kivo

#include "tree/tree_search.h"

#include <string>

#include "pure/fixed_text.h"

namespace kivo {

int FindFileEntry(const DirTree& tree, int selection, std::string_view spec, bool repeated,
                  const std::function<bool(std::string_view path)>& file_exists) {
  const int count = tree.count();
  if (count == 0 || selection < 1 || selection > count) return 0;
  const auto holds = [&](int d) {
    std::string path(TrimTrailingBlanks(tree.View(d)));
    if (path.empty() || path.back() != '\\') path += '\\';
    path += spec;
    return file_exists(path);
  };
  // The selected entry is tested even for a repeated search, whose result
  // then does not count: one open per directory, as in every search.
  if (holds(selection) && !repeated) return selection;
  for (int d = selection + 1; d <= count; ++d)
    if (holds(d)) return d;
  for (int d = 1; d <= selection; ++d)
    if (holds(d)) return d;
  return 0;
}

}  // namespace kivo

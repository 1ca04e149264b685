/*
 * Turns the characters after the first "+" into drive entries, keeping their order and any
 * repeats: "+GD" gives "G:" and "D:". FromTail falls back to the current drive when NamedInTail
 * finds none.
 */
#include "tree/drive_list.h"

namespace kivo {

DriveList DriveList::NamedInTail(std::string_view tail) {
  DriveList list;
  const size_t plus = tail.find('+');
  if (plus == std::string_view::npos) return list;
  for (char c : tail.substr(plus + 1)) {
    if (list.count() == kCapacity) break;
    list.drives_.push_back(std::string{c, ':'});
  }
  return list;
}

DriveList DriveList::FromTail(std::string_view tail, char current_drive) {
  DriveList list = NamedInTail(tail);
  if (list.empty()) list.drives_.push_back(std::string{current_drive, ':'});
  return list;
}

}  // namespace kivo

// The box that names every member an extraction did not land, each with its
// reason, a page at a time.
#pragma once

#include <string>
#include <vector>

#include "screen/main_screen.h"
#include "screen/modal.h"

namespace kivo {

// One row of the box: the member's name as the listing shows names (code
// page 437) and why it was not extracted.
struct NotExtracted {
  std::string name;
  std::string reason;
};

// The 69-character text of a row: the name cut to 22 characters, two
// blanks, the reason cut to the rest.
std::string NotExtractedRow(const NotExtracted& row);

// Shows the rows in a framed box titled "Not extracted:" over the listing
// window's place, as many as fit, with a line below them that counts them;
// Up, Down, PgUp, PgDn, Home and End move through them when there are more,
// and any other key closes the box. Keys typed before it showed are
// dropped. The caller restores the screen.
void ShowNotExtracted(MainScreen& main, ModalLoop& loop, const std::vector<NotExtracted>& rows);

}  // namespace kivo

/*
 * Picks one of two fixed tables of colours; within the colour table only the selection bar and the
 * input field depend on the second argument.
 */
#include "screen/colour_scheme.h"

namespace kivo {

ColourScheme MakeColourScheme(bool use_colour, int ega_monitor) {
  if (!use_colour) {
    return ColourScheme{
        .normal_text = 0x07, .active_title = 0x0F, .selection_bar = 0x70, .status_text = 0x70,
        .title_row1 = 0x70, .title_row2 = 0xF0, .dialog_text = 0x70, .input_field = 0xF0,
        .shadow = 0xF0, .message_text = 0xF0, .message_shadow = 0x07,
        .pane_frame = {7, 0}, .dialog_frame = {0, 7}, .message_frame = {7, 15},
        .pane_title = 15, .dialog_title = 112, .message_title = 112,
    };
  }
  // Any value but 0 counts, a negative one too. An attribute byte holds the background in its high
  // four bits: the input field's 0xCF is 15 on 12, its 0x4F is 15 on 4.
  const bool bright = ega_monitor != 0;
  return ColourScheme{
      .normal_text = 0x1F, .active_title = 0x4E, .selection_bar = static_cast<uint8_t>(bright ? 0xE1 : 0x71),
      .status_text = 0x2F, .title_row1 = 0x4E, .title_row2 = 0x70, .dialog_text = 0x30,
      .input_field = static_cast<uint8_t>(bright ? 0xCF : 0x4F), .shadow = 0x07, .message_text = 0x21,
      .message_shadow = 0x07,
      .pane_frame = {14, 1}, .dialog_frame = {0, 3}, .message_frame = {14, 2},
      .pane_title = 10, .dialog_title = 1, .message_title = 4,
  };
}

}  // namespace kivo

#include "screen/colour_scheme.h"

namespace kivo {

ColourScheme MakeColourScheme(bool use_colour, int ega_monitor) {
  if (!use_colour) {
    return ColourScheme{
        .NormalText = 0x07, .ActiveTitle = 0x0F, .SelectionBar = 0x70, .StatusText = 0x70,
        .TitleRow1 = 0x70, .TitleRow2 = 0xF0, .DialogText = 0x70, .InputField = 0xF0,
        .Shadow = 0xF0, .MessageText = 0xF0, .MessageShadow = 0x07,
        .PaneFrame = {7, 0}, .DialogFrame = {0, 7}, .MessageFrame = {7, 15},
        .PaneTitle = 15, .DialogTitle = 112, .MessageTitle = 112,
    };
  }
  const bool bright = ega_monitor != 0;
  return ColourScheme{
      .NormalText = 0x1F, .ActiveTitle = 0x4E, .SelectionBar = static_cast<uint8_t>(bright ? 0xE1 : 0x71),
      .StatusText = 0x2F, .TitleRow1 = 0x4E, .TitleRow2 = 0x70, .DialogText = 0x30,
      .InputField = static_cast<uint8_t>(bright ? 0xCF : 0x4F), .Shadow = 0x07, .MessageText = 0x21,
      .MessageShadow = 0x07,
      .PaneFrame = {14, 1}, .DialogFrame = {0, 3}, .MessageFrame = {14, 2},
      .PaneTitle = 10, .DialogTitle = 1, .MessageTitle = 4,
  };
}

}  // namespace kivo

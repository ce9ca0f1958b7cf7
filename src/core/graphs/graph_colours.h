// Bar colours of the frame and GOP graphs, as 0x00BBGGRR values (the layout
// colours are stored in by the settings and the chart code), the darkening of
// the selected bar and the coloured frame-type text of the detail fields.
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

using TGraphColour = uint32_t;  // 0x00BBGGRR

constexpr TGraphColour kGraphRed = 0x0000FF;
constexpr TGraphColour kGraphBlue = 0xFF0000;
constexpr TGraphColour kGraphGreen = 0x008000;
constexpr TGraphColour kGraphGrey = 0x808080;
constexpr TGraphColour kGraphBlack = 0x000000;

// I and SI red, P and SP blue, B green, anything else grey.
TGraphColour FrameTypeColour(int32_t FrameType);
// The colour of an unselected bar: by frame type in the frame graph
// (FormType 0), green for every GOP bar (FormType 1).
TGraphColour BarBaseColour(int32_t FormType, int32_t FrameType);
// The selected bar's colour: each component of a base colour divided by 1.5
// and rounded; any other colour is already dark and stays as it is.
TGraphColour DarkenColour(TGraphColour Colour);

struct TFrameTypeText {
  std::string Text;
  TGraphColour Colour;
};
// "I" red, "P" blue, "B" green, "SP" blue, "SI" red; other codes an empty black text.
TFrameTypeText FrameTypeText(int32_t FrameType);

}  // namespace velarin

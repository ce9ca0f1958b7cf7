#include "graphs/graph_colours.h"

#include <array>

namespace velarin {
namespace {

struct TFrameTypeStyle {
  int32_t FrameType;
  const char* Text;
  TGraphColour Colour;
};

// Frame type codes of the frame list: 0 I, 1 P, 2 B, 3 SI, 4 SP.
constexpr std::array<TFrameTypeStyle, 5> kFrameTypeStyles{{
    {0, "I", kGraphRed},
    {1, "P", kGraphBlue},
    {2, "B", kGraphGreen},
    {3, "SI", kGraphRed},
    {4, "SP", kGraphBlue},
}};

constexpr std::array<TGraphColour, 4> kBaseColours{kGraphRed, kGraphBlue, kGraphGreen, kGraphGrey};

const TFrameTypeStyle* FindStyle(int32_t FrameType) {
  for (const TFrameTypeStyle& style : kFrameTypeStyles)
    if (style.FrameType == FrameType) return &style;
  return nullptr;
}

// c / 1.5 = 2c / 3 rounded to the nearest integer; 2c / 3 is never exactly
// halfway between two integers, so no tie rule is needed.
uint32_t DarkenComponent(uint32_t Component) { return (2 * Component + 1) / 3; }

}  // namespace

TGraphColour FrameTypeColour(int32_t FrameType) {
  const TFrameTypeStyle* style = FindStyle(FrameType);
  return style != nullptr ? style->Colour : kGraphGrey;
}

TGraphColour BarBaseColour(int32_t FormType, int32_t FrameType) {
  return FormType == 0 ? FrameTypeColour(FrameType) : kGraphGreen;
}

TGraphColour DarkenColour(TGraphColour Colour) {
  bool base = false;
  for (TGraphColour c : kBaseColours) base = base || c == Colour;
  if (!base) return Colour;
  const uint32_t r = DarkenComponent(Colour & 0xFF);
  const uint32_t g = DarkenComponent((Colour >> 8) & 0xFF);
  const uint32_t b = DarkenComponent((Colour >> 16) & 0xFF);
  return r | (g << 8) | (b << 16);
}

TFrameTypeText FrameTypeText(int32_t FrameType) {
  const TFrameTypeStyle* style = FindStyle(FrameType);
  if (style == nullptr) return {"", kGraphBlack};
  return {style->Text, style->Colour};
}

}  // namespace velarin

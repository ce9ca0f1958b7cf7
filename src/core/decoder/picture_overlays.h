// What is drawn over a decoded picture from its macroblock records and motion
// vectors: the grid (MBAFF pairs and slice boundaries in colours of their
// own), the macroblock kinds, partitions, QP and bits as heat maps, the
// vectors as arrows and marks on field macroblocks. The snapshot command and
// the picture view draw with the same tables, so the legend and the colours
// never differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/picture_macroblocks.h"
#include "decoder/preview_decoder.h"

namespace velarin {

enum TOverlay : uint32_t {
  kOverlayGrid = 1,
  kOverlayTypes = 2,
  kOverlayPartitions = 4,
  kOverlayQp = 8,
  kOverlayBits = 16,
  kOverlayVectors = 32,
  kOverlayFields = 64,
};
using TOverlaySet = uint32_t;

struct TOverlayInfo {
  TOverlay Overlay;
  const char* Name;   // as the command line names it
  const char* Label;  // as the picture view's toolbar shows it
};
const std::vector<TOverlayInfo>& Overlays();
// "grid,types,mv" to a set; false with the unknown word in Unknown.
bool ParseOverlays(const std::string& List, TOverlaySet& Set, std::string& Unknown);

struct TColour {
  uint8_t R, G, B;
};

// Macroblock kinds as the types overlay colours them; B by the lists its
// partitions predict from.
enum class TMbKind : uint8_t { Intra4x4, Intra8x8, Intra16x16, IntraPCM, P, BL0, BL1, BBi, Skip, Direct, Count };
struct TMbKindInfo {
  const char* Name;
  TColour Colour;
};
TMbKind MbKindOf(const TMacroblock& Mb);
const TMbKindInfo& MbKindInfo(TMbKind Kind);

// The heat maps' scale: 0 blue, through green and yellow, 1 red.
TColour HeatColour(double Value);
// The range a heat map spreads over: QP 0..51; bits from 0 to the picture's largest.
struct THeatRange {
  int32_t Low = 0;
  int32_t High = 0;
};
THeatRange QpRange();
THeatRange BitsRange(const TPictureMacroblocks& Macroblocks);

constexpr TColour kGridColour{0, 0, 0};
constexpr TColour kPairColour{255, 255, 255};  // between MBAFF pairs
constexpr TColour kSliceColour{255, 0, 255};   // between slices
constexpr TColour kPartitionColour{255, 255, 0};
constexpr TColour kFieldColour{0, 255, 255};
constexpr TColour kList0Colour{0, 255, 0};
constexpr TColour kList1Colour{255, 64, 64};

// Where a macroblock lies in the frame, in luma samples: a field picture's
// macroblock covers 32 rows of the frame (every other one).
struct TMbArea {
  int32_t X, Y, Width, Height;
};
TMbArea MbAreaOf(const TPictureMacroblocks& Macroblocks, const TMacroblock& Mb);

// Draws Set over Picture's BGRA pixels.
void PaintOverlays(TPreviewPicture& Picture, const TPictureMacroblocks& Macroblocks, TOverlaySet Set);
// The same over Width x Height pixels of 4 bytes, rows one after the other
// (a window's image, drawn in place), with Vectors the picture's.
void PaintOverlays(uint8_t* Pixels, int32_t Width, int32_t Height, const std::vector<TMotionVectorBlock>& Vectors,
                   const TPictureMacroblocks& Macroblocks, TOverlaySet Set);

}  // namespace velarin

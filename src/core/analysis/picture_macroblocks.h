// The macroblock records of one picture, found by their place: what the
// motion-vector rows and the picture's overlays read beside the decoded
// picture. Places are those of the records (an MBAFF pair's top on the even
// row, its bottom on the odd row below), which is also how the decoder
// library places its blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/macroblock_walk.h"
#include "slice_data/slice_data.h"

namespace velarin {

struct TPlacedMacroblock {
  TMacroblock Mb;
  int32_t Slice = 0;   // the slice of the picture it belongs to, from 0
  int64_t Offset = 0;  // of that slice's unit in the file
};

class TPictureMacroblocks {
 public:
  void Clear();
  // Takes the records of the picture's next slice, the unit at Offset; the
  // picture is a field, or an MBAFF frame, as its header says.
  void AddSlice(const TSliceData& Data, int64_t Offset, bool FieldPicture = false, bool Mbaff = false);
  // The same for a slice of a macroblock walk.
  void AddSlice(const TSliceMacroblocks& Slice);
  const std::vector<TPlacedMacroblock>& All() const { return FMacroblocks; }
  // The macroblock at MbX, MbY in macroblocks, or null.
  const TPlacedMacroblock* At(int32_t MbX, int32_t MbY) const;
  int32_t Slices() const { return static_cast<int32_t>(FSliceOffsets.size()); }
  // Whether the unit at Offset is one of the picture's slices.
  bool HasSlice(int64_t Offset) const;
  // A field picture: each macroblock row stands for two rows of the frame.
  bool FieldPicture() const { return FFieldPicture; }
  bool Mbaff() const { return FMbaff; }

 private:
  bool Place(const TMacroblock& Mb, size_t Index);

  std::vector<TPlacedMacroblock> FMacroblocks;
  // Index + 1 into FMacroblocks by place, row by row, FWidth places a row; 0 for none.
  std::vector<uint32_t> FByPlace;
  int32_t FWidth = 0;
  std::vector<int64_t> FSliceOffsets;
  bool FFieldPicture = false;
  bool FMbaff = false;
};

// The reference index of list List that the block at X, Y (luma samples
// within the macroblock) used: the coded one, 0 where H.264 infers it (P_Skip,
// P_8x8ref0, a single active reference); -1 for direct prediction, whose
// indices the decoder derives and the decoder library does not hand out.
int32_t BlockRefIdx(const TMacroblock& Mb, int List, int X, int Y);

}  // namespace velarin

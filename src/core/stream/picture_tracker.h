// Follows the primary pictures of the base through their slices: which slice
// begins a picture, which picture is the second field of a frame, and which
// slice repeats the start of one its picture already has.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "stream/picture_boundary.h"

namespace velarin {

struct TPictureStep {
  bool NewPicture = false;   // the slice begins a primary picture
  bool SecondField = false;  // that picture is the second field of a frame
  // A primary slice at a first_mb_in_slice an earlier slice of its picture
  // began at: its macroblocks are coded twice.
  bool RepeatedSlice = false;
};

class TPictureTracker {
 public:
  TPictureStep Take(const TSliceKey& Key, uint32_t first_mb_in_slice);
  // A picture has begun and no Close came since.
  bool Open() const { return FOpen; }
  // The first slice of the open (or last) picture.
  const TSliceKey& Picture() const { return FPicture; }
  // Primary pictures begun, fields counted singly, and frames (a field pair once).
  int64_t Pictures() const { return FPictures; }
  int64_t Frames() const { return FFrames; }

 private:
  bool FOpen = false;
  TSliceKey FPicture{};
  bool FSecondField = false;
  std::unordered_set<uint32_t> FFirstMbs;  // of the open picture's primary slices
  int64_t FPictures = 0;
  int64_t FFrames = 0;
};

}  // namespace velarin

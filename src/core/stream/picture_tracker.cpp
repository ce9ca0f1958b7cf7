#include "stream/picture_tracker.h"

namespace velarin {

TPictureStep TPictureTracker::Take(const TSliceKey& Key, uint32_t first_mb_in_slice) {
  TPictureStep step;
  if (Key.redundant_pic_cnt > 0) return step;
  step.NewPicture = !FOpen || FirstSliceOfNewPicture(FPicture, Key);
  if (step.NewPicture) {
    step.SecondField = FPictures > 0 && SecondFieldOf(FPicture, FSecondField, Key);
    ++FPictures;
    if (!step.SecondField) ++FFrames;
    FOpen = true;
    FPicture = Key;
    FSecondField = step.SecondField;
    FFirstMbs.clear();
  } else {
    step.RepeatedSlice = FFirstMbs.contains(first_mb_in_slice);
  }
  FFirstMbs.insert(first_mb_in_slice);
  return step;
}

}  // namespace velarin

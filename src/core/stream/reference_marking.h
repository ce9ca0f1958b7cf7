// The reference pictures of the decoded picture buffer and how each picture
// changes them: the IDR reset, frames inferred for gaps in frame_num, the
// sliding window and the memory management operations, for frames, fields and
// field pairs. Pictures are fed in decode order; the state between two
// pictures is what the next picture's reference lists are built from.
#pragma once

#include <cstdint>
#include <vector>

#include "syntax/dec_ref_pic_marking.h"
#include "syntax/seq_parameter_set_data.h"

namespace velarin {

enum class TRefUse : uint8_t { Unused, ShortTerm, LongTerm };

// Index of a field in the per-field arrays.
constexpr int kTopField = 0;
constexpr int kBottomField = 1;

// One frame store that holds a reference: a frame, a complementary field pair
// or a single field.
struct TRefFrame {
  uint32_t FrameNum;
  uint32_t LongTermFrameIdx;
  TRefUse Use[2];    // per field: a frame's two fields share their marking
  bool Decoded[2];   // the fields it holds
  int64_t Poc[2];    // TopFieldOrderCnt, BottomFieldOrderCnt
  bool NonExisting;  // inferred for a gap in frame_num: it has no order count
};

// What a picture's first slice says for marking.
struct TMarkedPicture {
  bool IDR;
  uint32_t nal_ref_idc;
  uint32_t frame_num;
  bool field_pic_flag;
  bool bottom_field_flag;
  bool SecondField;  // it completes the frame of the field before it, as the stream model pairs fields
  int64_t TopPoc;                       // frames and top fields
  int64_t BottomPoc;                    // frames and bottom fields
  const Tdec_ref_pic_marking* Marking;  // read by Begin only; nullptr for none
};

// No MaxLongTermFrameIdx: long-term references are not allowed.
constexpr int64_t kNoLongTermFrameIndices = -1;

class TReferenceMarking {
 public:
  // Before the picture's slices: frames inferred for a gap in frame_num take
  // their place, and the picture is placed as the second field of a pair or
  // as a picture of its own. Its marking operations are kept for End.
  void Begin(const Tseq_parameter_set_data& SPS, const TMarkedPicture& Picture);
  // After the picture: its marking operations, then its own marking.
  void End();

  const std::vector<TRefFrame>& Frames() const { return FFrames; }
  int64_t MaxLongTermFrameIdx() const { return FMaxLongTermFrameIdx; }
  // Whether the last picture that ended was a reference picture.
  bool LastWasReference() const { return FLastReference; }
  // Whether the last picture ended with memory_management_control_operation 5.
  bool LastHadMMCO5() const { return FLastHadMMCO5; }

 private:
  struct TOperation {
    uint32_t Op, DifferenceOfPicNums, LongTermPicNum, LongTermFrameIdx, MaxLongTermFrameIdxPlus1;
  };

  void FillGap(int64_t MaxFrameNum);
  void SlidingWindow();
  void Operation(const TOperation& Command);
  void FreeLongTermIndex(uint32_t Idx, int32_t KeepStore);
  void MarkCurrent(TRefUse Use, uint32_t LongTermFrameIdx);
  void AfterMMCO5();
  void Trim();
  void DropUnused();
  int64_t FrameNumWrap(const TRefFrame& Frame) const;
  int32_t CurrentParity() const { return FPicture.bottom_field_flag ? kBottomField : kTopField; }
  // The store and field (-1: both) a picture number names, or store -1.
  struct TTarget {
    int32_t Store;
    int32_t Field;
  };
  TTarget FindShortTerm(int64_t PicNum) const;
  TTarget FindLongTerm(int64_t LongTermPicNum) const;
  void Unmark(const TTarget& Target);

  std::vector<TRefFrame> FFrames;
  int64_t FMaxLongTermFrameIdx = kNoLongTermFrameIndices;
  int64_t FMaxFrameNum = 16;
  uint32_t FMaxRefFrames = 1;
  TMarkedPicture FPicture{};
  bool FLongTermReference = false;  // long_term_reference_flag of an IDR picture
  bool FAdaptive = false;
  std::vector<TOperation> FOperations;
  int32_t FFirstFieldStore = -1;  // the store of the current picture's first field, when it is the second
  int32_t FCurrentStore = -1;     // the store the current picture was marked in
  bool FCurrentMarked = false;
  bool FLastHadMMCO5 = false;
  bool FHasPrevRefFrameNum = false;
  uint32_t FPrevRefFrameNum = 0;
  bool FLastReference = false;
};

// FrameNumWrap of a short-term reference seen from the current picture.
int64_t FrameNumWrapOf(uint32_t FrameNum, uint32_t CurrentFrameNum, int64_t MaxFrameNum);
// PicNum (or LongTermPicNum) of a field of a store: 2 * number + 1 for the
// current picture's parity, 2 * number for the other; frames use the number itself.
int64_t FieldNumber(int64_t Number, bool SameParity);

}  // namespace velarin

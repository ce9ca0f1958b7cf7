// The picture timeline: one record per coded picture (frame or field) of the
// base view or layer, in decode order, with its order count, display order,
// slice QPs, decode and presentation times and the timing SEI the HRD model
// reads. Like the frame list it grows in passes while the indexer extends the
// map; each pass resumes where the previous one stopped, reading the units it
// needs (parameter sets, SEI, slice headers) from the file once.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/picture_order_count.h"
#include "analysis/unit_reader.h"
#include "index/h264_map.h"
#include "io/read_only_file.h"
#include "stream/ref_pic_lists.h"
#include "stream/stream_model.h"
#include "syntax/hrd_parameters.h"

namespace velarin {

enum class TPictureStructure : uint8_t { Frame, TopField, BottomField, MBAFFFrame };
const char* PictureStructureName(TPictureStructure Structure);
bool IsField(TPictureStructure Structure);

// Not known (no timing in the stream, or not yet known).
constexpr double kNoTime = NAN;
inline bool HasTime(double Seconds) { return !std::isnan(Seconds); }

struct TPictureRecord {
  int64_t Offset;        // first byte of the first unit of its access unit
  int64_t Size;          // bytes up to the next picture (the last: to the end of its last unit)
  int64_t VclBytes;      // bytes of its VCL and filler units, start codes left out (what the VCL HRD counts)
  int64_t FirstUnit;     // map index of that first unit
  int64_t DisplayOrder;  // rank in output order over the whole stream; -1 until its sequence is complete
  int64_t TopPoc;        // TopFieldOrderCnt (frames and top fields)
  int64_t BottomPoc;     // BottomFieldOrderCnt (frames and bottom fields)
  int64_t Poc;           // PicOrderCnt
  int32_t FrameNum;
  int32_t Sequence;  // output period: a new one starts at each IDR and memory_management_control_operation 5
  TPictureStructure Structure;
  uint8_t SliceTypes;  // bit per frame type of its slices: 1 I, 2 P, 4 B, 8 SI, 16 SP
  uint8_t NalRefIdc;
  bool IDR;
  bool SecondField;  // the second field of a field pair
  bool HasMMCO5;
  int32_t SliceCount;
  int32_t QpMin;  // SliceQPY = 26 + pic_init_qp_minus26 + slice_qp_delta
  int32_t QpMax;
  int64_t QpSum;
  int32_t OtherLayerUnits;   // coded slices of other views and layers (type 20) in its access unit
  int32_t RecoveryFrameCnt;  // of a recovery point SEI in its access unit, else -1
  int32_t BufferingPeriod;   // index in Timeline.BufferingPeriods(), else -1
  int64_t CpbRemovalDelay;   // of its pic timing SEI, else -1
  int64_t DpbOutputDelay;
  double Dts;        // seconds
  double Pts;        // seconds
  double ClockTime;  // first clock timestamp of its pic timing SEI, seconds
  // Order counts of RefPicList0 of its first slice, then "|" and those of
  // RefPicList1 for a B slice: "8 4|16"; "-" for an entry without a picture.
  std::string RefPocs;
};

double QpAverage(const TPictureRecord& Picture);
// The frame types of a picture's slices as "I+P": SliceTypes bits in I, P, B, SI, SP order.
std::string SliceTypesText(uint8_t Mask);
// Index of the picture whose bytes hold Offset, or -1.
int64_t FindPictureAt(const std::vector<TPictureRecord>& Pictures, int64_t Offset);

// The HRDs of the SPS in force at a buffering period, with its initial delays.
struct TBufferingPeriodRecord {
  int64_t Picture;  // index of the picture it belongs to
  bool NalHrd;      // VUI nal_hrd_parameters_present_flag
  bool VclHrd;
  bool LowDelay;  // VUI low_delay_hrd_flag: big pictures may be removed late
  Thrd_parameters Nal;
  Thrd_parameters Vcl;
  uint32_t InitialDelayNal[kMaxCpbCount];
  uint32_t InitialOffsetNal[kMaxCpbCount];
  uint32_t InitialDelayVcl[kMaxCpbCount];
  uint32_t InitialOffsetVcl[kMaxCpbCount];
};

// What the stream says about timing and limits, from the SPS of the first picture.
struct TStreamTiming {
  bool Known = false;  // an SPS governed a picture
  uint32_t profile_idc = 0;
  uint32_t level_idc = 0;
  uint32_t constraint_set3_flag = 0;
  double Tick = 0;  // num_units_in_tick / time_scale; 0 without VUI timing
  bool FixedFrameRate = false;
};

// Told the reference lists of every slice the timeline takes, by map index.
using TSliceListsObserver = std::function<void(int64_t Index, const TRefPicLists& Lists)>;
// Told the reference marking after each picture's own marking took effect.
using TMarkingObserver = std::function<void(const TReferenceMarking& Marking)>;

class TPictureTimelineBuilder {
 public:
  explicit TPictureTimelineBuilder(const TReadOnlyFile& File);
  ~TPictureTimelineBuilder();
  // Takes in map records [previous Count, Count); Finished says the map is
  // complete, which closes the last picture and makes the timeline ready.
  void Update(const TMapRecordReader& Records, int64_t Count, bool Finished);
  // The same for the next unit of the stream, whose bytes the caller reads,
  // after Model took it as Step: the caller's walk of the stream builds the
  // timeline alongside. Finish closes the timeline after the last unit.
  void Follow(const TH264Map& Unit, const TUnitStep& Step, const TStreamModel& Model, const TRbspRead& Read);
  void Finish();
  const std::vector<TPictureRecord>& Pictures() const { return FPictures; }
  const std::vector<TBufferingPeriodRecord>& BufferingPeriods() const { return FBufferingPeriods; }
  const TStreamTiming& Timing() const { return FTiming; }
  bool Ready() const { return FReady; }
  // Map records taken in so far.
  int64_t Taken() const { return FTaken; }
  // A file cut to End bytes after the map was read: only the pictures whose
  // bytes all lie before End are left, with their buffering periods.
  void CutAt(int64_t End);
  // Builds the lists of every slice, not only of each picture's first, for Observer.
  void ObserveSliceLists(TSliceListsObserver Observer) { FSliceLists = std::move(Observer); }
  void ObserveMarking(TMarkingObserver Observer) { FMarked = std::move(Observer); }

 private:
  struct TState;
  void TakeSlice(const TH264Map& Unit, int64_t Index, const TUnitStep& Step, const TStreamModel& Model);
  void TakeSEI(const uint8_t* Rbsp, int32_t Size, const Tseq_parameter_set_rbsp& SPS);
  void Emit();
  void SetTimes(TPictureRecord& Picture);
  void CloseSequence();
  void EndMarking();

  TUnitReader FReader;
  std::unique_ptr<TState> FState;
  std::vector<TPictureRecord> FPictures;
  std::vector<TBufferingPeriodRecord> FBufferingPeriods;
  TStreamTiming FTiming;
  TSliceListsObserver FSliceLists;
  TMarkingObserver FMarked;
  int64_t FTaken = 0;
  bool FReady = false;
};

}  // namespace velarin

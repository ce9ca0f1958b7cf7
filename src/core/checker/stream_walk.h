// One walk of the checker: takes each unit the scanner finds, reads what the
// checks need and hands it to the check groups.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/picture_timeline.h"
#include "checker/access_unit_order_checks.h"
#include "checker/check_context.h"
#include "checker/nal_checks.h"
#include "checker/sei_checks.h"
#include "checker/slice_data_checks.h"
#include "checker/slice_header_checks.h"
#include "checker/unit_bytes.h"
#include "slice_data/partition_group.h"
#include "index/window_scanner.h"

namespace velarin {

class TStreamWalk : public TUnitSink {
 public:
  // Pictures the timeline keeps for the HRD at most (about 1 GiB of records).
  static constexpr size_t kMaxTimelinePictures = size_t{1} << 23;

  // With Timeline the walk builds the picture timeline alongside, for the
  // HRD. Slices' data are read on SliceDataWorkers threads (see TSliceDataWorkers).
  TStreamWalk(const TReadOnlyFile& File, TCheckContext& Context, std::atomic<int64_t>& Done,
              const std::atomic<bool>& Stop, bool Timeline, int SliceDataWorkers);
  bool OnUnit(const TH264Map& Unit, uint8_t Header, const uint8_t* Whole) override;
  // After the last unit, before any other check: the checks of the slices
  // still being read, and the findings held for them.
  void CatchUp();
  // After the walk: the stream's summary.
  void Finish(int64_t FileSize);
  // The picture timeline of the whole stream, finished; null when the walk
  // built none or the stream had more pictures than it keeps.
  TPictureTimelineBuilder* Timeline();
  // The offset of each primary picture's first slice, in decoding order
  // (kept for the decode check only).
  const std::vector<int64_t>& PictureOffsets() const { return FPictureOffsets; }

 private:
  // Reads the unit, scans its bytes and fills FUnit; false when it has no header byte.
  bool ReadUnit(const TH264Map& Unit);
  // The RBSP of the unit's first Bytes bytes into FRbsp.
  void MakeRbsp(int64_t Bytes);
  // Hands the unit to the stream model (and the timeline).
  TUnitStep Follow();
  void TakeSPS();
  void TakePPS();
  void TakeSubsetSPS();
  void TakeSlice();
  // Has the slice's data read whole for the slice data checks; a partition
  // A's once its group of partitions has ended.
  void CheckSliceData(bool NewPicture);
  // A job for the slice of Bytes bytes of the unit at Offset in picture Frame.
  TSliceDataJob& SliceDataJob(int64_t Bytes, int64_t Offset, int64_t Frame, bool NewPicture);
  void ReadSliceData(TSliceDataJob& Job);
  // The checks of a slice read, in stream order: its findings go before
  // those held since it was handed in.
  bool CheckReadSlice(const TSliceDataJob& Job);
  // Once no slice is being read, the findings held go out, and the next
  // go out at once.
  void SendWhenIdle();
  // Makes the unit's RBSP whole; false, with a warning, for a unit too long to check.
  bool WholeRbsp();
  void ClosePartitions();
  void SummariseSPS(const Tseq_parameter_set_data& SPS);

  const TReadOnlyFile& FFile;
  TCheckContext& FContext;
  std::atomic<int64_t>& FDone;
  const std::atomic<bool>& FStop;
  TUnitBytes FBytes;
  TCheckedUnit FUnit{};
  TEmulationScan FScan;
  std::vector<uint8_t> FRaw;
  std::vector<uint8_t> FRbsp;
  int64_t FDataEnd = 0;    // the unit's bytes up to its last non-zero byte
  int64_t FReadBytes = 0;  // of the unit's bytes, those FRbsp holds
  TStreamModel FModel;
  std::unique_ptr<TPictureTimelineBuilder> FTimeline;
  bool FTimelineComplete = true;

  TSliceHeaderChecks FSliceChecks;
  TSliceDataWorkers FSliceDataWorkers;
  const TSliceDataWorkers::TTaker FCheckSliceData = [this](const TSliceDataJob& Job) { return CheckReadSlice(Job); };
  TSliceDataChecks FSliceDataChecks;
  // The open partition A: where it is and whether it began a picture.
  TPartitionGroup FPartitions;
  int64_t FPartitionOffset = 0;
  int64_t FPartitionFrame = 0;
  bool FPartitionNewPicture = false;
  TAccessUnitOrderChecks FOrderChecks;
  TSeiChecks FSeiChecks;

  std::vector<int64_t> FPictureOffsets;
  int64_t FUnitCount = 0;
  int64_t FFirstOffset = -1;
};

}  // namespace velarin

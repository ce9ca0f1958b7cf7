#include "analysis/macroblock_walk.h"

#include "analysis/slice_data_workers.h"
#include "analysis/unit_reader.h"
#include "slice_data/partition_group.h"
#include "stream/read_sizes.h"

namespace velarin {

bool WalkMacroblocks(const TReadOnlyFile& File, const TMapRecordReader& Records, int64_t Count,
                     const TSliceMacroblocksObserver& OnSlice, int Workers, const TSliceWanted& Wanted) {
  TUnitReader reader(File);
  TStreamModel model;
  TSliceDataWorkers workers(Workers);
  TPartitionGroup partitions;
  int64_t partitionUnit = -1, partitionOffset = 0;
  int64_t index = 0;
  bool stopped = false;
  const auto take = [&](const TSliceDataJob& Job) {
    const TSliceContext& c = Job.Slice();
    stopped = !OnSlice(TSliceMacroblocks{c.Picture, Job.Unit, Job.Offset, Job.SliceInPicture, &c, &Job.Data()});
    return !stopped;
  };
  // A job for the slice the model took last, at Unit and Offset, the
  // SliceInPicture-th of its picture, of Bytes bytes.
  const auto job = [&](int64_t Unit, int64_t Offset, int32_t SliceInPicture, int64_t Bytes) {
    TSliceDataJob* free = workers.Free(Bytes, take);
    if (free != nullptr) {
      free->Unit = Unit;
      free->Offset = Offset;
      free->SliceInPicture = SliceInPicture;
    }
    return free;
  };
  int64_t picture = -1;
  int32_t sliceInPicture = 0, partitionSlice = 0;
  // The model still holds partition A's slice until the unit after its group is taken.
  const auto closePartitions = [&] {
    if (!partitions.Open()) return true;
    partitions.Close();
    TSliceDataJob* next = job(partitionUnit, partitionOffset, partitionSlice, partitions.Bytes());
    if (next == nullptr) return false;
    next->Take(model, partitions);
    return workers.Read(next, take);
  };
  ReadUnits(reader, Records, 0, Count, SliceDataReadBytes, [&](const TH264Map& Unit, const TRbspRead& Read) {
    const int64_t unitIndex = index++;
    const uint32_t type = static_cast<uint32_t>(Unit.NALUnitType) & 0x1F;
    if (partitions.Open() && ContinuesPartitionGroup(type)) {
      if (IsPartitionBOrC(type) && reader.Read(Unit, kWholeUnit)) partitions.Take(type, reader.Data(), reader.Size());
    } else if (!closePartitions()) {
      return false;
    }
    const TUnitStep step = model.Take(type, Unit.Offset, Read);
    // A header that ended early leaves no place where its data begin.
    const TSliceContext& c = model.Slice();
    if (!CarriesSliceData(type) || step.Slice != TSliceParse::Parsed || !c.Complete) return true;
    sliceInPicture = c.Picture == picture ? sliceInPicture + 1 : 0;
    picture = c.Picture;
    if (Wanted && !Wanted(c, unitIndex, Unit.Offset)) return true;
    if (!reader.Read(Unit, kWholeUnit)) return true;
    if (type == 2) {
      partitions.Begin(reader.Data(), reader.Size(), c.slice_id, *c.Sets.SPS, *c.Sets.PPS);
      partitionUnit = unitIndex;
      partitionOffset = Unit.Offset;
      partitionSlice = sliceInPicture;
      return true;
    }
    TSliceDataJob* next = job(unitIndex, Unit.Offset, sliceInPicture, reader.Size());
    if (next == nullptr) return false;
    next->Take(model, reader.Data(), reader.Size());
    return workers.Read(next, take);
  });
  return !stopped && closePartitions() && workers.Finish(take);
}

}  // namespace velarin

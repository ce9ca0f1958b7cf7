#include "analysis/macroblock_walk.h"

#include "analysis/unit_reader.h"
#include "slice_data/partition_group.h"
#include "stream/read_sizes.h"

namespace velarin {

bool WalkMacroblocks(const TReadOnlyFile& File, const TMapRecordReader& Records, int64_t Count,
                     const TSliceMacroblocksObserver& OnSlice) {
  TUnitReader reader(File);
  TStreamModel model;
  TSliceData data;
  TPartitionGroup partitions;
  int64_t partitionUnit = -1, partitionOffset = 0;
  bool stopped = false;
  int64_t index = 0;
  const auto read = [&](TSliceDataInput& Input, int64_t Unit, int64_t Offset) {
    const TSliceContext& c = model.Slice();
    Input.DataBit = c.HeaderBits;
    Input.nal_unit_type = c.nal_unit_type;
    Input.SPS = c.Sets.SPS;
    Input.PPS = c.Sets.PPS;
    Input.Header = &c.Header;
    ReadSliceData(Input, data);
    stopped = !OnSlice(TSliceMacroblocks{c.Picture, Unit, Offset, &c, &data});
    return !stopped;
  };
  // The model still holds partition A's slice until the unit after its group is taken.
  const auto closePartitions = [&] {
    if (!partitions.Open()) return true;
    partitions.Close();
    TSliceDataInput input;
    partitions.Fill(input);
    return read(input, partitionUnit, partitionOffset);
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
    if (!reader.Read(Unit, kWholeUnit)) return true;
    if (type == 2) {
      partitions.Begin(reader.Data(), reader.Size(), c.slice_id, *c.Sets.SPS, *c.Sets.PPS);
      partitionUnit = unitIndex;
      partitionOffset = Unit.Offset;
      return true;
    }
    TSliceDataInput input;
    input.Rbsp = reader.Data();
    input.Size = reader.Size();
    return read(input, unitIndex, Unit.Offset);
  });
  return !stopped && closePartitions();
}

}  // namespace velarin

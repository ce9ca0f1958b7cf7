#include "analysis/macroblock_walk.h"

#include "analysis/unit_reader.h"
#include "stream/read_sizes.h"

namespace velarin {

bool WalkMacroblocks(const TReadOnlyFile& File, const TMapRecordReader& Records, int64_t Count,
                     const TSliceMacroblocksObserver& OnSlice) {
  TUnitReader reader(File);
  TStreamModel model;
  TSliceData data;
  bool stopped = false;
  int64_t index = 0;
  ReadUnits(reader, Records, 0, Count, SliceDataReadBytes, [&](const TH264Map& Unit, const TRbspRead& Read) {
    const int64_t unitIndex = index++;
    const uint32_t type = static_cast<uint32_t>(Unit.NALUnitType);
    const TUnitStep step = model.Take(type, Unit.Offset, Read);
    // A header that ended early leaves no place where its data begins.
    const TSliceContext& c = model.Slice();
    if (!CarriesSliceData(type & 0x1F) || step.Slice != TSliceParse::Parsed || !c.Complete) return true;
    if (!reader.Read(Unit, kWholeUnit)) return true;
    const TSliceDataInput input{reader.Data(), reader.Size(), c.HeaderBits, c.nal_unit_type,
                                c.Sets.SPS,    c.Sets.PPS,    &c.Header};
    ReadSliceData(input, data);
    stopped = !OnSlice(TSliceMacroblocks{c.Picture, unitIndex, Unit.Offset, &c, &data});
    return !stopped;
  });
  return !stopped;
}

}  // namespace velarin

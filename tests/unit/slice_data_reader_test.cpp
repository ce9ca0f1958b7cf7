// The slice data reader against parameter sets and headers outside what H.264
// allows, as damaged sets can leave them: it refuses them at once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "bitstream/bit_stream4.h"
#include "slice_data/slice_data.h"

namespace velarin {
namespace {

struct TRecords {
  std::unique_ptr<Tseq_parameter_set_rbsp> SPS = std::make_unique<Tseq_parameter_set_rbsp>();
  std::unique_ptr<Tpic_parameter_set_rbsp> PPS = std::make_unique<Tpic_parameter_set_rbsp>();
  Tslice_header Header{};
  TRecords() {
    Tseq_parameter_set_data& s = SPS->seq_parameter_set_data;
    s.chroma_format_idc = 1;
    s.ChromaArrayType = 1;
    s.frame_mbs_only_flag = 1;
    s.PicWidthInMbs = 11;
    s.PicHeightInMapUnits = 9;
    s.PicSizeInMapUnits = 99;
    Header.slice_type = 7;  // I
  }
};

TEST(SliceDataReader, SetsOutsideTheirRangesAreRefused) {
  struct TCase {
    const char* Name;
    std::function<void(TRecords&)> Change;
    const char* Clause;
  };
  const TCase cases[] = {
      // A box-out map walks such a picture once per ring: the side a level allows bounds it.
      {"a picture one macroblock wide and 28415 high with a box-out map",
       [](TRecords& r) {
         r.SPS->seq_parameter_set_data.PicWidthInMbs = 1;
         r.SPS->seq_parameter_set_data.PicHeightInMapUnits = 28415;
         r.SPS->seq_parameter_set_data.PicSizeInMapUnits = 28415;
         r.PPS->num_slice_groups_minus1 = 1;
         r.PPS->slice_group_map_type = 3;
         r.PPS->SliceGroupChangeRate = 1;
         r.Header.slice_group_change_cycle = 28415;
       },
       "A.3.1"},
      {"a picture of no width", [](TRecords& r) { r.SPS->seq_parameter_set_data.PicWidthInMbs = 0; }, "A.3.1"},
      {"a chroma format past 4:4:4", [](TRecords& r) { r.SPS->seq_parameter_set_data.ChromaArrayType = 7; }, "7.4.2"},
      {"a slice type past 9", [](TRecords& r) { r.Header.slice_type = 12; }, "7.4.2"},
      {"33 active references", [](TRecords& r) {
         r.Header.slice_type = 5;
         r.Header.num_ref_idx_active_override_flag = 1;
         r.Header.num_ref_idx_l0_active_minus1 = 32;
       },
       "7.4.2"},
      {"SliceQPY above 51", [](TRecords& r) { r.Header.slice_qp_delta = 30; }, "7.4.3"},
  };
  const std::vector<uint8_t> unit = {0x65, 0x88, 0x84, 0x00, 0x80, 0, 0, 0, 0};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecords records;
    c.Change(records);
    TSliceDataInput input;
    input.Rbsp = unit.data();
    input.Size = static_cast<int32_t>(unit.size()) - kBitStreamGuardBytes;
    input.DataBit = 16;
    input.nal_unit_type = 5;
    input.SPS = records.SPS.get();
    input.PPS = records.PPS.get();
    input.Header = &records.Header;
    TSliceData data;
    EXPECT_FALSE(ReadSliceData(input, data));
    EXPECT_EQ(data.Error.Clause, c.Clause) << data.Error.Reason;
    EXPECT_TRUE(data.Macroblocks.empty());
  }
}

}  // namespace
}  // namespace velarin

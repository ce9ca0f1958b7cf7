// The slice data reader over arbitrary slice bytes against parameter sets
// parsed from bytes of the input: the macroblock records, and the tree's
// elements of one macroblock. Built twice, with the PPS forced to CAVLC
// (fuzz_slice_data_cavlc) and to CABAC (fuzz_slice_data_cabac), so that each
// entropy reader gets every input.
#include <cstdint>
#include <memory>
#include <vector>

#include "bitstream/bit_stream4.h"
#include "fuzz_input.h"
#include "log.h"
#include "slice_data/slice_data.h"
#include "slice_data/slice_data_tree.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/slice_header.h"

namespace {

using namespace velarin;

using fuzz::Point;
using fuzz::TInput;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogToStderr(false);
  return 0;
}

// Layout: SPS length, SPS RBSP, PPS length, PPS RBSP, the slice unit's RBSP
// from its header byte on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TInput input{Data, Size};
  auto sps = std::make_unique<Tseq_parameter_set_rbsp>();
  auto pps = std::make_unique<Tpic_parameter_set_rbsp>();
  TBitStream4 reader;
  const auto spsBytes = input.Bytes(input.Byte());
  if (!Point(reader, spsBytes) || !Parse_seq_parameter_set_rbsp(reader, *sps)) return 0;
  const auto ppsBytes = input.Bytes(input.Byte());
  if (!Point(reader, ppsBytes) ||
      !Parse_pic_parameter_set_rbsp(reader, sps->seq_parameter_set_data.chroma_format_idc, *pps))
    return 0;
  pps->entropy_coding_mode_flag = VELARIN_FUZZ_CABAC;
  const auto unit = input.Bytes(Size);
  if (!Point(reader, unit, 1)) return 0;
  const uint32_t nal_unit_type = unit[0] & 0x1F;
  if (nal_unit_type != 1 && nal_unit_type != 5) return 0;
  auto header = std::make_unique<Tslice_header>();
  if (!Parse_slice_header(reader, nal_unit_type, (unit[0] >> 5) & 3, *header, *pps, *sps) || reader.ReadPastEnd())
    return 0;

  TSliceDataInput slice;
  slice.Rbsp = unit.data();
  slice.Size = static_cast<int32_t>(unit.size() - kBitStreamGuardBytes);
  slice.DataBit = 8 + int64_t{reader.ByteIndex()} * 8 + reader.BitsTaken();
  slice.nal_unit_type = nal_unit_type;
  slice.SPS = sps.get();
  slice.PPS = pps.get();
  slice.Header = header.get();
  TSliceData data;
  ReadSliceData(slice, data);
  if (!data.Macroblocks.empty()) {
    TSyntaxTree tree;
    const TNodeId node = tree.AddChild(kNoNode, "macroblock_layer( )");
    AddMacroblockElements(tree, node, slice, static_cast<int32_t>(data.Macroblocks.size() / 2));
  }
  return 0;
}

// Every AVC syntax structure the tree shows, parsed and presented from
// arbitrary unit bytes against arbitrary parameter sets: either sets parsed
// from bytes of the input, or records whose every field holds an arbitrary
// value (as a corrupt stream could leave them).
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bitstream/bit_stream4.h"
#include "fuzz_input.h"
#include "log.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/sei_rbsp.h"
#include "syntax/seq_parameter_set_extension_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/slice_header.h"
#include "syntax/slice_layer_without_partitioning_rbsp.h"

namespace {

using namespace velarin;

using fuzz::Point;
using fuzz::TInput;

template <class T>
void FillArbitrary(T& Record, uint64_t Seed) {
  auto* bytes = reinterpret_cast<uint8_t*>(&Record);
  for (size_t i = 0; i < sizeof(T); ++i) {
    Seed = Seed * 6364136223846793005ull + 1442695040888963407ull;
    // Mostly small values, sometimes huge ones, as a broken stream would give.
    bytes[i] = static_cast<uint8_t>((Seed >> 56) & ((Seed >> 40) % 7 == 0 ? 0xFF : 0x07));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogToStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TInput input{Data, Size};
  const uint8_t header = input.Byte();
  const uint8_t mode = input.Byte();
  const uint32_t nal_ref_idc = (header >> 5) & 3;
  const uint32_t nal_unit_type = header & 0x1F;

  auto sps = std::make_unique<Tseq_parameter_set_rbsp>();
  auto pps = std::make_unique<Tpic_parameter_set_rbsp>();
  TBitStream4 reader;
  if (mode & 1) {
    uint64_t seed = 0;
    for (int i = 0; i < 8; ++i) seed = seed << 8 | input.Byte();
    FillArbitrary(*sps, seed);
    FillArbitrary(*pps, ~seed);
    pps->_more_rbsp_data = (seed & 1) != 0;  // a bool holds 0 or 1 only
  } else {
    const auto spsBytes = input.Bytes(input.Byte());
    if (Point(reader, spsBytes)) Parse_seq_parameter_set_rbsp(reader, *sps);
    const auto ppsBytes = input.Bytes(input.Byte());
    if (Point(reader, ppsBytes))
      Parse_pic_parameter_set_rbsp(reader, sps->seq_parameter_set_data.chroma_format_idc, *pps);
  }
  const auto payload = input.Bytes(Size);
  if (!Point(reader, payload)) return 0;

  TSyntaxTree tree;
  const TNodeId root = tree.AddChild(kNoNode, "NAL");
  switch (nal_unit_type) {
    case 1:
    case 5:
    case 19: {
      auto slice = std::make_unique<Tslice_layer_without_partitioning_rbsp>();
      Parse_slice_layer_without_partitioning_rbsp(reader, *slice, *sps, nal_ref_idc, nal_unit_type, *pps);
      Update_TreeView_slice_layer_without_partitioning_rbsp(tree, root, *slice, nal_ref_idc, nal_unit_type, *pps, *sps);
      break;
    }
    case 2:
    case 20: {
      auto header_record = std::make_unique<Tslice_header>();
      Parse_slice_header(reader, nal_unit_type, nal_ref_idc, *header_record, *pps, *sps, mode >> 7);
      Update_TreeView_slice_header(tree, root, nal_unit_type, *header_record, *pps, *sps, nal_ref_idc, mode >> 7);
      reader.Read_ue();
      break;
    }
    case 6: {
      Tsei_rbsp sei;
      Parse_sei_rbsp(reader, *sps, *pps, 6, nullptr, nullptr, sei);
      Update_TreeView_sei_rbsp(tree, root, *sps, *pps, 6, nullptr, nullptr, sei);
      break;
    }
    case 7:
      Parse_seq_parameter_set_rbsp(reader, *sps);
      Update_TreeView_seq_parameter_set_rbsp(tree, root, *sps);
      break;
    case 8:
      Parse_pic_parameter_set_rbsp(reader, sps->seq_parameter_set_data.chroma_format_idc, *pps);
      Update_TreeView_pic_parameter_set_rbsp(tree, root, sps->seq_parameter_set_data.chroma_format_idc, *pps);
      break;
    case 13: {
      Tseq_parameter_set_extension_rbsp extension{};
      Parse_seq_parameter_set_extension_rbsp(reader, extension);
      Update_TreeView_seq_parameter_set_extension_rbsp(tree, root, extension);
      break;
    }
    default:
      break;
  }
  return 0;
}

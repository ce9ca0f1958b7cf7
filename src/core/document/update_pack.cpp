// UpdatePack: the selected unit becomes a syntax tree.
#include <algorithm>
#include <iterator>
#include <memory>

#include "bitstream/emulation_prevention.h"
#include "bitstream/start_code.h"
#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "index/h264_map.h"
#include "log.h"
#include "stream/slice_ids.h"
#include "syntax/nal_unit_header_mvc_extension.h"
#include "syntax/nal_unit_header_svc_extension.h"
#include "syntax/node_text.h"
#include "syntax/prefix_nal_unit_svc.h"
#include "syntax/sei_rbsp.h"
#include "syntax/seq_parameter_set_extension_rbsp.h"
#include "syntax/slice_header.h"
#include "syntax/slice_layer_extension_rbsp.h"
#include "syntax/slice_layer_without_partitioning_rbsp.h"

namespace velarin {
namespace {

constexpr int32_t kSelectedUnitReadBytes = 2097152;
constexpr int kHeaderWidth = 36;
const std::string kMissingSets = " [No SPS and/or PPS found]";

// Bytes taken as data after the unit's own when a tree is built again to find
// the first value read past its end. The two fills hold a one and a zero at
// every bit position, so any element that takes a bit there reads another
// value than with the zero guard bytes the readers see otherwise.
constexpr TPastEndProbe kNoProbe{};
constexpr TPastEndProbe kPastEndProbes[] = {{4, 0x55}, {4, 0xAA}};

struct TEmptySets {
  Tseq_parameter_set_rbsp SPS{};
  Tpic_parameter_set_rbsp PPS{};
};

}  // namespace

bool TPackDecoder::UpdatePack(int64_t Offset, TSyntaxTree& Tree, TPackSelection& Selection, int32_t KnownLength) {
  // A selection reads at most one window backwards beyond the indexed part,
  // however many parameter-set candidates its ids make it try.
  struct TScanBudget {
    int32_t& Left;
    explicit TScanBudget(int32_t& L) : Left(L) { Left = 1; }
    ~TScanBudget() { Left = -1; }
  } budget(FDirectScansLeft);
  try {
    // A caller that knows the unit's length (from the map) reads no further,
    // and of a coded slice only the part that holds its header.
    int32_t length = 0;
    if (KnownLength > 0) {
      const int32_t unit = std::min(KnownLength, kSelectedUnitReadBytes);
      int64_t got = FDocument.File().ReadAt(Offset, FBuff2.get(), std::min(unit, kSliceSyntaxBytes));
      if (got <= 0) return false;
      const int headerAt = FBuff2[2] != 0 ? 3 : 4;
      const bool slice = got > headerAt && IsVCLNALUnitType(FBuff2[headerAt] & 0x1F);
      if (!slice && got < unit) got = std::max<int64_t>(got, FDocument.File().ReadAt(Offset, FBuff2.get(), unit));
      length = static_cast<int32_t>(got);
      Selection = {Offset, KnownLength};
    } else {
      const int64_t got = FDocument.File().ReadAt(Offset, FBuff2.get(), kSelectedUnitReadBytes);
      if (got <= 0) return false;
      length = FindNextStartCode(FBuff2.get(), static_cast<int32_t>(got)).Length;
      Selection = {Offset, length};
    }
    const int32_t rbsp = RemoveEmulationPreventionBytes(FBuff2.get(), length, FBuff.get());
    const int nbi = FBuff[2] != 0 ? 3 : 4;
    Tree.Clear();
    if (rbsp <= nbi) return false;  // a start code without a header byte
    if (!BuildTree(Offset, rbsp, kNoProbe, Tree)) return true;
    // The parsers fill their records before the presenters build a node, so
    // the first node that shows a value read past the end is found by building
    // the tree again with other bits there: every such value changes in one
    // of the two probes, and every node after it was read later still.
    TSyntaxTree probed[std::size(kPastEndProbes)];
    int32_t first = -1;
    for (size_t i = 0; i < std::size(kPastEndProbes); ++i) {
      BuildTree(Offset, rbsp, kPastEndProbes[i], probed[i]);
      const int32_t differs = Tree.FirstDifference(probed[i]);
      if (differs >= 0 && (first < 0 || differs < first)) first = differs;
    }
    // Once more without a probe, so that the records the window keeps hold
    // what the unit says.
    BuildTree(Offset, rbsp, kNoProbe, Tree);
    Tree.MarkPastEndFrom(first, 8 * int64_t{rbsp - nbi - 1});
    return true;
  } catch (...) {
    Log("Error in TForm1.UpdatePack call...");
    return false;
  }
}

bool TPackDecoder::BuildTree(int64_t Offset, int32_t RbspSize, const TPastEndProbe& Probe, TSyntaxTree& Tree) {
  Tree.Clear();
  // A probe lets the readers take its bytes as data, so that even a ue(v)
  // read at the end, which reads as 0 when the data run out, takes them.
  std::fill_n(FBuff.get() + RbspSize, Probe.Bytes, Probe.Fill);
  std::fill_n(FBuff.get() + RbspSize + Probe.Bytes, kBitStreamGuardBytes, uint8_t{0});
  const int32_t rbsp = RbspSize + Probe.Bytes;
  const int nbi = FBuff[2] != 0 ? 3 : 4;
  bool pastEnd = false;
  const uint8_t header = FBuff[nbi];
  const uint32_t nal_ref_idc = (header >> 5) & 3;
  const uint32_t nal_unit_type = header & 0x1F;
  const uint8_t* payload = FBuff.get() + nbi + 1;
  int32_t payloadSize = rbsp - nbi - 1;

  const TNodeId nal = Tree.AddChild(kNoNode, "NAL");
  TTreeWriter top(Tree, nal, kHeaderWidth);
  top.Element("forbidden_zero_bit", header >> 7, 1);
  top.Element("nal_ref_idc", nal_ref_idc, 2);
  top.Element("nal_unit_type", nal_unit_type, 5);
  Tree.Expand(nal);

  uint32_t svc_extension_flag = 0;
  Tnal_unit_header_svc_extension svcHeader{};
  Tnal_unit_header_mvc_extension mvcHeader{};
  if (nal_unit_type == 14 || nal_unit_type == 20) {
    // The three-byte SVC or MVC header extension precedes the payload.
    if (payloadSize > 0 && FBitStream.SetData(payload, payloadSize) == S_OK) {
      svc_extension_flag = FBitStream.Read1BitDW();
      if (svc_extension_flag != 0) {
        Parse_nal_unit_header_svc_extension(FBitStream, svcHeader);
        Update_TreeView_nal_unit_header_svc_extension(Tree, nal, svcHeader);
      } else {
        Parse_nal_unit_header_mvc_extension(FBitStream, mvcHeader);
        Update_TreeView_nal_unit_header_mvc_extension(Tree, nal, mvcHeader);
      }
      pastEnd = FBitStream.ReadPastEnd();
    }
    payload += 3;
    payloadSize -= 3;
  }
  // A prefix unit's body may be empty: an MVC one has none to read, an SVC
  // one shows its structure node all the same.
  if (nal_unit_type == 14) {
    if (svc_extension_flag == 0) {
      Tree.Expand(top.Node("prefix_nal_unit_rbsp( )"));
      return pastEnd;
    }
    TBitStream4 body;
    if (payloadSize > 0) body.SetData(payload, payloadSize);
    Tprefix_nal_unit_svc prefix{};
    Parse_prefix_nal_unit_svc(body, nal_ref_idc, svcHeader, prefix);
    Update_TreeView_prefix_nal_unit_svc(Tree, nal, nal_ref_idc, svcHeader, prefix);
    return pastEnd || body.ReadPastEnd();
  }
  // A unit with no payload shows its header only, never a previous unit's data.
  if (payloadSize <= 0) return pastEnd;
  const auto pointReader = [&] { return FBitStream.SetData(payload, payloadSize) == S_OK; };

  TNodeId structure = kNoNode;
  auto sliceLayer = [&](const char* name) {
    structure = top.Node(name);
    TTreeWriter layer = top.Under(structure);
    TSliceIds ids;
    const int64_t ppsId = PeekSliceIds(payload, payloadSize, ids) ? int64_t{ids.pic_parameter_set_id} : -1;
    const bool sets = FindAndParsePrevPicAndSeqParameterSets(Offset, ppsId);
    return std::make_pair(sets, layer);
  };
  switch (nal_unit_type) {
    case 1:
    case 5:
    case 19: {
      auto [sets, layer] = sliceLayer("slice_layer_without_partitioning_rbsp( )");
      if (sets && pointReader()) {
        Tslice_layer_without_partitioning_rbsp slice{};
        Parse_slice_layer_without_partitioning_rbsp(FBitStream, slice, *Fseq_parameter_set_rbsp, nal_ref_idc,
                                                    nal_unit_type, *Fpic_parameter_set_rbsp);
        Update_TreeView_slice_layer_without_partitioning_rbsp(Tree, structure, slice, nal_ref_idc, nal_unit_type,
                                                              *Fpic_parameter_set_rbsp, *Fseq_parameter_set_rbsp);
      } else {
        layer.Node("slice_header( )" + kMissingSets);
      }
      layer.Node("slice_data( )");
      layer.Node("rbsp_slice_trailing_bits( )");
      break;
    }
    case 2: {
      auto [sets, layer] = sliceLayer("slice_data_partition_a_layer_rbsp( )");
      if (sets && pointReader()) {
        Tslice_header sliceHeader{};
        Parse_slice_header(FBitStream, nal_unit_type, nal_ref_idc, sliceHeader, *Fpic_parameter_set_rbsp,
                           *Fseq_parameter_set_rbsp);
        Update_TreeView_slice_header(Tree, structure, nal_unit_type, sliceHeader, *Fpic_parameter_set_rbsp,
                                     *Fseq_parameter_set_rbsp, nal_ref_idc);
        TTreeWriter(Tree, structure, kHeaderWidth).Element("slice_id", FBitStream.Read_ue(), kVariableBits);
      } else {
        layer.Node("slice_header( )" + kMissingSets);
        layer.Node("slice_id" + kMissingSets);
      }
      layer.Node("slice_data( )");
      layer.Node("rbsp_slice_trailing_bits( )");
      break;
    }
    case 3:
    case 4: {
      structure = top.Node(nal_unit_type == 3 ? "slice_data_partition_b_layer_rbsp( )"
                                              : "slice_data_partition_c_layer_rbsp( )");
      TTreeWriter layer = top.Under(structure);
      if (FindAndParsePrevPicAndSeqParameterSets(Offset) && pointReader()) {
        layer.Element("slice_id", FBitStream.Read_ue(), kVariableBits);
        if (Fpic_parameter_set_rbsp->redundant_pic_cnt_present_flag != 0)
          layer.Element("redundant_pic_cnt", FBitStream.Read_ue(), kVariableBits);
      } else {
        layer.Node("slice_id" + kMissingSets);
        layer.Node("redundant_pic_cnt" + kMissingSets);
      }
      layer.Node("slice_data( )");
      layer.Node("rbsp_slice_trailing_bits( )");
      break;
    }
    case 6:
      structure = top.Node("sei_rbsp( )");
      DecodeSEI(Offset, payload, payloadSize, Tree, structure);
      break;
    case 7:
      if (pointReader()) {
        FParsedSets = TParsedSets{};
        Parse_seq_parameter_set_rbsp(FBitStream, *Fseq_parameter_set_rbsp);
        Update_TreeView_seq_parameter_set_rbsp(Tree, nal, *Fseq_parameter_set_rbsp);
      }
      break;
    case 8: {
      // The PPS's own seq_parameter_set_id picks its SPS.
      int64_t spsId = -1;
      if (pointReader()) {
        FBitStream.Read_ue();
        spsId = FBitStream.Read_ue();
        if (FBitStream.EndOfStream()) spsId = -1;
      }
      if (FindAndParsePrevSeqParameterSet(Offset, spsId) && pointReader()) {
        const uint32_t chroma = Fseq_parameter_set_rbsp->seq_parameter_set_data.chroma_format_idc;
        FParsedSets = TParsedSets{};
        Parse_pic_parameter_set_rbsp(FBitStream, chroma, *Fpic_parameter_set_rbsp);
        Update_TreeView_pic_parameter_set_rbsp(Tree, nal, chroma, *Fpic_parameter_set_rbsp);
      } else {
        top.Node("pic_parameter_set_rbsp( )" + kMissingSets);
      }
      break;
    }
    case 9:
      structure = top.Node("access_unit_delimiter_rbsp( )");
      top.Under(structure).Element("primary_pic_type", payload[0] >> 5, 3);
      break;
    case 10:
      structure = top.Node("end_of_seq_rbsp( )");
      break;
    case 11:
      structure = top.Node("end_of_stream_rbsp( )");
      break;
    case 12:
      structure = top.Node("filler_data_rbsp( )");
      break;
    case 13:
      if (pointReader()) {
        Tseq_parameter_set_extension_rbsp extension{};
        Parse_seq_parameter_set_extension_rbsp(FBitStream, extension);
        Update_TreeView_seq_parameter_set_extension_rbsp(Tree, nal, extension);
      }
      break;
    case 15:
      if (pointReader()) {
        Parse_subset_seq_parameter_set_rbsp(FBitStream, *Fsubset_seq_parameter_set_rbsp);
        Update_TreeView_subset_seq_parameter_set_rbsp(Tree, nal, *Fsubset_seq_parameter_set_rbsp);
      }
      break;
    case 20:
      DecodeExtensionSlice(Offset, nal_ref_idc, payload, payloadSize, svc_extension_flag, svcHeader,
                           mvcHeader.non_idr_flag, Tree, nal);
      break;
    default:
      break;
  }
  if (structure != kNoNode) Tree.Expand(structure);
  // Every type's last parse reads the unit through FBitStream.
  return pastEnd || FBitStream.ReadPastEnd();
}

void TPackDecoder::DecodeExtensionSlice(int64_t Offset, uint32_t nal_ref_idc, const uint8_t* Payload,
                                        int32_t PayloadSize, uint32_t svc_extension_flag,
                                        const Tnal_unit_header_svc_extension& SvcHeader, uint32_t non_idr_flag,
                                        TSyntaxTree& Tree, TNodeId NAL) {
  constexpr uint32_t kCodedSliceExtension = 20;
  TSliceIds ids;
  const int64_t ppsId = PeekSliceIds(Payload, PayloadSize, ids) ? int64_t{ids.pic_parameter_set_id} : -1;
  if (!FindAndParseExtensionParameterSets(Offset, ppsId) || FBitStream.SetData(Payload, PayloadSize) != S_OK) {
    TTreeWriter(Tree, NAL, kHeaderWidth).Node("slice_layer_extension_rbsp( )" + kMissingSets);
    return;
  }
  // The subset SPS's sequence data govern the slice, as the PPS names it.
  auto sps = std::make_unique<Tseq_parameter_set_rbsp>();
  sps->seq_parameter_set_data = Fsubset_seq_parameter_set_rbsp->seq_parameter_set_data;
  const Tseq_parameter_set_svc_extension& svcSps = Fsubset_seq_parameter_set_rbsp->seq_parameter_set_svc_extension;
  auto slice = std::make_unique<Tslice_layer_extension_rbsp>();
  Parse_slice_layer_extension_rbsp(FBitStream, kCodedSliceExtension, nal_ref_idc, *slice, svcSps, SvcHeader,
                                   *Fpic_parameter_set_rbsp, *sps, svc_extension_flag, non_idr_flag);
  Update_TreeView_slice_layer_extension_rbsp(Tree, NAL, kCodedSliceExtension, nal_ref_idc, *slice, svcSps, SvcHeader,
                                             *Fpic_parameter_set_rbsp, *sps, svc_extension_flag, non_idr_flag);
}

void TPackDecoder::DecodeSEI(int64_t Offset, const uint8_t* Payload, int32_t PayloadSize, TSyntaxTree& Tree,
                             TNodeId SEINode) {
  TParameterSetOffsets sets;
  const bool found = FindPrevParameterSetOffsets(Offset, sets);
  bool haveSets = found && sets.SPSOffset >= 0 && sets.SPSSize > 0 && sets.PPSOffset >= 0 && sets.PPSSize > 0 &&
                  SetBSToAUFromOffset(sets.SPSSize, 7, sets.SPSOffset);
  if (haveSets) {
    FParsedSets = TParsedSets{};
    Parse_seq_parameter_set_rbsp(FBitStream, *Fseq_parameter_set_rbsp);
    haveSets = SetBSToAUFromOffset(sets.PPSSize, 8, sets.PPSOffset);
    if (haveSets)
      Parse_pic_parameter_set_rbsp(FBitStream, Fseq_parameter_set_rbsp->seq_parameter_set_data.chroma_format_idc,
                                   *Fpic_parameter_set_rbsp);
  }
  // Without parameter sets the payloads that need them read against empty
  // records, never against what an earlier selection left behind.
  const auto empty = std::make_unique<TEmptySets>();
  const Tseq_parameter_set_rbsp& sps = haveSets ? *Fseq_parameter_set_rbsp : empty->SPS;
  const Tpic_parameter_set_rbsp& pps = haveSets ? *Fpic_parameter_set_rbsp : empty->PPS;
  if (!haveSets) TTreeWriter(Tree, SEINode, 0).Node("sei_message( )" + kMissingSets);
  // The MVC payloads read the subset SPS and the MVC header extension of the
  // nearest coded slice extension before the unit.
  const Tsubset_seq_parameter_set_rbsp* subset = nullptr;
  const Tnal_unit_header_mvc_extension* mvcHeader = nullptr;
  Tnal_unit_header_mvc_extension header{};
  if (haveSets && sets.SubsetSPSOffset >= 0 && SetBSToAUFromOffset(sets.SubsetSPSSize, 15, sets.SubsetSPSOffset)) {
    Parse_subset_seq_parameter_set_rbsp(FBitStream, *Fsubset_seq_parameter_set_rbsp);
    subset = Fsubset_seq_parameter_set_rbsp.get();
    if (sets.MVCSliceOffset >= 0 && (SetBSToAUFromOffset(sets.MVCSliceSize, 14, sets.MVCSliceOffset) ||
                                     SetBSToAUFromOffset(sets.MVCSliceSize, 20, sets.MVCSliceOffset))) {
      if (FBitStream.Read1BitDW() == 0) {
        Parse_nal_unit_header_mvc_extension(FBitStream, header);
        mvcHeader = &header;
      }
    }
  }
  if (FBitStream.SetData(Payload, PayloadSize) != S_OK) return;
  Tsei_rbsp sei;
  Parse_sei_rbsp(FBitStream, sps, pps, 6, subset, mvcHeader, sei);
  Update_TreeView_sei_rbsp(Tree, SEINode, sps, pps, 6, subset, mvcHeader, sei);
}

}  // namespace velarin

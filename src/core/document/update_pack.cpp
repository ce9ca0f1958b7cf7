// UpdatePack: the selected unit becomes a syntax tree.
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>

#include "bitstream/emulation_prevention.h"
#include "bitstream/start_code.h"
#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "index/h264_map.h"
#include "index/h264_mapper_thread.h"
#include "log.h"
#include "stream/slice_ids.h"
#include "syntax/access_unit_delimiter_rbsp.h"
#include "syntax/nal_unit_header_mvc_extension.h"
#include "syntax/nal_unit_header_svc_extension.h"
#include "syntax/node_text.h"
#include "syntax/prefix_nal_unit_svc.h"
#include "syntax/sei_rbsp.h"
#include "syntax/seq_parameter_set_extension_rbsp.h"
#include "syntax/slice_data_partition_a_layer_rbsp.h"
#include "syntax/slice_data_partition_b_layer_rbsp.h"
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

// The NAL header byte follows a three-byte start code when the third byte is
// non-zero, a four-byte one otherwise.
int HeaderByteIndex(const uint8_t* Unit) { return Unit[2] != 0 ? 3 : 4; }

// HeaderBit: where the header byte lies in the unit's RBSP.
TNodeId ShowNALHeader(uint8_t Header, int64_t HeaderBit, const TRbspMap& Map, TSyntaxTree& Tree) {
  const TNodeId nal = Tree.AddChild(kNoNode, "NAL");
  TTreeWriter top(Tree, nal, kHeaderWidth);
  Tree.SetPlace(top.Element("forbidden_zero_bit", Header >> 7, 1), Map.Place(HeaderBit, 1, TElementCode::Fixed));
  Tree.SetPlace(top.Element("nal_ref_idc", (Header >> 5) & 3, 2), Map.Place(HeaderBit + 1, 2, TElementCode::Fixed));
  Tree.SetPlace(top.Element("nal_unit_type", Header & 0x1F, 5), Map.Place(HeaderBit + 3, 5, TElementCode::Fixed));
  Tree.Expand(nal);
  return nal;
}

bool HasHeaderExtension(uint32_t nal_unit_type) { return nal_unit_type == 14 || nal_unit_type == 20; }

// The nodes a slice layer shows in place of what it could not read without its
// parameter sets.
void ShowMissingSets(TSyntaxTree& Tree, TNodeId Structure, std::initializer_list<const char*> Elements) {
  for (const char* element : Elements) Tree.AddChild(Structure, element + kMissingSets);
}

void ShowSliceDataNodes(TSyntaxTree& Tree, TNodeId Structure) {
  Tree.AddChild(Structure, "slice_data( )");
  Tree.AddChild(Structure, "rbsp_slice_trailing_bits( )");
}

}  // namespace

bool TPackDecoder::ReadHeaderExtension(TUnitView& Unit, TSyntaxTree& Tree, const TPlacedUnit& Placed) {
  constexpr int32_t kExtensionBytes = 3;
  bool pastEnd = false;
  TBitStream4 reader;
  TReadLog log;
  const TNodeId first = Tree.Count();
  if (Unit.PayloadSize > 0 && reader.SetData(Unit.Payload, Unit.PayloadSize) == S_OK) {
    reader.LogReads(&log);
    Unit.svc_extension_flag = reader.Read1BitDW();
    if (Unit.svc_extension_flag != 0) {
      Parse_nal_unit_header_svc_extension(reader, Unit.SvcHeader);
      Update_TreeView_nal_unit_header_svc_extension(Tree, Unit.NAL, Unit.SvcHeader);
    } else {
      Parse_nal_unit_header_mvc_extension(reader, Unit.MvcHeader);
      Update_TreeView_nal_unit_header_mvc_extension(Tree, Unit.NAL, Unit.MvcHeader);
    }
    pastEnd = reader.ReadPastEnd();
    PlaceElements(Tree, first, log, 8 * (Unit.Payload - Placed.Rbsp), Placed);
  }
  Unit.Payload += kExtensionBytes;
  Unit.PayloadSize -= kExtensionBytes;
  Unit.HeaderBytes += kExtensionBytes;
  return pastEnd;
}

// The decoder of each nal_unit_type; a type without a row shows its header only.
const TPackDecoder::TUnitDecoderRow* TPackDecoder::UnitDecoderOf(uint32_t nal_unit_type) {
  static constexpr TUnitDecoderRow kRows[] = {
      {1, "slice_layer_without_partitioning_rbsp( )", &TPackDecoder::DecodeSliceLayer, false},
      {2, "slice_data_partition_a_layer_rbsp( )", &TPackDecoder::DecodePartitionA, false},
      {3, "slice_data_partition_b_layer_rbsp( )", &TPackDecoder::DecodePartitionBOrC, false},
      {4, "slice_data_partition_c_layer_rbsp( )", &TPackDecoder::DecodePartitionBOrC, false},
      {5, "slice_layer_without_partitioning_rbsp( )", &TPackDecoder::DecodeSliceLayer, false},
      {6, "sei_rbsp( )", &TPackDecoder::DecodeSEI, false},
      {7, nullptr, &TPackDecoder::DecodeSPS, false},
      {8, nullptr, &TPackDecoder::DecodePPS, false},
      {9, "access_unit_delimiter_rbsp( )", &TPackDecoder::DecodeAccessUnitDelimiter, false},
      {10, "end_of_seq_rbsp( )", nullptr, false},
      {11, "end_of_stream_rbsp( )", nullptr, false},
      {12, "filler_data_rbsp( )", nullptr, false},
      {13, nullptr, &TPackDecoder::DecodeSPSExtension, false},
      // A prefix unit's body may be empty: an MVC one has none to read, an SVC
      // one shows its structure node all the same.
      {14, nullptr, &TPackDecoder::DecodePrefix, true},
      {15, nullptr, &TPackDecoder::DecodeSubsetSPS, false},
      {19, "slice_layer_without_partitioning_rbsp( )", &TPackDecoder::DecodeSliceLayer, false},
      {20, nullptr, &TPackDecoder::DecodeExtensionSlice, false},
  };
  for (const TUnitDecoderRow& row : kRows)
    if (row.nal_unit_type == nal_unit_type) return &row;
  return nullptr;
}

bool TPackDecoder::UpdatePack(int64_t Offset, TSyntaxTree& Tree, TPackSelection& Selection, int32_t KnownLength) {
  // A selection reads at most one window backwards beyond the indexed part,
  // however many parameter-set candidates its ids make it try.
  struct TScanBudget {
    int32_t& Left;
    explicit TScanBudget(int32_t& L) : Left(L) { Left = 1; }
    ~TScanBudget() { Left = -1; }
  } budget(FDirectScansLeft);
  try {
    FSliceData = TSliceDataSource{};
    const int32_t length = ReadSelectedUnit(Offset, KnownLength, Selection);
    if (length <= 0) return false;
    FSliceData.Length = Selection.Length;
    const int32_t rbsp = RemoveEmulationPreventionBytes(FBuff2.get(), length, FBuff.get(), &FRemoved);
    FRbspMap = TRbspMap(Offset, FRemoved);
    FPlaced = {FBuff.get(), rbsp, &FRbspMap};
    Tree.Clear();
    if (rbsp <= HeaderByteIndex(FBuff.get())) return false;  // a start code without a header byte
    if (BuildTree(Offset, rbsp, kNoProbe, Tree)) MarkPastEnd(Offset, rbsp, Tree);
    return true;
  } catch (...) {
    Log("Error in TForm1.UpdatePack call...");
    return false;
  }
}

int32_t TPackDecoder::ReadSelectedUnit(int64_t Offset, int32_t KnownLength, TPackSelection& Selection) {
  if (KnownLength <= 0) {
    const int64_t got = FDocument.File().ReadAt(Offset, FBuff2.get(), kSelectedUnitReadBytes);
    if (got <= 0) return 0;
    const int32_t length = FindNextStartCode(FBuff2.get(), static_cast<int32_t>(got)).Length;
    Selection = {Offset, length};
    return length;
  }
  // A caller that knows the unit's length (from the map) reads no further,
  // and of a coded slice only the part that holds its header.
  const int32_t unit = std::min(KnownLength, kSelectedUnitReadBytes);
  int64_t got = FDocument.File().ReadAt(Offset, FBuff2.get(), std::min(unit, kSliceSyntaxBytes));
  if (got <= 0) return 0;
  const int headerAt = HeaderByteIndex(FBuff2.get());
  const bool slice = got > headerAt && IsVCLNALUnitType(FBuff2[headerAt] & 0x1F);
  if (!slice && got < unit) got = std::max<int64_t>(got, FDocument.File().ReadAt(Offset, FBuff2.get(), unit));
  Selection = {Offset, KnownLength};
  return static_cast<int32_t>(got);
}

void TPackDecoder::MarkPastEnd(int64_t Offset, int32_t RbspSize, TSyntaxTree& Tree) {
  // The parsers fill their records before the presenters build a node, so
  // the first node that shows a value read past the end is found by building
  // the tree again with other bits there: every such value changes in one
  // of the two probes, and every node after it was read later still.
  TSyntaxTree probed[std::size(kPastEndProbes)];
  int32_t first = -1;
  for (size_t i = 0; i < std::size(kPastEndProbes); ++i) {
    BuildTree(Offset, RbspSize, kPastEndProbes[i], probed[i]);
    const int32_t differs = Tree.FirstDifference(probed[i]);
    if (differs >= 0 && (first < 0 || differs < first)) first = differs;
  }
  // Once more without a probe, so that the records the window keeps hold
  // what the unit says.
  BuildTree(Offset, RbspSize, kNoProbe, Tree);
  Tree.MarkPastEndFrom(first, 8 * int64_t{RbspSize - HeaderByteIndex(FBuff.get()) - 1});
}

bool TPackDecoder::BuildTree(int64_t Offset, int32_t RbspSize, const TPastEndProbe& Probe, TSyntaxTree& Tree) {
  Tree.Clear();
  // A probe lets the readers take its bytes as data, so that even a ue(v)
  // read at the end, which reads as 0 when the data run out, takes them.
  std::fill_n(FBuff.get() + RbspSize, Probe.Bytes, Probe.Fill);
  std::fill_n(FBuff.get() + RbspSize + Probe.Bytes, kBitStreamGuardBytes, uint8_t{0});
  const int nbi = HeaderByteIndex(FBuff.get());
  const uint8_t header = FBuff[nbi];
  TUnitView unit;
  unit.Offset = Offset;
  unit.nal_ref_idc = (header >> 5) & 3;
  unit.nal_unit_type = header & 0x1F;
  FUnitType = unit.nal_unit_type;
  unit.Payload = FBuff.get() + nbi + 1;
  unit.PayloadSize = RbspSize + Probe.Bytes - nbi - 1;
  unit.NAL = ShowNALHeader(header, 8 * int64_t{nbi}, FRbspMap, Tree);
  const bool extensionPastEnd = HasHeaderExtension(unit.nal_unit_type) && ReadHeaderExtension(unit, Tree, FPlaced);
  const TUnitDecoderRow* row = UnitDecoderOf(unit.nal_unit_type);
  // A unit with no payload shows its header only, never a previous unit's data.
  if (row == nullptr || (unit.PayloadSize <= 0 && !row->ReadsEmptyPayload)) return extensionPastEnd;
  if (row->Structure != nullptr) unit.Structure = Tree.AddChild(unit.NAL, row->Structure);
  FReadLog.clear();
  const TNodeId first = Tree.Count();
  const bool pastEnd = row->Decode != nullptr && (this->*row->Decode)(unit, Tree);
  PlaceElements(Tree, first, FReadLog, 8 * (unit.Payload - FBuff.get()), FPlaced);
  if (unit.Structure != kNoNode) Tree.Expand(unit.Structure);
  return extensionPastEnd || pastEnd;
}

bool TPackDecoder::PointReaderAtPayload(const TUnitView& Unit) {
  // Only the reads of the last pass over the payload place the elements.
  FReadLog.clear();
  if (FBitStream.SetData(Unit.Payload, Unit.PayloadSize) != S_OK) return false;
  FBitStream.LogReads(&FReadLog);
  return true;
}

bool TPackDecoder::FindSliceParameterSets(const TUnitView& Unit) {
  // Partitions B and C name no parameter set: the nearest ones govern them.
  if (Unit.nal_unit_type == 3 || Unit.nal_unit_type == 4) return FindAndParsePrevPicAndSeqParameterSets(Unit.Offset);
  TSliceIds ids;
  const int64_t ppsId = PeekSliceIds(Unit.Payload, Unit.PayloadSize, ids) ? int64_t{ids.pic_parameter_set_id} : -1;
  return Unit.nal_unit_type == 20 ? FindAndParseExtensionParameterSets(Unit.Offset, ppsId)
                                  : FindAndParsePrevPicAndSeqParameterSets(Unit.Offset, ppsId);
}

bool TPackDecoder::DecodeSliceLayer(const TUnitView& Unit, TSyntaxTree& Tree) {
  bool pastEnd = false;
  if (FindSliceParameterSets(Unit) && PointReaderAtPayload(Unit)) {
    Tslice_layer_without_partitioning_rbsp slice{};
    Parse_slice_layer_without_partitioning_rbsp(FBitStream, slice, *FSets.SPS, Unit.nal_ref_idc,
                                                Unit.nal_unit_type, *FSets.PPS);
    pastEnd = FBitStream.ReadPastEnd();
    Update_TreeView_slice_layer_without_partitioning_rbsp(Tree, Unit.Structure, slice, Unit.nal_ref_idc,
                                                          Unit.nal_unit_type, *FSets.PPS,
                                                          *FSets.SPS);
    if (Unit.nal_unit_type != 19) AddRefPicListsNode(Unit.Offset, slice.slice_header.slice_type, Tree, Unit.Structure);
    // Auxiliary pictures (type 19) follow the auxiliary format's sets, which the reader does not know.
    if (!pastEnd && Unit.nal_unit_type != 19) {
      ShowDeferredSliceData(Unit, Unit.Structure, slice.slice_header, *FSets.SPS, Tree);
      return pastEnd;
    }
  } else {
    ShowMissingSets(Tree, Unit.Structure, {"slice_header( )"});
  }
  ShowSliceDataNodes(Tree, Unit.Structure);
  return pastEnd;
}

bool TPackDecoder::DecodePartitionA(const TUnitView& Unit, TSyntaxTree& Tree) {
  bool pastEnd = false;
  if (FindSliceParameterSets(Unit) && PointReaderAtPayload(Unit)) {
    Tslice_data_partition_a_layer_rbsp partition{};
    Parse_slice_data_partition_a_layer_rbsp(FBitStream, partition, *FSets.SPS, Unit.nal_ref_idc,
                                            Unit.nal_unit_type, *FSets.PPS);
    pastEnd = FBitStream.ReadPastEnd();
    Update_TreeView_slice_data_partition_a_layer_rbsp(Tree, Unit.Structure, partition, Unit.nal_ref_idc,
                                                      Unit.nal_unit_type, *FSets.PPS,
                                                      *FSets.SPS);
    AddRefPicListsNode(Unit.Offset, partition.slice_header.slice_type, Tree, Unit.Structure);
    // Its macroblocks are read with the partitions B and C that follow it.
    if (!pastEnd) {
      ShowDeferredSliceData(Unit, Unit.Structure, partition.slice_header, *FSets.SPS, Tree);
      FSliceData.slice_id = partition.slice_id;
      return pastEnd;
    }
  } else {
    ShowMissingSets(Tree, Unit.Structure, {"slice_header( )", "slice_id"});
  }
  ShowSliceDataNodes(Tree, Unit.Structure);
  return pastEnd;
}

void TPackDecoder::AddRefPicListsNode(int64_t Offset, uint32_t slice_type, TSyntaxTree& Tree, TNodeId Structure) {
  if (!HasRefPicList0(slice_type)) return;
  TNodeId header = kNoNode;
  for (const TNodeId child : Tree.Children(Structure))
    if (Tree.Text(child) == "slice_header()") header = child;
  if (header == kNoNode) return;
  if (!FRefLists.Valid || FRefLists.Generation != FDocument.Generation() || FRefLists.Offset != Offset) {
    FRefLists.Lists = FRefListsWalk.Derive(FDocument, Offset);
    const TH264MapperThread* mapper = FDocument.Mapper();
    FRefLists.Valid = FRefLists.Lists.Derived || (mapper != nullptr && mapper->Finished());
    FRefLists.Generation = FDocument.Generation();
    FRefLists.Offset = Offset;
  }
  const TSliceRefLists& r = FRefLists.Lists;
  if (!r.Derived) {
    Tree.AddChild(header, "RefPicList0 / RefPicList1: not derived, " + r.Reason);
    return;
  }
  const TNodeId node = Tree.AddChild(header, "RefPicList0 / RefPicList1");
  Tree.AddChild(node, "RefPicList0: " + RefPicListText(r.Lists.List[0]));
  if (HasRefPicList1(slice_type)) Tree.AddChild(node, "RefPicList1: " + RefPicListText(r.Lists.List[1]));
  Tree.Expand(node);
}

bool TPackDecoder::DecodePartitionBOrC(const TUnitView& Unit, TSyntaxTree& Tree) {
  bool pastEnd = false;
  if (FindSliceParameterSets(Unit) && PointReaderAtPayload(Unit)) {
    // Partition C's syntax is partition B's.
    Tslice_data_partition_b_layer_rbsp partition{};
    Parse_slice_data_partition_b_layer_rbsp(FBitStream, *FSets.SPS, *FSets.PPS, partition);
    pastEnd = FBitStream.ReadPastEnd();
    Update_TreeView_slice_data_partition_b_layer_rbsp(Tree, Unit.Structure, *FSets.SPS,
                                                      *FSets.PPS, partition);
  } else {
    ShowMissingSets(Tree, Unit.Structure, {"slice_id", "redundant_pic_cnt"});
  }
  ShowSliceDataNodes(Tree, Unit.Structure);
  return pastEnd;
}

bool TPackDecoder::DecodeSPS(const TUnitView& Unit, TSyntaxTree& Tree) {
  if (!PointReaderAtPayload(Unit)) return false;
  const auto sps = std::make_unique<Tseq_parameter_set_rbsp>();
  Parse_seq_parameter_set_rbsp(FBitStream, *sps);
  Update_TreeView_seq_parameter_set_rbsp(Tree, Unit.NAL, *sps);
  return FBitStream.ReadPastEnd();
}

bool TPackDecoder::DecodePPS(const TUnitView& Unit, TSyntaxTree& Tree) {
  // The PPS's own seq_parameter_set_id picks its SPS.
  int64_t spsId = -1;
  if (PointReaderAtPayload(Unit)) {
    FBitStream.Read_ue();
    spsId = FBitStream.Read_ue();
    if (FBitStream.EndOfStream()) spsId = -1;
  }
  if (!FindAndParsePrevSeqParameterSet(Unit.Offset, spsId) || !PointReaderAtPayload(Unit)) {
    Tree.AddChild(Unit.NAL, "pic_parameter_set_rbsp( )" + kMissingSets);
    return false;
  }
  const uint32_t chroma = FSets.SPS->seq_parameter_set_data.chroma_format_idc;
  const auto pps = std::make_unique<Tpic_parameter_set_rbsp>();
  Parse_pic_parameter_set_rbsp(FBitStream, chroma, *pps);
  Update_TreeView_pic_parameter_set_rbsp(Tree, Unit.NAL, chroma, *pps);
  return FBitStream.ReadPastEnd();
}

bool TPackDecoder::DecodeAccessUnitDelimiter(const TUnitView& Unit, TSyntaxTree& Tree) {
  if (!PointReaderAtPayload(Unit)) return false;
  Taccess_unit_delimiter_rbsp delimiter{};
  Parse_access_unit_delimiter_rbsp(FBitStream, delimiter);
  Update_TreeView_access_unit_delimiter_rbsp(Tree, Unit.Structure, delimiter);
  return FBitStream.ReadPastEnd();
}

bool TPackDecoder::DecodeSPSExtension(const TUnitView& Unit, TSyntaxTree& Tree) {
  if (!PointReaderAtPayload(Unit)) return false;
  Tseq_parameter_set_extension_rbsp extension{};
  Parse_seq_parameter_set_extension_rbsp(FBitStream, extension);
  Update_TreeView_seq_parameter_set_extension_rbsp(Tree, Unit.NAL, extension);
  return FBitStream.ReadPastEnd();
}

bool TPackDecoder::DecodePrefix(const TUnitView& Unit, TSyntaxTree& Tree) {
  if (Unit.svc_extension_flag == 0) {
    Tree.Expand(Tree.AddChild(Unit.NAL, "prefix_nal_unit_rbsp( )"));
    return false;
  }
  TBitStream4 body;
  if (Unit.PayloadSize > 0 && body.SetData(Unit.Payload, Unit.PayloadSize) == S_OK) body.LogReads(&FReadLog);
  Tprefix_nal_unit_svc prefix{};
  Parse_prefix_nal_unit_svc(body, Unit.nal_ref_idc, Unit.SvcHeader, prefix);
  Update_TreeView_prefix_nal_unit_svc(Tree, Unit.NAL, Unit.nal_ref_idc, Unit.SvcHeader, prefix);
  return body.ReadPastEnd();
}

bool TPackDecoder::DecodeSubsetSPS(const TUnitView& Unit, TSyntaxTree& Tree) {
  if (!PointReaderAtPayload(Unit)) return false;
  Parse_subset_seq_parameter_set_rbsp(FBitStream, *Fsubset_seq_parameter_set_rbsp);
  Update_TreeView_subset_seq_parameter_set_rbsp(Tree, Unit.NAL, *Fsubset_seq_parameter_set_rbsp);
  return FBitStream.ReadPastEnd();
}

bool TPackDecoder::DecodeExtensionSlice(const TUnitView& Unit, TSyntaxTree& Tree) {
  if (!FindSliceParameterSets(Unit) || !PointReaderAtPayload(Unit)) {
    Tree.AddChild(Unit.NAL, "slice_layer_extension_rbsp( )" + kMissingSets);
    return false;
  }
  // The subset SPS's sequence data govern the slice, as the PPS names it.
  auto sps = std::make_unique<Tseq_parameter_set_rbsp>();
  sps->seq_parameter_set_data = Fsubset_seq_parameter_set_rbsp->seq_parameter_set_data;
  const Tseq_parameter_set_svc_extension& svcSps = Fsubset_seq_parameter_set_rbsp->seq_parameter_set_svc_extension;
  auto slice = std::make_unique<Tslice_layer_extension_rbsp>();
  Parse_slice_layer_extension_rbsp(FBitStream, Unit.nal_unit_type, Unit.nal_ref_idc, *slice, svcSps, Unit.SvcHeader,
                                   *FSets.PPS, *sps, Unit.svc_extension_flag,
                                   Unit.MvcHeader.non_idr_flag);
  Update_TreeView_slice_layer_extension_rbsp(Tree, Unit.NAL, Unit.nal_unit_type, Unit.nal_ref_idc, *slice, svcSps,
                                             Unit.SvcHeader, *FSets.PPS, *sps, Unit.svc_extension_flag,
                                             Unit.MvcHeader.non_idr_flag);
  const bool pastEnd = FBitStream.ReadPastEnd();
  const TNodeId structure = Tree.Children(Unit.NAL).back();
  if (Unit.svc_extension_flag != 0) {
    // The layers' own slice data syntax (with base-layer prediction) is not read.
    Tree.AddChild(Tree.AddChild(structure, "slice_data( )"), "[slice data of SVC enhancement layers are not read]");
  } else if (!pastEnd) {
    // A non-base view's slice data are AVC slice data under the subset SPS's sequence data.
    ShowDeferredSliceData(Unit, structure, slice->slice_header, *sps, Tree);
  }
  return pastEnd;
}

bool TPackDecoder::DecodeSEI(const TUnitView& Unit, TSyntaxTree& Tree) {
  TParameterSetOffsets sets;
  const bool found = FindPrevParameterSetOffsets(Unit.Offset, sets);
  FSets = TSliceSets{};
  if (found && sets.SPSOffset >= 0 && sets.SPSSize > 0 && sets.PPSOffset >= 0 && sets.PPSSize > 0 &&
      SetBSToAUFromOffset(sets.SPSSize, 7, sets.SPSOffset)) {
    const Tseq_parameter_set_rbsp* spsRecord = TakeLoadedSPS(sets.SPSOffset);
    if (spsRecord != nullptr && SetBSToAUFromOffset(sets.PPSSize, 8, sets.PPSOffset)) {
      const uint32_t chroma = spsRecord->seq_parameter_set_data.chroma_format_idc;
      if (const Tpic_parameter_set_rbsp* ppsRecord = TakeLoadedPPS(sets.PPSOffset, chroma))
        FSets = {spsRecord, ppsRecord, spsRecord->seq_parameter_set_data.seq_parameter_set_id};
    }
  }
  const bool haveSets = FSets.PPS != nullptr;
  // Without parameter sets the payloads that need them read against empty
  // records, never against what an earlier selection left behind.
  const auto empty = std::make_unique<TEmptySets>();
  const Tseq_parameter_set_rbsp& sps = haveSets ? *FSets.SPS : empty->SPS;
  const Tpic_parameter_set_rbsp& pps = haveSets ? *FSets.PPS : empty->PPS;
  if (!haveSets) Tree.AddChild(Unit.Structure, "sei_message( )" + kMissingSets);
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
  if (!PointReaderAtPayload(Unit)) return false;
  Tsei_rbsp sei;
  Parse_sei_rbsp(FBitStream, sps, pps, Unit.nal_unit_type, subset, mvcHeader, sei);
  const bool pastEnd = FBitStream.ReadPastEnd();
  Update_TreeView_sei_rbsp(Tree, Unit.Structure, sps, pps, Unit.nal_unit_type, subset, mvcHeader, sei);
  return pastEnd;
}

}  // namespace velarin

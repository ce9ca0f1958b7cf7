// The deferred slice_data( ) node of the selected slice: its macroblocks are
// read from the whole unit only when a view opens it, a part at a time.
#include <algorithm>
#include <cstdint>

#include "bitstream/emulation_prevention.h"
#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"
#include "slice_data/slice_data_tree.h"
#include "stream/read_sizes.h"

namespace velarin {
namespace {

// The largest slice whose macroblocks the tree reads.
constexpr int32_t kSliceDataReadBytes = 64 << 20;
// Macroblock nodes an opened slice_data( ) node shows at a time: a few
// milliseconds of reading however large the slice; each part goes on from
// where the last stopped.
constexpr int32_t kMacroblockNodesPart = 1024;

}  // namespace

void TPackDecoder::ShowDeferredSliceData(const TUnitView& Unit, TNodeId Structure, const Tslice_header& Header,
                                         const Tseq_parameter_set_rbsp& SPS, TSyntaxTree& Tree) {
  const int32_t length = FSliceData.Length;
  FSliceData = TSliceDataSource{};
  FSliceData.Length = length;
  FSliceData.Offset = Unit.Offset;
  FSliceData.nal_unit_type = Unit.nal_unit_type;
  FSliceData.Partitioned = Unit.nal_unit_type == 2;
  FSliceData.Header = Header;
  FSliceData.SPS = std::make_unique<Tseq_parameter_set_rbsp>(SPS);
  FSliceData.PPS = std::make_unique<Tpic_parameter_set_rbsp>(*FSets.PPS);
  // The reader stands where slice_header( ) ended; the payload follows the header bytes.
  FSliceData.DataBit = 8 * int64_t{Unit.HeaderBytes + FBitStream.ByteIndex()} + FBitStream.BitsTaken();
  FSliceData.Node = Tree.AddChild(Structure, "slice_data( )");
  Tree.MarkDeferred(FSliceData.Node);
  Tree.AddChild(Structure, "rbsp_slice_trailing_bits( )");
}

namespace {

// The RBSP of the unit at Offset (at most Length bytes, start code included)
// from its header byte, with the reader's guard bytes; false when too short.
// Map, when given, receives where that RBSP lies in the file.
bool ReadUnitRbsp(const TReadOnlyFile& File, int64_t Offset, int64_t Length, std::vector<uint8_t>& Rbsp,
                  TRbspMap* Map = nullptr) {
  const int32_t length = static_cast<int32_t>(std::min<int64_t>(Length, kSliceDataReadBytes));
  if (length <= 0) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(length));
  const int64_t got = File.ReadAt(Offset, raw.data(), length);
  if (got < 5) return false;
  const int32_t header = raw[2] != 0 ? 3 : 4;
  Rbsp.resize(static_cast<size_t>(got) + kBitStreamGuardBytes, 0);
  std::vector<int32_t> removed;
  const int32_t size =
      RemoveEmulationPreventionBytes(raw.data() + header, static_cast<int32_t>(got) - header, Rbsp.data(), &removed);
  if (Map != nullptr) *Map = TRbspMap(Offset + header, removed);
  Rbsp.resize(static_cast<size_t>(size) + kBitStreamGuardBytes);
  std::fill(Rbsp.end() - kBitStreamGuardBytes, Rbsp.end(), uint8_t{0});
  return true;
}

}  // namespace

// The tree's own read of a slice stops after its header; the slice data's
// read, once made, covers the whole unit.
bool TPackDecoder::IsPreventionByte(int64_t Offset) const {
  return FRbspMap.IsDropped(Offset) || FSliceData.Map.IsDropped(Offset);
}

std::vector<int64_t> TPackDecoder::PreventionBytesIn(int64_t From, int64_t To) const {
  return FSliceData.Rbsp.empty() ? FRbspMap.DroppedIn(From, To) : FSliceData.Map.DroppedIn(From, To);
}

bool TPackDecoder::Layout(TUnitLayout& Layout) const {
  Layout = TUnitLayout{};
  Layout.nal_unit_type = FUnitType;
  if (!IsVCLNALUnitType(static_cast<int32_t>(FUnitType))) return true;
  if (FSliceData.Node == kNoNode || FSliceData.PPS == nullptr) return false;
  Layout.CabacSlice = FSliceData.PPS->entropy_coding_mode_flag != 0;
  Layout.HeaderEndBit = FSliceData.DataBit;
  return true;
}

bool TPackDecoder::LoadSliceData() {
  if (!FSliceData.Rbsp.empty()) return true;
  if (!ReadUnitRbsp(FDocument.File(), FSliceData.Offset, FSliceData.Length, FSliceData.Rbsp, &FSliceData.Map))
    return false;
  if (FSliceData.Partitioned) LoadPartitions();
  return true;
}

void TPackDecoder::LoadPartitions() {
  TSliceDataSource& s = FSliceData;
  s.Partitions.Begin(s.Rbsp.data(), static_cast<int32_t>(s.Rbsp.size()) - kBitStreamGuardBytes, s.slice_id, *s.SPS,
                     *s.PPS);
  TH264MapperThread* mapper = FDocument.Mapper();
  if (mapper == nullptr) return;
  TH264Map unit{};
  std::vector<uint8_t> rbsp;
  for (int64_t at = s.Offset; FDocument.MapCovers(at) && mapper->GetH264NextMapRecord(at, unit, false, -1);
       at = unit.Offset) {
    const uint32_t type = static_cast<uint32_t>(unit.NALUnitType) & 0x1F;
    if (unit.Offset <= at || !ContinuesPartitionGroup(type)) break;
    if (IsPartitionBOrC(type) && ReadUnitRbsp(FDocument.File(), unit.Offset, unit.NALUnitSize, rbsp))
      s.Partitions.Take(type, rbsp.data(), static_cast<int32_t>(rbsp.size()) - kBitStreamGuardBytes);
  }
}

bool TPackDecoder::FillDeferred(TSyntaxTree& Tree, TNodeId Node, const std::function<void(int32_t)>& Before) {
  if (Node < 0 || Node >= Tree.Count() || !Tree.IsDeferred(Node)) return false;
  Tree.MarkDeferred(Node, false);
  const bool sliceData = Node == FSliceData.Node;
  if (FSliceData.Node == kNoNode || (!sliceData && Tree.Parent(Node) != FSliceData.Node) || !LoadSliceData())
    return false;
  TSliceDataInput input;
  input.Rbsp = FSliceData.Rbsp.data();
  input.Size = static_cast<int32_t>(FSliceData.Rbsp.size()) - kBitStreamGuardBytes;
  input.DataBit = FSliceData.DataBit;
  input.nal_unit_type = FSliceData.nal_unit_type;
  input.SPS = FSliceData.SPS.get();
  input.PPS = FSliceData.PPS.get();
  input.Header = &FSliceData.Header;
  if (FSliceData.Partitioned) FSliceData.Partitions.Fill(input);
  if (sliceData) {
    if (!FSliceData.Parts) FSliceData.Parts = std::make_unique<TSliceDataParts>(input);
    const TSliceData& data = FSliceData.Parts->Data();
    const size_t shown = data.Macroblocks.size();
    FSliceData.Parts->ReadTo(static_cast<int32_t>(std::min<size_t>(shown + kMacroblockNodesPart, INT32_MAX)));
    Before(static_cast<int32_t>(data.Macroblocks.size() - shown) + (data.Failed ? 1 : 0));
    AddMacroblockNodes(Tree, Node, data, shown);
    // The node stays open to fetching until the slice is read to its end.
    Tree.MarkDeferred(Node, data.Stopped);
    return true;
  }
  // The elements are made on a scratch tree, so that they are counted before
  // the real one changes, and copied into it.
  TSyntaxTree scratch;
  const TNodeId top = scratch.AddChild(kNoNode, "");
  AddMacroblockElements(scratch, top, input, Tree.IndexInParent(Node), &FSliceData.Map);
  Before(static_cast<int32_t>(scratch.Children(top).size()));
  Tree.CopyChildren(Node, scratch, top);
  return true;
}

}  // namespace velarin

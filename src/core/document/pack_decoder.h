// Decodes the selected NAL unit into a syntax tree: fetches the unit, finds
// the parameter sets that govern it, and runs the parser and presenter of its
// type. Also answers the searches by NAL type that the window's menu offers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bitstream/bit_stream4.h"
#include "bitstream/rbsp_map.h"
#include "document/parameter_set_index.h"
#include "document/slice_reference_lists.h"
#include "document/unit_edit.h"
#include "index/h264_map.h"
#include "slice_data/partition_group.h"
#include "slice_data/slice_data.h"
#include "stream/parameter_set_store.h"
#include "syntax/element_places.h"
#include "syntax/nal_unit_header_mvc_extension.h"
#include "syntax/nal_unit_header_svc_extension.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/subset_seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

class TVelarinDocument;

// Every element of a slice header lies in the first 64 KiB of its unit: even
// at the record limits (68 list modifications, 64 weighted references, 1024
// marking operations, each element at most 63 bits) the header stays below it.
constexpr int32_t kSliceSyntaxBytes = 65536;

// The bytes of the selected unit, for the hex view.
struct TPackSelection {
  int64_t Offset = -1;
  int32_t Length = 0;
};

// Where the parameter sets of an SEI unit lie (offset -1, size 0 when absent).
struct TParameterSetOffsets {
  int64_t SPSOffset = -1, PPSOffset = -1, SubsetSPSOffset = -1, MVCSliceOffset = -1;
  int32_t SPSSize = 0, PPSSize = 0, SubsetSPSSize = 0, MVCSliceSize = 0;
};

// Extra bytes that the readers of the selected unit take as data after its RBSP.
struct TPastEndProbe {
  int32_t Bytes = 0;
  uint8_t Fill = 0;
};

class TPackDecoder {
 public:
  explicit TPackDecoder(TVelarinDocument& Document);
  ~TPackDecoder();

  // Decodes the unit whose first start-code byte is at Offset into Tree. At
  // most 2 MiB of it are read; a caller that knows the unit's length from the
  // map passes it, and then only the bytes the tree needs are read.
  bool UpdatePack(int64_t Offset, TSyntaxTree& Tree, TPackSelection& Selection, int32_t KnownLength = -1);

  bool SearchPrevNALFromPos(int32_t NALUnitType, int64_t& FoundOffset, bool IncludeEnd, TH264Map& H264Map,
                            int64_t Position);
  bool SearchNextNALFromPos(int32_t NALUnitType, TH264Map& H264Map, bool IncludeStart, int64_t Position);

  // The SPS whose id is WantedId (any SPS when -1), nearest before Offset.
  bool FindAndParsePrevSeqParameterSet(int64_t Offset, int64_t WantedId = -1);
  // The PPS with pic_parameter_set_id WantedPPSId (nearest when -1) and its SPS.
  bool FindAndParsePrevPicAndSeqParameterSets(int64_t Offset, int64_t WantedPPSId = -1);
  // The subset SPS whose id is WantedId (any when -1), nearest before Offset.
  bool FindAndParsePrevSubsetSeqParameterSet(int64_t Offset, int64_t WantedId = -1);
  // A coded slice extension's PPS (by id, nearest when -1) and the subset SPS
  // that PPS names, parsed into their records.
  bool FindAndParseExtensionParameterSets(int64_t Offset, int64_t WantedPPSId = -1);
  bool FindPrevParameterSetOffsets(int64_t Offset, TParameterSetOffsets& Offsets);
  bool SetBSToAUFromOffset(int32_t Size, int32_t NALUnitType, int64_t Offset);

  // The sets the last lookup found (empty records when it found none).
  const Tseq_parameter_set_rbsp& SPS() const;
  const Tpic_parameter_set_rbsp& PPS() const;
  const Tsubset_seq_parameter_set_rbsp& SubsetSPS() const { return *Fsubset_seq_parameter_set_rbsp; }
  // Fills a node the last tree marked deferred: the next macroblocks of its
  // slice_data( ) node, or the elements of one macroblock. Before is told how
  // many children are added after the node's present ones before they are
  // (a view inserts its rows around the change). The mark is cleared, but
  // for a slice_data( ) node whose slice was not read to its end; false
  // when nothing could be added.
  bool FillDeferred(TSyntaxTree& Tree, TNodeId Node, const std::function<void(int32_t Count)>& Before);
  // Whether the file byte at Offset is an emulation-prevention 03 of the unit
  // of the last tree, and those bytes in [From, To).
  bool IsPreventionByte(int64_t Offset) const;
  std::vector<int64_t> PreventionBytesIn(int64_t From, int64_t To) const;
  // What an edit of the last tree's unit must keep; false for a slice whose
  // data it did not find (a slice cut short, an auxiliary picture).
  bool Layout(TUnitLayout& Layout) const;
  // A new document: forget the parameter sets of the previous one.
  void ResetParameterSets();
  // Backward scans of the file beyond the indexed part made so far (each
  // reads up to 20 MiB): the cost of lookups the map cannot answer yet.
  int64_t DirectScans() const { return FDirectScans; }

 private:
  struct TState;
  bool LoadMapRecord(const TH264Map& Map, int64_t MaxBytes = INT64_MAX);
  bool FindParameterSet(int32_t NALUnitType, int64_t Before, int64_t WantedId, TH264Map& Found);
  struct TSetIds {
    int64_t First = -1;
    int64_t Second = -1;
  };
  TSetIds IdsOf(const TH264Map& Map);
  int64_t FirstIdOf(const TH264Map& Map);
  int64_t SlicePPSId(int64_t Offset);
  // Points the reader at the payload of the unit FBuff2 holds as RBSP.
  bool PointReaderAtLoaded(int32_t HeaderIndex, int32_t RbspSize);
  // The set of the unit at Offset, parsed from the payload the reader points
  // at, as the store holds it under its id; null when the id is out of range.
  const Tseq_parameter_set_rbsp* TakeLoadedSPS(int64_t Offset);
  const Tpic_parameter_set_rbsp* TakeLoadedPPS(int64_t Offset, uint32_t chroma_format_idc);
  // The same for a unit of the map; a set the store already holds from that
  // unit is not read again.
  const Tseq_parameter_set_rbsp* LoadSPS(const TH264Map& Map);
  const Tpic_parameter_set_rbsp* LoadPPS(const TH264Map& Map, uint32_t chroma_format_idc);
  void FollowDocument();
  // Reads the unit at Offset into FBuff2 and selects its bytes; the number
  // of bytes read, 0 when there were none.
  int32_t ReadSelectedUnit(int64_t Offset, int32_t KnownLength, TPackSelection& Selection);
  // Parses and presents the unit whose RBSP (start code included) FBuff holds;
  // true when one of its readers read past the end of the data.
  bool BuildTree(int64_t Offset, int32_t RbspSize, const TPastEndProbe& Probe, TSyntaxTree& Tree);
  // Marks the first node of Tree that shows a value read past the unit's end.
  void MarkPastEnd(int64_t Offset, int32_t RbspSize, TSyntaxTree& Tree);

  // The selected unit as the decoder of its nal_unit_type sees it.
  struct TUnitView {
    int64_t Offset = -1;
    uint32_t nal_ref_idc = 0;
    uint32_t nal_unit_type = 0;
    const uint8_t* Payload = nullptr;  // after the header and its extension
    int32_t PayloadSize = 0;
    int32_t HeaderBytes = 1;  // the header byte and its extension
    uint32_t svc_extension_flag = 0;
    Tnal_unit_header_svc_extension SvcHeader{};
    Tnal_unit_header_mvc_extension MvcHeader{};
    TNodeId NAL = kNoNode;
    TNodeId Structure = kNoNode;  // the type's structure node, when it has one
  };
  // Each answers true when one of its readers read past the end of the data.
  using TUnitDecoder = bool (TPackDecoder::*)(const TUnitView& Unit, TSyntaxTree& Tree);
  struct TUnitDecoderRow {
    uint32_t nal_unit_type;
    const char* Structure;  // made under "NAL" before the decoder runs, or null
    TUnitDecoder Decode;    // null: the structure node alone
    bool ReadsEmptyPayload;
  };
  static const TUnitDecoderRow* UnitDecoderOf(uint32_t nal_unit_type);
  // Reads and shows the SVC or MVC header extension of nal_unit_type 14 and
  // 20 and moves Unit's payload past it; true when it read past the end.
  static bool ReadHeaderExtension(TUnitView& Unit, TSyntaxTree& Tree, const TPlacedUnit& Placed);
  // The SPS and PPS (for a coded slice extension the PPS and subset SPS) that
  // govern the slice, parsed into their records.
  bool FindSliceParameterSets(const TUnitView& Unit);
  bool PointReaderAtPayload(const TUnitView& Unit);
  bool DecodeSliceLayer(const TUnitView& Unit, TSyntaxTree& Tree);
  bool DecodePartitionA(const TUnitView& Unit, TSyntaxTree& Tree);
  bool DecodePartitionBOrC(const TUnitView& Unit, TSyntaxTree& Tree);
  bool DecodeSEI(const TUnitView& Unit, TSyntaxTree& Tree);
  bool DecodeSPS(const TUnitView& Unit, TSyntaxTree& Tree);
  bool DecodePPS(const TUnitView& Unit, TSyntaxTree& Tree);
  bool DecodeAccessUnitDelimiter(const TUnitView& Unit, TSyntaxTree& Tree);
  bool DecodeSPSExtension(const TUnitView& Unit, TSyntaxTree& Tree);
  bool DecodePrefix(const TUnitView& Unit, TSyntaxTree& Tree);
  bool DecodeSubsetSPS(const TUnitView& Unit, TSyntaxTree& Tree);
  bool DecodeExtensionSlice(const TUnitView& Unit, TSyntaxTree& Tree);
  // The derived "RefPicList0 / RefPicList1" node under the slice_header( )
  // node of Structure, for a P, SP or B slice.
  void AddRefPicListsNode(int64_t Offset, uint32_t slice_type, TSyntaxTree& Tree, TNodeId Structure);

  TVelarinDocument& FDocument;
  TBitStream4 FBitStream;
  // The selected unit's RBSP in the file, and the reads of its payload that
  // the tree's element nodes take their places from.
  std::vector<int32_t> FRemoved;
  TRbspMap FRbspMap;
  TPlacedUnit FPlaced;
  TReadLog FReadLog;
  uint32_t FUnitType = 0;             // of the last tree
  std::unique_ptr<uint8_t[]> FBuff;   // RBSP of the selected unit
  std::unique_ptr<uint8_t[]> FBuff2;  // raw selected unit; RBSP of a parameter set
  std::unique_ptr<uint8_t[]> B;       // raw parameter set or unit loaded by offset
  // The payload of the unit last loaded into FBuff2.
  const uint8_t* FLoaded = nullptr;
  int32_t FLoadedSize = 0;
  TParameterSetIndex FSetIndex;
  // The sets found so far, each as parsed from the unit at its Offset, and
  // the document they came from.
  TParameterSetStore FStore;
  uint64_t FStoreGeneration = 0;
  TSliceSets FSets;  // those the last lookup found
  // Backward scans beyond the indexed part that the current selection may
  // still make (-1: no limit); each reads up to 20 MiB on the caller's thread.
  int32_t FDirectScansLeft = -1;
  int64_t FDirectScans = 0;
  // The last such scan, so that asking again (the nearest set after an id
  // that matched nothing) reads nothing.
  struct TDirectScan {
    uint64_t Generation = 0;
    int32_t NALUnitType = -1;
    int64_t Position = -1;
    bool IncludeEnd = false;
    bool Found = false;
    TH264Map Map{};
  };
  TDirectScan FLastDirectScan;
  bool DirectPrevScan(int32_t NALUnitType, int64_t Position, bool IncludeEnd, TH264Map& Found);
  std::unordered_map<int64_t, TSetIds> FIds;  // by unit offset
  uint64_t FIdsGeneration = 0;
  // The lists of the last slice derived: a selection builds its tree several
  // times, the walk behind them runs once. Kept once the slice was reachable.
  struct TRefListsCache {
    bool Valid = false;
    uint64_t Generation = 0;
    int64_t Offset = -1;
    TSliceRefLists Lists;
  };
  TRefListsCache FRefLists;
  // The slice of the last tree, for its deferred slice_data( ) node: read
  // whole from the file when that node is opened.
  struct TSliceDataSource {
    TNodeId Node = kNoNode;  // its slice_data( ) node
    int64_t Offset = -1;
    int32_t Length = 0;
    int64_t DataBit = 0;  // from the unit's header byte
    uint32_t nal_unit_type = 0;
    Tslice_header Header{};
    std::unique_ptr<Tseq_parameter_set_rbsp> SPS;
    std::unique_ptr<Tpic_parameter_set_rbsp> PPS;
    std::vector<uint8_t> Rbsp;  // from the header byte, with guard bytes; empty until read
    TRbspMap Map;               // where Rbsp lies in the file
    // Of a partition A: its slice_id, and the group with the B and C found after it once read.
    bool Partitioned = false;
    uint32_t slice_id = 0;
    TPartitionGroup Partitions;
    // The macroblocks read for the node so far (last, so that it goes
    // before the buffers it reads).
    std::unique_ptr<TSliceDataParts> Parts;
  };
  TSliceDataSource FSliceData;
  // The slice_data( ) and rbsp_slice_trailing_bits( ) nodes of a slice whose
  // header was read; its macroblocks wait until the node is opened.
  // SPS is the one whose sequence data govern the slice (of a non-base view,
  // the subset SPS's); the nodes go under Structure.
  void ShowDeferredSliceData(const TUnitView& Unit, TNodeId Structure, const Tslice_header& Header,
                             const Tseq_parameter_set_rbsp& SPS, TSyntaxTree& Tree);
  bool LoadSliceData();
  // Partition A's B and C among the map's units after it, into FSliceData.Partitions.
  void LoadPartitions();
  TSliceRefListsWalk FRefListsWalk;
  // Allocated once: the subset SPS record is about 17 MiB.
  std::unique_ptr<Tsubset_seq_parameter_set_rbsp> Fsubset_seq_parameter_set_rbsp;
};

}  // namespace velarin

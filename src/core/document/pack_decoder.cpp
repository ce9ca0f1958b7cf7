#include "document/pack_decoder.h"

#include <algorithm>

#include "bitstream/emulation_prevention.h"
#include "bitstream/start_code.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"
#include "log.h"
#include "stream/slice_ids.h"

namespace velarin {
namespace {

constexpr int64_t kRBSPBufferBytes = 20971520;
constexpr int64_t kWorkBufferBytes = 10485760;
// A stream whose parameter-set ids never match stops being searched by id
// after this many candidates and falls back to the nearest set.
constexpr int kMaxIdCandidates = 1024;
// Enough of a parameter set for its leading ids (three bytes and two ue(v)).
constexpr int64_t kParameterSetIdBytes = 64;
// Enough of a slice for first_mb_in_slice, slice_type and pic_parameter_set_id.
constexpr int64_t kSliceHeaderPeekBytes = 64;
// A coded slice extension's header extension, with room for an emulation
// prevention byte.
constexpr int64_t kExtensionHeaderBytes = 8;
// How far after an SEI unit its access unit's first slice is looked for.
constexpr int kMaxUnitsToFirstSlice = 64;

std::unique_ptr<uint8_t[]> WorkBuffer(int64_t Bytes) {
  return std::unique_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(Bytes + kBitStreamGuardBytes)]());
}

}  // namespace

TPackDecoder::TPackDecoder(TVelarinDocument& Document)
    : FDocument(Document),
      FBuff(WorkBuffer(kRBSPBufferBytes)),
      FBuff2(WorkBuffer(kWorkBufferBytes)),
      B(WorkBuffer(kWorkBufferBytes)),
      Fsubset_seq_parameter_set_rbsp(new Tsubset_seq_parameter_set_rbsp{}) {}

TPackDecoder::~TPackDecoder() = default;

void TPackDecoder::ResetParameterSets() {
  FSetIndex.Clear();
  FStore = TParameterSetStore{};
  FSets = TSliceSets{};
  Clear_subset_seq_parameter_set_rbsp(*Fsubset_seq_parameter_set_rbsp);
}

bool TPackDecoder::SearchPrevNALFromPos(int32_t NALUnitType, int64_t& FoundOffset, bool IncludeEnd, TH264Map& H264Map,
                                        int64_t Position) {
  try {
    TH264MapperThread* mapper = FDocument.Mapper();
    if (!FDocument.IsOpen() || mapper == nullptr || Position >= FDocument.FileSize()) return false;
    bool found;
    if (FDocument.MapCovers(Position) && TParameterSetIndex::Indexes(NALUnitType) &&
        Position <= mapper->LastMappedOffset()) {
      // A record at or beyond Position exists, so the map's answer is the
      // nearest unit of the type before it: the index has it without a walk.
      FSetIndex.Update(*mapper, FDocument.Generation());
      ZeroMemoryH264Map(H264Map);
      found = FSetIndex.Prev(NALUnitType, Position, IncludeEnd, H264Map);
    } else if (FDocument.MapCovers(Position)) {
      found = mapper->GetH264PrevMapRecord(Position, H264Map, IncludeEnd, NALUnitType);
    } else {
      found = DirectPrevScan(NALUnitType, Position, IncludeEnd, H264Map);
      const TFirstParameterSets& first = FDocument.FirstParameterSets();
      const TFirstParameterSet* remembered = NALUnitType == 7    ? &first.SeqParSet
                                             : NALUnitType == 8  ? &first.PicParSet
                                             : NALUnitType == 15 ? &first.SubsetSeqParSet
                                                                 : nullptr;
      if (!found && remembered != nullptr && remembered->Pos >= 0) {
        ZeroMemoryH264Map(H264Map);
        H264Map.Offset = remembered->Pos;
        H264Map.NALUnitSize = remembered->Size;
        H264Map.NALByteIdx = remembered->NBI;
        H264Map.NALUnitType = NALUnitType;
        found = true;
      }
    }
    if (found) FoundOffset = H264Map.Offset;
    return found;
  } catch (...) {
    Log("Error in TForm1.SearchPrevNALFromPos call...");
    return false;
  }
}

bool TPackDecoder::DirectPrevScan(int32_t NALUnitType, int64_t Position, bool IncludeEnd, TH264Map& Found) {
  TDirectScan& last = FLastDirectScan;
  if (last.Generation == FDocument.Generation() && last.NALUnitType == NALUnitType && last.Position == Position &&
      last.IncludeEnd == IncludeEnd) {
    Found = last.Map;
    return last.Found;
  }
  if (FDirectScansLeft == 0) return false;
  if (FDirectScansLeft > 0) --FDirectScansLeft;
  ++FDirectScans;
  const bool found = FDocument.Mapper()->FindH264PrevNALUnit(Position, Found, IncludeEnd, NALUnitType);
  last = {FDocument.Generation(), NALUnitType, Position, IncludeEnd, found, Found};
  return found;
}

bool TPackDecoder::SearchNextNALFromPos(int32_t NALUnitType, TH264Map& H264Map, bool IncludeStart, int64_t Position) {
  try {
    TH264MapperThread* mapper = FDocument.Mapper();
    if (!FDocument.IsOpen() || mapper == nullptr || Position >= FDocument.FileSize()) return false;
    Position = FDocument.UnitOffsetAt(Position);
    if (FDocument.MapCovers(Position) && mapper->GetH264NextMapRecord(Position, H264Map, IncludeStart, NALUnitType))
      return true;
    return mapper->FindH264NextNALUnit(Position, H264Map, IncludeStart, NALUnitType);
  } catch (...) {
    Log("Error in TForm1.SearchNextNALFromPos call...");
    return false;
  }
}

// Reads a unit of the map into B, its RBSP into FBuff2, and points the reader
// at the byte after its header.
bool TPackDecoder::LoadMapRecord(const TH264Map& Map, int64_t MaxBytes) {
  const int64_t size = std::min<int64_t>({Map.NALUnitSize, kWorkBufferBytes, MaxBytes});
  if (size <= Map.NALByteIdx + 1) return false;
  const int64_t got = FDocument.File().ReadAt(Map.Offset, B.get(), size);
  if (got <= Map.NALByteIdx + 1) return false;
  const int32_t rbsp = RemoveEmulationPreventionBytes(B.get(), static_cast<int32_t>(got), FBuff2.get());
  std::fill_n(FBuff2.get() + rbsp, kBitStreamGuardBytes, uint8_t{0});
  return PointReaderAtLoaded(Map.NALByteIdx, rbsp);
}

bool TPackDecoder::PointReaderAtLoaded(int32_t HeaderIndex, int32_t RbspSize) {
  FLoaded = FBuff2.get() + HeaderIndex + 1;
  FLoadedSize = std::max(0, RbspSize - HeaderIndex - 1);
  return FBitStream.SetData(FLoaded, RbspSize - HeaderIndex - 1) == S_OK;
}

const Tseq_parameter_set_rbsp& TPackDecoder::SPS() const {
  static const Tseq_parameter_set_rbsp kNone{};
  return FSets.SPS != nullptr ? *FSets.SPS : kNone;
}

const Tpic_parameter_set_rbsp& TPackDecoder::PPS() const {
  static const Tpic_parameter_set_rbsp kNone{};
  return FSets.PPS != nullptr ? *FSets.PPS : kNone;
}

// The store holds the sets of one document: offsets of another say nothing.
void TPackDecoder::FollowDocument() {
  if (FStoreGeneration == FDocument.Generation()) return;
  FStore = TParameterSetStore{};
  FSets = TSliceSets{};
  FStoreGeneration = FDocument.Generation();
}

const Tseq_parameter_set_rbsp* TPackDecoder::TakeLoadedSPS(int64_t Offset) {
  FollowDocument();
  TStoredSPS set{std::make_shared<Tseq_parameter_set_rbsp>(), std::vector<uint8_t>(FLoaded, FLoaded + FLoadedSize),
                 Offset};
  Parse_seq_parameter_set_rbsp(FBitStream, *set.SPS);
  const uint32_t id = set.SPS->seq_parameter_set_data.seq_parameter_set_id;
  FStore.PutSPS(std::move(set));
  const TStoredSPS* stored = FStore.SPS(id);
  return stored != nullptr ? stored->SPS.get() : nullptr;
}

const Tpic_parameter_set_rbsp* TPackDecoder::TakeLoadedPPS(int64_t Offset, uint32_t chroma_format_idc) {
  FollowDocument();
  TStoredPPS set{std::make_shared<Tpic_parameter_set_rbsp>(), std::vector<uint8_t>(FLoaded, FLoaded + FLoadedSize),
                 Offset, chroma_format_idc};
  Parse_pic_parameter_set_rbsp(FBitStream, chroma_format_idc, *set.PPS);
  const uint32_t id = set.PPS->pic_parameter_set_id;
  FStore.PutPPS(std::move(set));
  const TStoredPPS* stored = FStore.PPS(id);
  return stored != nullptr ? stored->PPS.get() : nullptr;
}

// Consecutive slices mostly share their sets: a set is parsed again only when
// another unit (or another document) is chosen.
const Tseq_parameter_set_rbsp* TPackDecoder::LoadSPS(const TH264Map& Map) {
  FollowDocument();
  const int64_t id = FirstIdOf(Map);
  const TStoredSPS* stored = id >= 0 ? FStore.SPS(static_cast<uint32_t>(id)) : nullptr;
  if (stored != nullptr && stored->Offset == Map.Offset) return stored->SPS.get();
  return LoadMapRecord(Map) ? TakeLoadedSPS(Map.Offset) : nullptr;
}

const Tpic_parameter_set_rbsp* TPackDecoder::LoadPPS(const TH264Map& Map, uint32_t chroma_format_idc) {
  FollowDocument();
  const int64_t id = FirstIdOf(Map);
  const TStoredPPS* stored = id >= 0 ? FStore.PPS(static_cast<uint32_t>(id)) : nullptr;
  if (stored != nullptr && stored->Offset == Map.Offset && stored->chroma_format_idc == chroma_format_idc)
    return stored->PPS.get();
  return LoadMapRecord(Map) ? TakeLoadedPPS(Map.Offset, chroma_format_idc) : nullptr;
}

// The ids at the start of a parameter set: seq_parameter_set_id of an SPS or
// subset SPS; pic_parameter_set_id and seq_parameter_set_id of a PPS (-1 when
// unreadable). Remembered per unit, since every slice asks for them.
TPackDecoder::TSetIds TPackDecoder::IdsOf(const TH264Map& Map) {
  if (FIdsGeneration != FDocument.Generation()) {
    FIds.clear();
    FIdsGeneration = FDocument.Generation();
  }
  if (const auto known = FIds.find(Map.Offset); known != FIds.end()) return known->second;
  TSetIds ids;
  if (LoadMapRecord(Map, kParameterSetIdBytes)) {
    if (Map.NALUnitType == 7 || Map.NALUnitType == 15) FBitStream.DumpBits(24);
    const uint32_t first = FBitStream.Read_ue();
    const uint32_t second = Map.NALUnitType == 8 ? FBitStream.Read_ue() : 0;
    if (!FBitStream.EndOfStream()) ids = {first, Map.NALUnitType == 8 ? int64_t{second} : -1};
  }
  FIds.emplace(Map.Offset, ids);
  return ids;
}

int64_t TPackDecoder::FirstIdOf(const TH264Map& Map) { return IdsOf(Map).First; }

// The nearest unit of NALUnitType before Before whose first id is WantedId.
bool TPackDecoder::FindParameterSet(int32_t NALUnitType, int64_t Before, int64_t WantedId, TH264Map& Found) {
  int64_t position = Before;
  for (int candidate = 0; candidate < kMaxIdCandidates; ++candidate) {
    int64_t offset = -1;
    TH264Map map;
    if (!SearchPrevNALFromPos(NALUnitType, offset, false, map, position) || map.Offset >= position) return false;
    if (FirstIdOf(map) == WantedId) {
      Found = map;
      return true;
    }
    position = map.Offset;
  }
  return false;
}

// pic_parameter_set_id of the slice at Offset, or -1.
int64_t TPackDecoder::SlicePPSId(int64_t Offset) {
  TH264Map map;
  ZeroMemoryH264Map(map);
  TH264MapperThread* mapper = FDocument.Mapper();
  if (mapper == nullptr) return -1;
  const bool found = FDocument.MapCovers(Offset) ? mapper->GetH264NextMapRecord(Offset, map, true, -1)
                                                 : mapper->FindH264NextNALUnit(Offset, map, true, -1);
  if (!found || map.Offset != Offset || !LoadMapRecord(map, kSliceHeaderPeekBytes)) return -1;
  if (map.NALUnitType == 20) FBitStream.DumpBits(24);  // the three-byte header extension
  TSliceIds ids;
  return PeekSliceIds(FBitStream, ids) ? int64_t{ids.pic_parameter_set_id} : -1;
}

bool TPackDecoder::FindAndParsePrevSeqParameterSet(int64_t Offset, int64_t WantedId) {
  try {
    TH264Map map;
    int64_t found = -1;
    if (!(WantedId >= 0 && FindParameterSet(7, Offset, WantedId, map)) &&
        !SearchPrevNALFromPos(7, found, false, map, Offset)) {
      Log("Error in TForm1.FindAndParsePrevSeqParameterSet - could not find SPS.");
      return false;
    }
    FSets = TSliceSets{};
    FSets.SPS = LoadSPS(map);
    return FSets.SPS != nullptr;
  } catch (...) {
    Log("Error in TForm1.FindAndParsePrevSeqParameterSet call...");
    return false;
  }
}

bool TPackDecoder::FindAndParsePrevPicAndSeqParameterSets(int64_t Offset, int64_t WantedPPSId) {
  try {
    TH264MapperThread* mapper = FDocument.Mapper();
    if (!FDocument.IsOpen() || mapper == nullptr || Offset >= FDocument.FileSize()) return false;
    TH264Map sps, pps;
    ZeroMemoryH264Map(sps);
    ZeroMemoryH264Map(pps);
    // Parameter sets are matched by id first, as a decoder activates them.
    bool byId = false;
    if (WantedPPSId >= 0 && FindParameterSet(8, Offset, WantedPPSId, pps)) {
      const int64_t spsId = IdsOf(pps).Second;
      byId = spsId >= 0 && FindParameterSet(7, Offset, spsId, sps);
    }
    if (!byId) {
      ZeroMemoryH264Map(sps);
      ZeroMemoryH264Map(pps);
      const bool found = FDocument.MapCovers(Offset) ? mapper->GetH264PrevSPSAndPPSMapRecord(Offset, sps, pps)
                                                     : mapper->FindH264PrevSPSAndPPS(Offset, sps, pps);
      const TFirstParameterSets& first = FDocument.FirstParameterSets();
      const bool rememberedKnown =
          first.SeqParSet.Pos >= 0 && first.SeqParSet.Size > 0 && first.PicParSet.Pos >= 0 && first.PicParSet.Size > 0;
      if (!found && !rememberedKnown) return false;
      if (sps.NALUnitSize <= 0 || pps.NALUnitSize <= 0) {
        if (!rememberedKnown) return false;
        sps = {first.SeqParSet.Pos, first.SeqParSet.NBI, 7, first.SeqParSet.Size, -1, -1};
        pps = {first.PicParSet.Pos, first.PicParSet.NBI, 8, first.PicParSet.Size, -1, -1};
      }
    }
    FSets = TSliceSets{};
    const Tseq_parameter_set_rbsp* spsRecord = LoadSPS(sps);
    const Tpic_parameter_set_rbsp* ppsRecord =
        spsRecord != nullptr ? LoadPPS(pps, spsRecord->seq_parameter_set_data.chroma_format_idc) : nullptr;
    if (ppsRecord == nullptr) return false;
    FSets = {spsRecord, ppsRecord, spsRecord->seq_parameter_set_data.seq_parameter_set_id};
    return true;
  } catch (...) {
    Log("Error in TForm1.FindAndParsePrevPicAndSeqParameterSets call...");
    return false;
  }
}

bool TPackDecoder::FindAndParsePrevSubsetSeqParameterSet(int64_t Offset, int64_t WantedId) {
  try {
    TH264Map map;
    int64_t found = -1;
    if (!(WantedId >= 0 && FindParameterSet(15, Offset, WantedId, map)) &&
        !SearchPrevNALFromPos(15, found, false, map, Offset))
      return false;
    if (!LoadMapRecord(map)) return false;
    Parse_subset_seq_parameter_set_rbsp(FBitStream, *Fsubset_seq_parameter_set_rbsp);
    return true;
  } catch (...) {
    Log("Error in TForm1.FindAndParsePrevSubsetSeqParameterSet call...");
    return false;
  }
}

bool TPackDecoder::FindAndParseExtensionParameterSets(int64_t Offset, int64_t WantedPPSId) {
  try {
    TH264Map pps;
    int64_t found = -1;
    if (!(WantedPPSId >= 0 && FindParameterSet(8, Offset, WantedPPSId, pps)) &&
        !SearchPrevNALFromPos(8, found, false, pps, Offset))
      return false;
    const int64_t spsId = IdsOf(pps).Second;
    // Coded slice extensions take their sequence data from a subset SPS.
    FSets = TSliceSets{};
    if (!FindAndParsePrevSubsetSeqParameterSet(Offset, spsId)) return false;
    FSets.PPS = LoadPPS(pps, Fsubset_seq_parameter_set_rbsp->seq_parameter_set_data.chroma_format_idc);
    return FSets.PPS != nullptr;
  } catch (...) {
    Log("Error in TForm1.FindAndParseExtensionParameterSets call...");
    return false;
  }
}

bool TPackDecoder::FindPrevParameterSetOffsets(int64_t Offset, TParameterSetOffsets& Offsets) {
  Offsets = TParameterSetOffsets{};
  try {
    TH264Map map;
    int64_t found = -1;
    // The sets that the access unit's first slice names govern its SEI; they
    // may lie between the SEI and that slice. Without such a slice, the
    // nearest sets before the unit.
    TH264Map sps, pps;
    int64_t ppsId = -1, sliceOffset = -1;
    int64_t position = Offset;
    for (int step = 0; step < kMaxUnitsToFirstSlice; ++step) {
      if (!SearchNextNALFromPos(-1, map, false, position)) break;
      if (map.NALUnitType == 1 || map.NALUnitType == 5) {
        ppsId = SlicePPSId(map.Offset);
        sliceOffset = map.Offset;
        break;
      }
      position = map.Offset;
    }
    const int64_t spsId = ppsId >= 0 && FindParameterSet(8, sliceOffset, ppsId, pps) ? IdsOf(pps).Second : -1;
    if (spsId >= 0 && FindParameterSet(7, sliceOffset, spsId, sps)) {
      Offsets.SPSOffset = sps.Offset, Offsets.SPSSize = sps.NALUnitSize;
      Offsets.PPSOffset = pps.Offset, Offsets.PPSSize = pps.NALUnitSize;
    } else {
      if (SearchPrevNALFromPos(7, found, false, map, Offset))
        Offsets.SPSOffset = map.Offset, Offsets.SPSSize = map.NALUnitSize;
      if (SearchPrevNALFromPos(8, found, false, map, Offset))
        Offsets.PPSOffset = map.Offset, Offsets.PPSSize = map.NALUnitSize;
    }
    if (SearchPrevNALFromPos(15, found, false, map, Offset))
      Offsets.SubsetSPSOffset = map.Offset, Offsets.SubsetSPSSize = map.NALUnitSize;
    position = Offset;
    for (int candidate = 0; candidate < kMaxIdCandidates; ++candidate) {
      if (!SearchPrevNALFromPos(20, found, false, map, position) || map.Offset >= position) break;
      // Only its header extension is wanted: the flag and three bytes.
      const int64_t size = std::min<int64_t>(map.NALUnitSize, map.NALByteIdx + 1 + kExtensionHeaderBytes);
      const int64_t got = FDocument.File().ReadAt(map.Offset, B.get(), size);
      if (got > map.NALByteIdx + 1 &&
          FBitStream.SetData(B.get() + map.NALByteIdx + 1, static_cast<int32_t>(got) - map.NALByteIdx - 1) == S_OK &&
          FBitStream.Read1BitDW() == 0) {
        Offsets.MVCSliceOffset = map.Offset;
        Offsets.MVCSliceSize = static_cast<int32_t>(got);
        break;
      }
      position = map.Offset;
    }
    return Offsets.SPSOffset >= 0;
  } catch (...) {
    Log("Error in TForm1.FindPrevParameterSetOffsets call...");
    return false;
  }
}

bool TPackDecoder::SetBSToAUFromOffset(int32_t Size, int32_t NALUnitType, int64_t Offset) {
  try {
    const int64_t size = std::min<int64_t>(Size, kWorkBufferBytes);
    if (size < 5 || Offset < 0) return false;
    const int64_t got = FDocument.File().ReadAt(Offset, B.get(), size);
    if (got < 5) return false;
    const int nbi = StartCodeLength(B.get(), got);
    if (nbi == 0 || (B[nbi] & 0x1F) != NALUnitType) return false;
    const int32_t rbsp = RemoveEmulationPreventionBytes(B.get(), static_cast<int32_t>(got), FBuff2.get());
    std::fill_n(FBuff2.get() + rbsp, kBitStreamGuardBytes, uint8_t{0});
    return PointReaderAtLoaded(nbi, rbsp);
  } catch (...) {
    Log("Error in TForm1.SetBSToAUFromOffset call...");
    return false;
  }
}

}  // namespace velarin

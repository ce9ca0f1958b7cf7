#include "stream/parameter_set_store.h"

#include <algorithm>

namespace velarin {

bool TParameterSetStore::PutSPS(TStoredSPS Set) {
  const uint32_t id = Set.SPS->seq_parameter_set_data.seq_parameter_set_id;
  if (id >= kSPSIds) return false;
  const TStoredSPS* latest = LatestSPS(id);
  const bool changed = latest == nullptr || latest->Content != Set.Content;
  if (!changed) {
    FNewest = latest->SPS.get();
    return false;
  }
  const bool waits = FSPS[id].SPS && static_cast<int32_t>(id) == FActiveSPS;
  TStoredSPS& slot = waits ? FWaiting[id] : FSPS[id];
  slot = std::move(Set);
  FNewest = slot.SPS.get();
  return true;
}

bool TParameterSetStore::PutPPS(TStoredPPS Set) {
  const uint32_t id = Set.PPS->pic_parameter_set_id;
  if (id >= kPPSIds) return false;
  if (FPPS[id].PPS && FPPS[id].Content == Set.Content && FPPS[id].chroma_format_idc == Set.chroma_format_idc)
    return false;
  FPPS[id] = std::move(Set);
  return true;
}

void TParameterSetStore::PutSubsetSPS(uint32_t Id) {
  if (Id < kSPSIds) FSubsetSPS[Id] = true;
}

const TStoredSPS* TParameterSetStore::SPS(uint32_t Id) const {
  return Id < kSPSIds && FSPS[Id].SPS ? &FSPS[Id] : nullptr;
}

const TStoredPPS* TParameterSetStore::PPS(uint32_t Id) const {
  return Id < kPPSIds && FPPS[Id].PPS ? &FPPS[Id] : nullptr;
}

const TStoredSPS* TParameterSetStore::LatestSPS(uint32_t Id) const {
  if (Id >= kSPSIds) return nullptr;
  if (FWaiting[Id].SPS) return &FWaiting[Id];
  return SPS(Id);
}

bool TParameterSetStore::AnySubsetSPS() const {
  return std::any_of(FSubsetSPS.begin(), FSubsetSPS.end(), [](bool b) { return b; });
}

TSetLookup TParameterSetStore::Activate(uint32_t PPSId, bool IDR, TSliceSets& Sets) {
  Sets = TSliceSets{};
  const TStoredPPS* pps = PPS(PPSId);
  if (pps == nullptr) return TSetLookup::NoPPS;
  const uint32_t spsId = pps->PPS->seq_parameter_set_id;
  Sets.SPSId = spsId;
  if (spsId < kSPSIds && FWaiting[spsId].SPS && (IDR || static_cast<int32_t>(spsId) != FActiveSPS)) {
    FSPS[spsId] = std::move(FWaiting[spsId]);
    FWaiting[spsId] = TStoredSPS{};
  }
  const TStoredSPS* sps = SPS(spsId);
  if (sps == nullptr) return TSetLookup::NoSPS;
  Sets.PPS = pps->PPS.get();
  Sets.SPS = sps->SPS.get();
  FActiveSPS = static_cast<int32_t>(spsId);
  FActivePPS = static_cast<int32_t>(PPSId);
  return TSetLookup::Found;
}

}  // namespace velarin

// The SPS, subset SPS and PPS of a stream by id, as a decoder holds them. A
// set re-sent with the same content changes nothing. A PPS re-sent with other
// content takes effect at once: it is in force from the next slice that names
// it. An SPS re-sent with other content while it is the active SPS waits for
// the next IDR picture, the only point where the active SPS may change; until
// then the slices keep the copy they were coded with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"

namespace velarin {

// A set is never changed once stored, only replaced: readers of slices on
// other threads share it while the store moves on.
struct TStoredSPS {
  std::shared_ptr<Tseq_parameter_set_rbsp> SPS;
  std::vector<uint8_t> Content;  // the RBSP after the header byte, to tell a changed copy
  int64_t Offset = -1;
};

struct TStoredPPS {
  std::shared_ptr<Tpic_parameter_set_rbsp> PPS;
  std::vector<uint8_t> Content;
  int64_t Offset = -1;
  // Of the SPS it was parsed under: the number of scaling lists of a PPS
  // follows it, so the same bytes under another chroma format are another set.
  uint32_t chroma_format_idc = 1;
};

// The sets a slice is parsed with.
struct TSliceSets {
  const Tseq_parameter_set_rbsp* SPS = nullptr;
  const Tpic_parameter_set_rbsp* PPS = nullptr;
  uint32_t SPSId = 0;
};

enum class TSetLookup : uint8_t { Found, NoPPS, NoSPS };

class TParameterSetStore {
 public:
  static constexpr uint32_t kSPSIds = 32;
  static constexpr uint32_t kPPSIds = 256;

  // Takes a parsed set under the id its record holds (ids out of range are
  // dropped). True when its content differs from the latest copy of its id,
  // or it is the first. An SPS waits for an IDR picture only while its id is
  // the active one: in a store that activates nothing (the selection's) every
  // changed copy replaces its id at once.
  bool PutSPS(TStoredSPS Set);
  bool PutPPS(TStoredPPS Set);
  void PutSubsetSPS(uint32_t Id);

  // The copy a slice naming the id now uses; null when none was sent.
  const TStoredSPS* SPS(uint32_t Id) const;
  const TStoredPPS* PPS(uint32_t Id) const;
  // The latest copy of the id, also one that waits for an IDR picture.
  const TStoredSPS* LatestSPS(uint32_t Id) const;
  // The SPS sent last in stream order, any id.
  const Tseq_parameter_set_rbsp* NewestSPS() const { return FNewest; }
  bool HasSubsetSPS(uint32_t Id) const { return Id < kSPSIds && FSubsetSPS[Id]; }
  bool AnySubsetSPS() const;

  // The sets of a slice that names PPSId, in IDR picture or not; they become
  // the active ones. An IDR slice brings a waiting SPS into force first.
  TSetLookup Activate(uint32_t PPSId, bool IDR, TSliceSets& Sets);
  // Ids of the sets the last slice used, -1 before the first.
  int32_t ActiveSPS() const { return FActiveSPS; }
  int32_t ActivePPS() const { return FActivePPS; }

 private:
  std::array<TStoredSPS, kSPSIds> FSPS;
  std::array<TStoredSPS, kSPSIds> FWaiting;  // copies of the active SPS with other content
  std::array<TStoredPPS, kPPSIds> FPPS;
  std::array<bool, kSPSIds> FSubsetSPS{};
  const Tseq_parameter_set_rbsp* FNewest = nullptr;
  int32_t FActiveSPS = -1;
  int32_t FActivePPS = -1;
};

}  // namespace velarin

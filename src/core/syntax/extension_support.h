// Helpers that the SVC and MVC units share: the flag form written without a
// blank before its meaning, and the one way a list longer than its record is
// bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bitstream/bit_stream4.h"
#include "log.h"
#include "syntax/node_text.h"
#include "syntax/seq_parameter_set_mvc_extension.h"

namespace velarin {

// The view loops end at the last view whose reference counts the subset SPS kept.
inline uint32_t LastView(const Tseq_parameter_set_mvc_extension& Mvc) {
  return Mvc.num_views_minus1 < kMaxMvcViews - 1 ? Mvc.num_views_minus1 : kMaxMvcViews - 1;
}

// PadName(name, W) + " : " + value + "[True] (1 bit)" (or "[False]").
inline TNodeId CompactFlag(TTreeWriter& Out, std::string_view Name, uint32_t Value) {
  return Out.Custom(Name, std::to_string(Value) + "[" + FlagMeaning(Value) + "]", " (1 bit)");
}

// Shows the first min(Count, Shown) entries with Show(i) and "..." under Out
// when entries were left out.
template <class ShowFn>
void ShowCut(TTreeWriter& Out, uint64_t Count, uint64_t Shown, ShowFn&& Show) {
  const uint64_t n = Count < Shown ? Count : Shown;
  for (uint64_t i = 0; i < n; ++i) Show(static_cast<uint32_t>(i));
  if (Count > Shown) Out.Node("...");
}

// Counts beyond a record's arrays are read on without storing the excess; the
// first such count of one parse is logged, once:
// "tsv: Error in <Routine> - <element> out of bounds".
// SEI payloads log "vld: Error in Parse_sei_message - <payload> : <element>
// out of bounds" instead.
class TOverflowLog {
 public:
  explicit TOverflowLog(std::string_view Routine, bool Sei = false) : FRoutine(Routine), FSei(Sei) {}
  static TOverflowLog Sei(std::string_view Payload) { return TOverflowLog(Payload, true); }
  // True when Count exceeds Capacity (and logs the first time).
  bool Check(uint64_t Count, uint64_t Capacity, std::string_view Element) {
    if (Count <= Capacity) return false;
    if (!FLogged)
      Log(FSei ? "vld: Error in Parse_sei_message - " + FRoutine + " : " + std::string(Element) + " out of bounds"
               : "tsv: Error in " + FRoutine + " - " + std::string(Element) + " out of bounds");
    FLogged = true;
    return true;
  }

 private:
  std::string FRoutine;
  bool FSei;
  bool FLogged = false;
};

// An entry of a list whose stored part ended: read it, but stop once the data
// has run out so that a huge count costs nothing.
inline bool StopDiscarding(const TBitStream4& Reader, uint64_t Index, uint64_t Capacity) {
  return Index >= Capacity && Reader.EndOfStream();
}

// Count ue(v) values into List; those beyond its capacity are read and dropped.
template <size_t N>
void ReadUeList(TBitStream4& Reader, uint64_t Count, uint32_t (&List)[N], TOverflowLog& Overflow,
                std::string_view Element) {
  Overflow.Check(Count, N, Element);
  for (uint64_t j = 0; j < Count; ++j) {
    if (StopDiscarding(Reader, j, N)) break;
    const uint32_t value = Reader.Read_ue();
    if (j < N) List[j] = value;
  }
}

}  // namespace velarin

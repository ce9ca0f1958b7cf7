// What the checks of one run share: the groups switched on, the message sink
// with its per-rule limit, the unit being checked and the stream model that
// holds the parameter sets seen so far and the pictures begun.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "checker/check_message.h"
#include "index/h264_map.h"
#include "stream/stream_model.h"

namespace velarin {

// One NAL unit as the checks see it.
struct TCheckedUnit {
  TH264Map Map;
  uint32_t forbidden_zero_bit;
  uint32_t nal_ref_idc;
  uint32_t nal_unit_type;
  // From the header byte on, emulation prevention removed, trailing zero
  // bytes left out, followed by guard bytes. Long units are read only as far
  // as their headers need.
  const uint8_t* Rbsp;
  int32_t RbspSize;
  bool RbspComplete;  // Rbsp holds the whole unit
};

class TCheckContext {
 public:
  static constexpr int kMessagesPerRule = 100;

  TCheckContext(uint32_t Groups, TCheckSink& Sink) : FGroups(Groups), FSink(Sink) {}
  bool On(TCheckGroup Group) const { return (FGroups & CheckGroupBit(Group)) != 0; }

  // A finding about the current unit.
  void Report(TCheckGroup Group, TCheckType Type, const char* Clause, const std::string& Text) {
    ReportAt(Group, Type, Clause, Text, Unit->Map.Offset, Frame);
  }
  // A finding about another place (a picture, an earlier unit). Past
  // kMessagesPerRule findings of one clause in one group the rest are counted only.
  void ReportAt(TCheckGroup Group, TCheckType Type, const char* Clause, const std::string& Text, int64_t Offset,
                int64_t AtFrame);
  // Infos that summarise the stream go through unlimited and in every group setting.
  void Summary(const char* Clause, const std::string& Text, int64_t Offset, int64_t AtFrame);
  // One Info per rule that went over its limit, with the number left out.
  void ReportLeftOut();

  // While slices are read on other threads, the findings wait (Hold(true)),
  // so that those of each slice's data, reported once it is read (with
  // Hold(false)), come out in the place a walk that read every slice at once
  // would have given them.
  void Hold(bool On) { FHolding = On; }
  // The place of the next finding: a slice's findings go before those held from here.
  int64_t Place() const { return FPlace; }
  // Sends the findings held before place Before.
  void SendHeld(int64_t Before);
  int64_t Errors() const { return FErrors; }
  int64_t Warnings() const { return FWarnings; }

  // The unit being checked and the frame it belongs to.
  const TCheckedUnit* Unit = nullptr;
  int64_t Frame = 0;

  // The stream as the walk followed it up to the current unit.
  const TStreamModel* Model = nullptr;
  const TParameterSetStore& Sets() const { return Model->Sets(); }
  // Primary pictures begun (fields counted singly).
  int64_t Pictures() const { return Model->Pictures().Pictures(); }

  // A copy of the active SPS or PPS with other content, waiting for the slice
  // that tells whether it came where such a change is allowed.
  int64_t ChangedSPSOffset = -1;
  int64_t ChangedSPSFrame = 0;
  int64_t ChangedPPSOffset = -1;
  int64_t ChangedPPSFrame = 0;

 private:
  struct THeld {
    int64_t Place;
    bool Counted;  // a finding, not a summary
    TCheckMessage Message;
  };
  void Send(bool Counted, TCheckMessage Message);
  void Deliver(bool Counted, const TCheckMessage& Message);

  uint32_t FGroups;
  TCheckSink& FSink;
  bool FHolding = false;
  int64_t FPlace = 0;
  std::deque<THeld> FHeld;
  std::map<std::pair<uint32_t, std::string>, int64_t> FPerRule;
  int64_t FErrors = 0;
  int64_t FWarnings = 0;
};

}  // namespace velarin

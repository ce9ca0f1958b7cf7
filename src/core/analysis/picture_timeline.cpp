#include "analysis/picture_timeline.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "bitstream/bit_stream4.h"
#include "stream/reference_marking.h"
#include "syntax/buffering_period.h"
#include "syntax/pic_timing.h"
#include "syntax/recovery_point.h"
#include "syntax/sei_rbsp.h"
#include "syntax/slice_header.h"

namespace velarin {
namespace {

constexpr double k90kHz = 90000.0;

bool IsBaseSlice(int32_t Type) { return Type == 1 || Type == 2 || Type == 5; }

double TickOf(const Tseq_parameter_set_data& SPS) {
  const Tvui_parameters& vui = SPS.vui_parameters;
  if (SPS.vui_parameters_present_flag == 0 || vui.timing_info_present_flag == 0) return 0;
  if (vui.num_units_in_tick == 0 || vui.time_scale == 0) return 0;  // a zero value gives no timing, never a division
  return static_cast<double>(vui.num_units_in_tick) / vui.time_scale;
}

}  // namespace

const char* PictureStructureName(TPictureStructure Structure) {
  static constexpr const char* kNames[] = {"frame", "top", "bottom", "mbaff"};
  return kNames[static_cast<int>(Structure)];
}

bool IsField(TPictureStructure Structure) {
  return Structure == TPictureStructure::TopField || Structure == TPictureStructure::BottomField;
}

std::string SliceTypesText(uint8_t Mask) {
  static constexpr const char* kNames[] = {"I", "P", "B", "SI", "SP"};
  std::string text;
  for (int t = 0; t < 5; ++t)
    if ((Mask & (1u << t)) != 0) text += (text.empty() ? "" : "+") + std::string(kNames[t]);
  return text;
}

double QpAverage(const TPictureRecord& Picture) {
  return Picture.SliceCount > 0 ? static_cast<double>(Picture.QpSum) / Picture.SliceCount : kNoTime;
}

int64_t FindPictureAt(const std::vector<TPictureRecord>& Pictures, int64_t Offset) {
  const auto it = std::upper_bound(Pictures.begin(), Pictures.end(), Offset,
                                   [](int64_t o, const TPictureRecord& p) { return o < p.Offset; });
  if (it == Pictures.begin()) return -1;
  const TPictureRecord& p = *(it - 1);
  return Offset < p.Offset + p.Size ? (it - 1) - Pictures.begin() : -1;
}

// SEI values wait here for the picture whose access unit they are in.
struct TPendingSEI {
  int32_t RecoveryFrameCnt = -1;
  int32_t BufferingPeriod = -1;  // index in FBufferingPeriods
  int64_t CpbRemovalDelay = -1;
  int64_t DpbOutputDelay = -1;
  double ClockTime = kNoTime;
};

struct TPictureTimelineBuilder::TState {
  TStreamModel Model;
  Tpic_parameter_set_rbsp EmptyPPS{};
  Tsei_rbsp SEI;

  bool Open = false;  // Current holds a picture whose slices may continue
  TPictureRecord Current{};
  double CurrentTick = 0;
  int64_t AccessUnitStart = -1;  // first unit after the last slice that opens an access unit
  int64_t AccessUnitStartIndex = -1;
  int64_t LastUnitEnd = 0;
  TPendingSEI Pending;
  TPicOrderCounter Counter;
  TReferenceMarking Marking;
  bool MarkingOpen = false;  // a picture was begun in Marking and waits for its end

  int32_t Sequence = -1;
  size_t SequenceStart = 0;  // first picture of the open output period
  int64_t DisplayBase = 0;

  double Anchor = kNoTime;  // removal time of the picture of the last buffering period
  double NextDts = 0;       // decode time of the next picture without a removal delay
  uint32_t Clock[3] = {};   // hours, minutes, seconds carried between clock timestamps
};

TPictureTimelineBuilder::TPictureTimelineBuilder(const TReadOnlyFile& File)
    : FReader(File), FState(std::make_unique<TState>()) {}
TPictureTimelineBuilder::~TPictureTimelineBuilder() = default;

void TPictureTimelineBuilder::Update(const TMapRecordReader& Records, int64_t Count, bool Finished) {
  if (FReady) return;
  ReadUnits(FReader, Records, FTaken, Count, FirstReadBytes, [this](const TH264Map& Unit, const TRbspRead& Read) {
    TStreamModel& model = FState->Model;
    Follow(Unit, model.Take(static_cast<uint32_t>(Unit.NALUnitType), Unit.Offset, Read), model, Read);
    return true;
  });
  if (Finished && FTaken >= Count) Finish();
}

void TPictureTimelineBuilder::Finish() {
  if (FReady) return;
  if (FState->Open) {
    FState->Current.Size = FState->LastUnitEnd - FState->Current.Offset;
    Emit();
  }
  EndMarking();
  CloseSequence();
  FReady = true;
}

void TPictureTimelineBuilder::Follow(const TH264Map& Unit, const TUnitStep& Step, const TStreamModel& Model,
                                     const TRbspRead& Read) {
  TState& s = *FState;
  const int64_t index = FTaken++;
  s.LastUnitEnd = Unit.Offset + Unit.NALUnitSize;
  const int32_t type = Unit.NALUnitType;
  if (Step.Opening != TOpening::None && s.AccessUnitStart < 0) {
    s.AccessUnitStart = Unit.Offset;
    s.AccessUnitStartIndex = index;
  }
  if (IsBaseSlice(type)) {
    TakeSlice(Unit, index, Step, Model);
    return;
  }
  if (type == 20 && s.Open) ++s.Current.OtherLayerUnits;
  if ((type == 3 || type == 4 || type == 12) && s.Open) s.Current.VclBytes += Unit.NALUnitSize - Unit.NALByteIdx;
  const uint8_t* rbsp = nullptr;
  int32_t size = 0;
  // The SEI is read with the latest SPS in stream order.
  if (type == 6 && Model.Sets().NewestSPS() != nullptr && Read(kSEIReadBytes, rbsp, size))
    TakeSEI(rbsp, size, *Model.Sets().NewestSPS());
}

void TPictureTimelineBuilder::TakeSEI(const uint8_t* Rbsp, int32_t Size, const Tseq_parameter_set_rbsp& SPS) {
  TState& s = *FState;
  TBitStream4 reader;
  if (Size < 2 || reader.SetData(Rbsp + 1, Size - 1) != S_OK) return;
  s.SEI = Tsei_rbsp{};
  Parse_sei_rbsp(reader, SPS, s.EmptyPPS, 6, nullptr, nullptr, s.SEI);
  const Tseq_parameter_set_data& sps = SPS.seq_parameter_set_data;
  for (uint32_t i = 0; i < s.SEI.FCount; ++i) {
    const Tsei_message& m = *s.SEI.Fsei_message[i];
    if (m.NestedIn >= 0) continue;  // nested messages speak for other views and layers
    if (const Trecovery_point* recovery = m.Record.Get<Trecovery_point>())
      s.Pending.RecoveryFrameCnt = static_cast<int32_t>(recovery->recovery_frame_cnt);
    if (const Tbuffering_period* period = m.Record.Get<Tbuffering_period>()) {
      const Tvui_parameters& vui = sps.vui_parameters;
      const bool vuiPresent = sps.vui_parameters_present_flag != 0;
      TBufferingPeriodRecord bp{};
      bp.Picture = -1;
      bp.NalHrd = vuiPresent && vui.nal_hrd_parameters_present_flag != 0;
      bp.VclHrd = vuiPresent && vui.vcl_hrd_parameters_present_flag != 0;
      bp.LowDelay = (bp.NalHrd || bp.VclHrd) && vui.low_delay_hrd_flag != 0;
      bp.Nal = vui.hrd_parameters_nal;
      bp.Vcl = vui.hrd_parameters_vcl;
      const Tbuffering_period& b = *period;
      std::copy_n(b.initial_cpb_removal_delay_nal, kMaxCpbCount, bp.InitialDelayNal);
      std::copy_n(b.initial_cpb_removal_delay_offset_nal, kMaxCpbCount, bp.InitialOffsetNal);
      std::copy_n(b.initial_cpb_removal_delay_vcl, kMaxCpbCount, bp.InitialDelayVcl);
      std::copy_n(b.initial_cpb_removal_delay_offset_vcl, kMaxCpbCount, bp.InitialOffsetVcl);
      if (s.Pending.BufferingPeriod >= 0)
        FBufferingPeriods[static_cast<size_t>(s.Pending.BufferingPeriod)] = bp;
      else {
        s.Pending.BufferingPeriod = static_cast<int32_t>(FBufferingPeriods.size());
        FBufferingPeriods.push_back(bp);
      }
    }
    if (const Tpic_timing* timing = m.Record.Get<Tpic_timing>()) {
      const Tpic_timing& t = *timing;
      const Tvui_parameters& vui = sps.vui_parameters;
      const bool delays = sps.vui_parameters_present_flag != 0 &&
                          (vui.nal_hrd_parameters_present_flag != 0 || vui.vcl_hrd_parameters_present_flag != 0);
      if (delays) {
        s.Pending.CpbRemovalDelay = t.cpb_removal_delay;
        s.Pending.DpbOutputDelay = t.dpb_output_delay;
      }
      const uint32_t clocks = std::min(GetNumClockTS(t.pic_struct), kMaxClockTimestamps);
      for (uint32_t c = 0; c < clocks; ++c) {
        if (t.clock_timestamp_flag[c] == 0) continue;
        // Parts a timestamp leaves out keep their previous values.
        if (t.full_timestamp_flag[c] != 0 || t.seconds_flag[c] != 0) s.Clock[2] = t.seconds_value[c];
        if (t.full_timestamp_flag[c] != 0 || t.minutes_flag[c] != 0) s.Clock[1] = t.minutes_value[c];
        if (t.full_timestamp_flag[c] != 0 || t.hours_flag[c] != 0) s.Clock[0] = t.hours_value[c];
        if (vui.time_scale == 0 || HasTime(s.Pending.ClockTime)) continue;
        const double units =
            (static_cast<double>(s.Clock[0]) * 60 + s.Clock[1]) * 60 * vui.time_scale +
            static_cast<double>(s.Clock[2]) * vui.time_scale +
            static_cast<double>(t.n_frames[c]) * vui.num_units_in_tick * (1 + t.nuit_field_based_flag[c]) +
            t.time_offset[c];
        s.Pending.ClockTime = units / vui.time_scale;
      }
    }
  }
}

void TPictureTimelineBuilder::TakeSlice(const TH264Map& Unit, int64_t Index, const TUnitStep& Step,
                                        const TStreamModel& Model) {
  TState& s = *FState;
  const int64_t accessUnitStart = s.AccessUnitStart;
  const int64_t accessUnitStartIndex = s.AccessUnitStartIndex;
  s.AccessUnitStart = -1;
  if (Step.Slice != TSliceParse::Parsed) return;
  const TSliceContext& c = Model.Slice();
  if (c.Header.redundant_pic_cnt > 0) return;  // a redundant copy of a primary picture's slice
  const Tslice_header& h = c.Header;
  const Tpic_parameter_set_rbsp& pps = *c.Sets.PPS;
  const Tseq_parameter_set_data& sps = c.Sets.SPS->seq_parameter_set_data;
  const uint32_t nal_ref_idc = c.nal_ref_idc;
  const bool idr = c.Key.IDR;
  const bool complete = c.Complete;
  bool newPicture = false;
  if (Step.Picture.NewPicture) {
    const bool atOpening = Step.AccessUnit == TSliceStart::AtOpening && accessUnitStart >= 0;
    const int64_t offset = atOpening ? accessUnitStart : Unit.Offset;
    if (s.Open) {
      s.Current.Size = offset - s.Current.Offset;
      Emit();
    }
    TPictureRecord& p = s.Current;
    p = TPictureRecord{};
    p.Offset = offset;
    p.FirstUnit = atOpening ? accessUnitStartIndex : Index;
    p.DisplayOrder = -1;
    p.FrameNum = static_cast<int32_t>(h.frame_num);
    p.Structure =
        h.field_pic_flag == 0
            ? (sps.mb_adaptive_frame_field_flag != 0 ? TPictureStructure::MBAFFFrame : TPictureStructure::Frame)
            : (h.bottom_field_flag != 0 ? TPictureStructure::BottomField : TPictureStructure::TopField);
    p.NalRefIdc = static_cast<uint8_t>(nal_ref_idc);
    p.IDR = idr;
    p.HasMMCO5 = c.Key.MMCO5;
    const bool field = h.field_pic_flag != 0;
    p.SecondField = Step.Picture.SecondField;
    const TPocInput poc{idr,
                        nal_ref_idc,
                        h.frame_num,
                        field,
                        h.bottom_field_flag != 0,
                        h.pic_order_cnt_lsb,
                        h.delta_pic_order_cnt_bottom,
                        {h.delta_pic_order_cnt[0], h.delta_pic_order_cnt[1]},
                        p.HasMMCO5};
    const TPocResult r = s.Counter.Next(sps, poc);
    // The previous picture is marked before this one's lists are built.
    EndMarking();
    s.Marking.Begin(sps, TMarkedPicture{idr, nal_ref_idc, h.frame_num, field, h.bottom_field_flag != 0,
                                        p.SecondField, r.TopFieldOrderCnt, r.BottomFieldOrderCnt,
                                        &h.dec_ref_pic_marking});
    s.MarkingOpen = true;
    newPicture = true;
    p.TopPoc = r.TopFieldOrderCnt;
    p.BottomPoc = r.BottomFieldOrderCnt;
    p.Poc = r.PicOrderCnt;
    if (((idr || p.HasMMCO5) && !p.SecondField) || s.Sequence < 0) {
      CloseSequence();
      ++s.Sequence;
      s.SequenceStart = FPictures.size();
    }
    p.Sequence = s.Sequence;
    p.QpMin = INT32_MAX;
    p.QpMax = INT32_MIN;
    p.RecoveryFrameCnt = s.Pending.RecoveryFrameCnt;
    p.BufferingPeriod = s.Pending.BufferingPeriod;
    if (p.BufferingPeriod >= 0)
      FBufferingPeriods[static_cast<size_t>(p.BufferingPeriod)].Picture = static_cast<int64_t>(FPictures.size());
    p.CpbRemovalDelay = s.Pending.CpbRemovalDelay;
    p.DpbOutputDelay = s.Pending.DpbOutputDelay;
    p.ClockTime = s.Pending.ClockTime;
    p.Dts = p.Pts = kNoTime;
    s.Pending = TPendingSEI{};
    s.CurrentTick = TickOf(sps);
    if (!FTiming.Known) {
      FTiming.Known = true;
      FTiming.profile_idc = sps.profile_idc;
      FTiming.level_idc = sps.level_idc;
      FTiming.constraint_set3_flag = sps.constraint_set3_flag;
      FTiming.Tick = s.CurrentTick;
      FTiming.FixedFrameRate = sps.vui_parameters.fixed_frame_rate_flag != 0;
    }
    s.Open = true;
  }
  TPictureRecord& p = s.Current;
  if (newPicture || FSliceLists) {
    const TRefPicLists lists = BuildRefPicLists(s.Marking, TListPicture{&h, p.TopPoc, p.BottomPoc}, sps, pps);
    if (newPicture && !lists.List[0].empty())
      p.RefPocs = RefPicListPocs(lists.List[0]) + (HasRefPicList1(h.slice_type) ? "|" + RefPicListPocs(lists.List[1]) : "");
    if (FSliceLists) FSliceLists(Index, lists);
  }
  p.VclBytes += Unit.NALUnitSize - Unit.NALByteIdx;
  ++p.SliceCount;
  const int32_t frameType = SliceTypeToFrameType(static_cast<int32_t>(h.slice_type));
  if (frameType < 5) p.SliceTypes |= static_cast<uint8_t>(1u << frameType);
  if (complete) {
    // Damaged values can leave int32 range; they are kept at its ends.
    const int32_t qp = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{26} + pps.pic_init_qp_minus26 + h.slice_qp_delta, INT32_MIN, INT32_MAX));
    p.QpMin = std::min(p.QpMin, qp);
    p.QpMax = std::max(p.QpMax, qp);
    p.QpSum += qp;
  } else {
    --p.SliceCount;  // its QP is unknown; it still marks the picture's slice types
  }
}

void TPictureTimelineBuilder::EndMarking() {
  TState& s = *FState;
  if (!s.MarkingOpen) return;
  s.Marking.End();
  s.MarkingOpen = false;
  if (FMarked) FMarked(s.Marking);
}

void TPictureTimelineBuilder::Emit() {
  TPictureRecord& p = FState->Current;
  if (p.SliceCount == 0) p.QpMin = p.QpMax = 0;
  SetTimes(p);
  FPictures.push_back(p);
  FState->Open = false;
}

void TPictureTimelineBuilder::SetTimes(TPictureRecord& Picture) {
  TState& s = *FState;
  const double tc = s.CurrentTick;
  if (tc <= 0) return;
  const bool field = IsField(Picture.Structure);
  if (Picture.CpbRemovalDelay >= 0) {
    double removal;
    if (Picture.BufferingPeriod >= 0 && !HasTime(s.Anchor)) {
      const TBufferingPeriodRecord& bp = FBufferingPeriods[static_cast<size_t>(Picture.BufferingPeriod)];
      removal = (bp.NalHrd ? bp.InitialDelayNal[0] : bp.InitialDelayVcl[0]) / k90kHz;
    } else if (!HasTime(s.Anchor)) {
      removal = 0;
      s.Anchor = -tc * static_cast<double>(Picture.CpbRemovalDelay);
    } else {
      removal = s.Anchor + tc * static_cast<double>(Picture.CpbRemovalDelay);
    }
    if (Picture.BufferingPeriod >= 0) s.Anchor = removal;
    Picture.Dts = removal;
    Picture.Pts = removal + tc * static_cast<double>(Picture.DpbOutputDelay);
  } else {
    Picture.Dts = s.NextDts;
  }
  s.NextDts = Picture.Dts + (field ? tc : 2 * tc);
}

void TPictureTimelineBuilder::CloseSequence() {
  TState& s = *FState;
  const size_t first = s.SequenceStart, end = FPictures.size();
  if (first >= end) return;
  std::vector<size_t> order(end - first);
  std::iota(order.begin(), order.end(), first);
  // The picture of an operation 5 counts as 0 in its period, as after its decoding.
  const auto key = [&](size_t i) { return FPictures[i].HasMMCO5 ? int64_t{0} : FPictures[i].Poc; };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  for (size_t rank = 0; rank < order.size(); ++rank)
    FPictures[order[rank]].DisplayOrder = s.DisplayBase + static_cast<int64_t>(rank);
  s.DisplayBase += static_cast<int64_t>(order.size());

  // Pictures without an output delay of their own are presented one after the
  // other in display order, as late as the latest decode time needs.
  if (!HasTime(FPictures[first].Dts)) {
    s.SequenceStart = end;
    return;
  }
  const double tc = s.CurrentTick;
  double elapsed = 0, delay = 0;
  std::vector<double> at(order.size());
  for (size_t rank = 0; rank < order.size(); ++rank) {
    const TPictureRecord& p = FPictures[order[rank]];
    at[rank] = FPictures[first].Dts + elapsed;
    if (HasTime(p.Dts)) delay = std::max(delay, p.Dts - at[rank]);
    const bool field = IsField(p.Structure);
    elapsed += field ? tc : 2 * tc;
  }
  for (size_t rank = 0; rank < order.size(); ++rank) {
    TPictureRecord& p = FPictures[order[rank]];
    if (!HasTime(p.Pts) && HasTime(p.Dts)) p.Pts = at[rank] + delay;
  }
  s.SequenceStart = end;
}

void TPictureTimelineBuilder::CutAt(int64_t End) {
  const auto past = std::find_if(FPictures.begin(), FPictures.end(),
                                 [End](const TPictureRecord& p) { return p.Offset + p.Size > End; });
  const auto kept = static_cast<int64_t>(past - FPictures.begin());
  FPictures.erase(past, FPictures.end());
  std::erase_if(FBufferingPeriods, [kept](const TBufferingPeriodRecord& b) { return b.Picture >= kept; });
}

}  // namespace velarin

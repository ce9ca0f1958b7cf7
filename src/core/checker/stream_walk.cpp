#include "checker/stream_walk.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/unit_reader.h"
#include "bitstream/bit_stream4.h"
#include "bitstream/emulation_prevention.h"
#include "checker/level_checks.h"
#include "checker/nal_checks.h"
#include "checker/parameter_set_checks.h"
#include "checker/value_range.h"
#include "stream/read_sizes.h"

namespace velarin {
namespace {

constexpr int64_t kScanPiece = 4 << 20;
// Slices longer than this are not read whole for their data.
constexpr int64_t kMaxSliceDataBytes = int64_t{256} << 20;

// The checks read the first bytes of every unit, as much as the model reads of those it reads.
int64_t ParseLimit(uint32_t Type) {
  const int32_t model = FirstReadBytes(Type);
  return model > 0 ? model : kParameterSetReadBytes;
}

}  // namespace

TStreamWalk::TStreamWalk(const TReadOnlyFile& File, TCheckContext& Context, std::atomic<int64_t>& Done,
                         const std::atomic<bool>& Stop, bool Timeline, int SliceDataWorkers)
    : FFile(File),
      FContext(Context),
      FDone(Done),
      FStop(Stop),
      FBytes(File),
      FTimeline(Timeline ? std::make_unique<TPictureTimelineBuilder>(File) : nullptr),
      FSliceDataWorkers(SliceDataWorkers) {
  FContext.Model = &FModel;
}

TPictureTimelineBuilder* TStreamWalk::Timeline() {
  if (!FTimeline || !FTimelineComplete) return nullptr;
  FTimeline->Finish();
  return FTimeline.get();
}

void TStreamWalk::MakeRbsp(int64_t Bytes) {
  const int64_t start = FUnit.Map.Offset + FUnit.Map.NALByteIdx;
  int64_t got = 0;
  const uint8_t* raw = FBytes.Bytes(start, Bytes, got);
  FRbsp.resize(static_cast<size_t>(got) + kBitStreamGuardBytes);
  int32_t size = RemoveEmulationPreventionBytes(raw, static_cast<int32_t>(got), FRbsp.data());
  // A cabac_zero_word leaves 00 00 at the RBSP's end; it is no data.
  while (size > 1 && FRbsp[static_cast<size_t>(size) - 1] == 0) --size;
  std::memset(FRbsp.data() + size, 0, kBitStreamGuardBytes);
  FUnit.Rbsp = FRbsp.data();
  FUnit.RbspSize = size;
  FUnit.RbspComplete = start + got >= FDataEnd;
  FReadBytes = got;
}

TUnitStep TStreamWalk::Follow() {
  const int64_t start = FUnit.Map.Offset + FUnit.Map.NALByteIdx;
  auto read = [&](int32_t MaxBytes, const uint8_t*& Rbsp, int32_t& Size) {
    if (MaxBytes > FReadBytes && !FUnit.RbspComplete) MakeRbsp(std::min<int64_t>(FDataEnd - start, MaxBytes));
    Rbsp = FUnit.Rbsp;
    Size = FUnit.RbspSize;
    return Size >= 1;
  };
  const TUnitStep step = FModel.Take(FUnit.nal_unit_type, FUnit.Map.Offset, read);
  if (FTimeline && FTimelineComplete) {
    FTimeline->Follow(FUnit.Map, step, FModel, read);
    if (FTimeline->Pictures().size() > kMaxTimelinePictures) {
      FTimelineComplete = false;
      FTimeline.reset();
    }
  }
  return step;
}

bool TStreamWalk::ReadUnit(const TH264Map& Unit) {
  FUnit = TCheckedUnit{};
  FUnit.Map = Unit;
  const int64_t start = Unit.Offset + Unit.NALByteIdx;
  const int64_t end = Unit.Offset + Unit.NALUnitSize;
  if (end <= start) return false;
  int64_t got = 0;
  const uint8_t* header = FBytes.Bytes(start, 1, got);
  if (got < 1) return false;
  FUnit.forbidden_zero_bit = header[0] >> 7;
  FUnit.nal_ref_idc = (header[0] >> 5) & 3;
  FUnit.nal_unit_type = header[0] & 0x1F;
  // One pass over every byte of the unit: the forbidden patterns and where its data ends.
  FScan = TEmulationScan{};
  TEmulationScan& scan = FScan;
  const bool scanAll = FContext.On(TCheckGroup::Nal) || end - start <= ParseLimit(FUnit.nal_unit_type);
  if (scanAll) {
    for (int64_t at = start; at < end && !FStop.load(std::memory_order_relaxed);) {
      const uint8_t* piece = FBytes.Bytes(at, std::min(kScanPiece, end - at), got);
      if (got <= 0) break;
      scan.Feed(piece, got, at);
      at += got;
    }
    FDataEnd = std::max(scan.EndOfData(), start + 1);
  } else {
    FDataEnd = end;  // long units are only parsed from their start
  }
  MakeRbsp(std::min(FDataEnd - start, ParseLimit(FUnit.nal_unit_type)));
  if (!scanAll) FUnit.RbspComplete = false;
  FContext.Unit = &FUnit;
  return true;
}

bool TStreamWalk::OnUnit(const TH264Map& Unit, uint8_t /*Header*/, const uint8_t* Whole) {
  if (FStop.load(std::memory_order_relaxed)) return false;
  const TUnitBytes::TLoan loan(FBytes, Unit.Offset, Whole, Unit.NALUnitSize);
  FDone.store(Unit.Offset + Unit.NALUnitSize, std::memory_order_relaxed);
  ++FUnitCount;
  if (FFirstOffset < 0) FFirstOffset = Unit.Offset;
  const uint32_t type = Unit.NALUnitType & 0x1F;
  FContext.Frame = OpensAccessUnit(type) ? FContext.Pictures() : std::max<int64_t>(FContext.Pictures() - 1, 0);
  if (!ReadUnit(Unit)) {
    TCheckedUnit empty{};
    empty.Map = Unit;
    // The timeline still counts its bytes.
    auto none = [](int32_t, const uint8_t*&, int32_t&) { return false; };
    if (FTimeline) FTimeline->Follow(Unit, FModel.Take(type, Unit.Offset, none), FModel, none);
    FContext.Unit = &empty;
    FContext.Report(TCheckGroup::Nal, TCheckType::Error, "B.2",
                    "a start code prefix is followed by no NAL unit header (the stream ends here)");
    FContext.Unit = nullptr;
    return true;
  }
  const bool slice = FUnit.nal_unit_type == 1 || FUnit.nal_unit_type == 2 || FUnit.nal_unit_type == 5;
  if (FPartitions.Open()) {
    if (!ContinuesPartitionGroup(FUnit.nal_unit_type))
      ClosePartitions();
    else if (IsPartitionBOrC(FUnit.nal_unit_type) && WholeRbsp())
      FPartitions.Take(FUnit.nal_unit_type, FUnit.Rbsp, FUnit.RbspSize);
  }
  switch (FUnit.nal_unit_type) {
    case 7:
      TakeSPS();
      break;
    case 8:
      TakePPS();
      break;
    case 15:
      TakeSubsetSPS();
      break;
    case 6:
      if (FContext.On(TCheckGroup::Sei)) FSeiChecks.OnSEI(FContext);
      break;
    case 1:
    case 2:
    case 5:
      TakeSlice();
      break;
    case 3:
    case 4: {
      const TParameterSetStore& sets = FContext.Sets();
      const TStoredSPS* active = sets.ActiveSPS() >= 0 ? sets.SPS(static_cast<uint32_t>(sets.ActiveSPS())) : nullptr;
      FSliceChecks.CheckPartition(FContext, active != nullptr ? &active->SPS->seq_parameter_set_data : nullptr);
      break;
    }
    case 20:
      if (!FContext.Sets().AnySubsetSPS())
        FContext.Report(TCheckGroup::ParameterSets, TCheckType::Error, "7.4.1.2.1",
                        "a coded slice extension comes before any subset SPS (nal_unit_type 15)");
      break;
    default:
      break;
  }
  // A set is stored after its checks, which compare it with the copy before it.
  if (!slice) {
    Follow();
    FOrderChecks.OnUnit(FContext, false);
  }
  // Last, once a slice has told which picture it belongs to.
  CheckNalHeader(FContext);
  ReportEmulation(FContext, FScan);
  FContext.Unit = nullptr;
  return true;
}

void TStreamWalk::TakeSPS() {
  TBitStream4 reader;
  if (FUnit.RbspSize < 2 || reader.SetData(FUnit.Rbsp + 1, FUnit.RbspSize - 1) != S_OK) {
    FContext.Report(TCheckGroup::ParameterSets, TCheckType::Error, "7.3.2.1.1", "the SPS unit holds no data");
    return;
  }
  auto sps = std::make_unique<Tseq_parameter_set_rbsp>();
  // The data alone, so that the reader stops where the syntax ends.
  Parse_seq_parameter_set_data(reader, sps->seq_parameter_set_data);
  CheckTrailingBits(FContext, reader, "seq_parameter_set_data( )", false);
  const Tseq_parameter_set_data& data = sps->seq_parameter_set_data;
  if (FContext.On(TCheckGroup::ParameterSets)) CheckSPS(FContext, data);
  if (FContext.On(TCheckGroup::Level)) CheckLevel(FContext, data);
  const uint32_t id = data.seq_parameter_set_id;
  if (id >= TParameterSetStore::kSPSIds) return;
  const std::vector<uint8_t> content(FUnit.Rbsp + 1, FUnit.Rbsp + FUnit.RbspSize);
  NoteSPSCopy(FContext, id, content);
  const TStoredSPS* stored = FContext.Sets().LatestSPS(id);
  if (stored == nullptr || stored->Content != content) SummariseSPS(data);
}

void TStreamWalk::SummariseSPS(const Tseq_parameter_set_data& s) {
  static constexpr const char* kChroma[] = {"4:0:0", "4:2:0", "4:2:2", "4:4:4"};
  const int64_t cropUnitX = s.ChromaArrayType == 0 ? 1 : s.SubWidthC;
  const int64_t cropUnitY = (s.ChromaArrayType == 0 ? 1 : s.SubHeightC) * (2 - int64_t{s.frame_mbs_only_flag});
  const int64_t height = (2 - int64_t{s.frame_mbs_only_flag}) * (int64_t{s.pic_height_in_map_units_minus1} + 1) * 16;
  int64_t width = int64_t{s.PicWidthInMbs} * 16;
  int64_t croppedHeight = height;
  if (s.frame_cropping_flag != 0) {
    width -= cropUnitX * (int64_t{s.frame_crop_left_offset} + s.frame_crop_right_offset);
    croppedHeight -= cropUnitY * (int64_t{s.frame_crop_top_offset} + s.frame_crop_bottom_offset);
  }
  FContext.Summary("7.4.2.1.1",
                   "SPS " + std::to_string(s.seq_parameter_set_id) + ": " + GetProfileName(s.profile_idc) +
                       " (profile_idc " + std::to_string(s.profile_idc) + "), " +
                       GetLevelName(s.level_idc, s.constraint_set3_flag) + ", " + std::to_string(width) + "x" +
                       std::to_string(croppedHeight) + ", " + kChroma[std::min<uint32_t>(s.chroma_format_idc, 3)] +
                       ", " + std::to_string(8 + s.bit_depth_luma_minus8) + " bit, " +
                       (s.frame_mbs_only_flag != 0 ? "progressive" : "interlaced"),
                   FUnit.Map.Offset, FContext.Frame);
}

void TStreamWalk::TakePPS() {
  TBitStream4 reader;
  if (FUnit.RbspSize < 2 || reader.SetData(FUnit.Rbsp + 1, FUnit.RbspSize - 1) != S_OK) {
    FContext.Report(TCheckGroup::ParameterSets, TCheckType::Error, "7.3.2.2", "the PPS unit holds no data");
    return;
  }
  TBitStream4 peek = reader;
  const uint32_t ppsId = peek.Read_ue();
  const uint32_t spsId = peek.Read_ue();
  const TStoredSPS* stored = FContext.Sets().LatestSPS(spsId);
  const Tseq_parameter_set_data* sps = stored != nullptr ? &stored->SPS->seq_parameter_set_data : nullptr;
  auto pps = std::make_unique<Tpic_parameter_set_rbsp>();
  pps->pic_parameter_set_id = ppsId;
  pps->seq_parameter_set_id = spsId;
  if (sps == nullptr) {
    // A PPS of the non-base views and layers names a subset SPS.
    if (!FContext.Sets().HasSubsetSPS(spsId)) CheckPPS(FContext, *pps, nullptr);
    return;
  }
  Parse_pic_parameter_set_rbsp(reader, sps->chroma_format_idc, *pps);
  CheckTrailingBits(FContext, reader, "pic_parameter_set_rbsp( )", true);
  if (FContext.On(TCheckGroup::ParameterSets)) CheckPPS(FContext, *pps, sps);
  if (ppsId >= TParameterSetStore::kPPSIds) return;
  NotePPSCopy(FContext, ppsId, std::vector<uint8_t>(FUnit.Rbsp + 1, FUnit.Rbsp + FUnit.RbspSize));
}

void TStreamWalk::TakeSubsetSPS() {
  // seq_parameter_set_data( ) begins with profile_idc, the constraint flags and level_idc.
  TBitStream4 reader;
  if (FUnit.RbspSize < 5 || reader.SetData(FUnit.Rbsp + 1, FUnit.RbspSize - 1) != S_OK) return;
  reader.ReadBitsDW(24);
  const uint32_t id = reader.Read_ue();
  if (id >= TParameterSetStore::kSPSIds)
    CheckRanges(FContext, TCheckGroup::ParameterSets, "7.4.2.1.1", {{"seq_parameter_set_id", id, 0, 31}});
}

void TStreamWalk::TakeSlice() {
  const TUnitStep step = Follow();
  const TSliceContext& c = FModel.Slice();
  if (step.Slice == TSliceParse::Empty) {
    FContext.Report(TCheckGroup::Slice, TCheckType::Error, "7.3.3", "the slice unit holds no slice header");
    FOrderChecks.OnUnit(FContext, false, false);
    return;
  }
  if (step.Slice != TSliceParse::Parsed) {
    const uint32_t ppsId = c.Ids.pic_parameter_set_id;
    FContext.Report(TCheckGroup::ParameterSets, TCheckType::Error, "7.4.1.2.1",
                    step.Slice == TSliceParse::NoPPS
                        ? "the slice names pic_parameter_set_id " + std::to_string(ppsId) + ", which was never sent"
                        : "the slice's PPS " + std::to_string(ppsId) + " names seq_parameter_set_id " +
                              std::to_string(c.Sets.SPSId) + ", which was never sent");
    FOrderChecks.OnUnit(FContext, false, false);
    return;
  }
  if (c.Cut && FUnit.RbspComplete)
    FContext.Report(TCheckGroup::Slice, TCheckType::Error, "7.3.3",
                    "the slice header runs past the end of its NAL unit");
  const bool newPicture = step.Picture.NewPicture;
  FContext.Frame = std::max<int64_t>(FContext.Pictures() - 1, 0);
  if (step.Picture.RepeatedSlice)
    FContext.Report(TCheckGroup::Slice, TCheckType::Error, "7.4.3",
                    "repeated slice header: an earlier slice of this picture also begins at first_mb_in_slice " +
                        std::to_string(c.Header.first_mb_in_slice) + ", so its macroblocks are coded twice");
  if (newPicture) {
    if (FContext.On(TCheckGroup::Decode)) FPictureOffsets.push_back(FUnit.Map.Offset);
    if (FContext.On(TCheckGroup::Sei)) FSeiChecks.OnNewPicture(FContext, c.Key.IDR, *c.Sets.SPS);
  }
  SettleParameterSetChanges(FContext, newPicture, c.Key.IDR);
  FOrderChecks.OnUnit(FContext, newPicture);
  if (FContext.On(TCheckGroup::Slice))
    FSliceChecks.Check(FContext, c.Header, c.Sets.SPS->seq_parameter_set_data, *c.Sets.PPS, newPicture);
  if (FContext.On(TCheckGroup::SliceData)) CheckSliceData(newPicture);
}

bool TStreamWalk::WholeRbsp() {
  const int64_t start = FUnit.Map.Offset + FUnit.Map.NALByteIdx;
  if (FDataEnd - start > kMaxSliceDataBytes) {
    FContext.Report(TCheckGroup::SliceData, TCheckType::Warning, "7.3.4",
                    "the slice is longer than " + std::to_string(kMaxSliceDataBytes >> 20) +
                        " MiB: its data are not checked");
    return false;
  }
  if (!FUnit.RbspComplete) MakeRbsp(FDataEnd - start);
  return true;
}

void TStreamWalk::CheckSliceData(bool NewPicture) {
  const TSliceContext& c = FModel.Slice();
  if (!CarriesSliceData(c.nal_unit_type) || !c.Complete || !WholeRbsp()) return;
  if (c.nal_unit_type == 2) {
    FPartitions.Begin(FUnit.Rbsp, FUnit.RbspSize, c.slice_id, *c.Sets.SPS, *c.Sets.PPS);
    FPartitionOffset = FUnit.Map.Offset;
    FPartitionFrame = FContext.Frame;
    FPartitionNewPicture = NewPicture;
    return;
  }
  TSliceDataJob& job = SliceDataJob(FUnit.RbspSize, FUnit.Map.Offset, FContext.Frame, NewPicture);
  job.Take(FModel, FUnit.Rbsp, FUnit.RbspSize);
  ReadSliceData(job);
}

// The model still holds partition A's slice: the unit after its group has not been taken yet.
void TStreamWalk::ClosePartitions() {
  if (!FPartitions.Open()) return;
  FPartitions.Close();
  TSliceDataJob& job = SliceDataJob(FPartitions.Bytes(), FPartitionOffset, FPartitionFrame, FPartitionNewPicture);
  job.Take(FModel, FPartitions);
  ReadSliceData(job);
}

TSliceDataJob& TStreamWalk::SliceDataJob(int64_t Bytes, int64_t Offset, int64_t Frame, bool NewPicture) {
  TSliceDataJob& job = *FSliceDataWorkers.Free(Bytes, FCheckSliceData);
  job.Offset = Offset;
  job.Frame = Frame;
  job.NewPicture = NewPicture;
  return job;
}

void TStreamWalk::ReadSliceData(TSliceDataJob& Job) {
  Job.Mark = FContext.Place();
  FContext.Hold(true);
  FSliceDataWorkers.Read(&Job, FCheckSliceData);
  SendWhenIdle();
}

bool TStreamWalk::CheckReadSlice(const TSliceDataJob& Job) {
  FContext.SendHeld(Job.Mark);
  FContext.Hold(false);
  FSliceDataChecks.Check(FContext, Job);
  FContext.Hold(true);
  return true;
}

void TStreamWalk::SendWhenIdle() {
  if (!FSliceDataWorkers.Idle()) return;
  FContext.SendHeld(FContext.Place());
  FContext.Hold(false);
}

void TStreamWalk::CatchUp() {
  FSliceDataWorkers.Finish(FCheckSliceData);
  SendWhenIdle();
}

void TStreamWalk::Finish(int64_t FileSize) {
  if (FUnitCount == 0) {
    FContext.ReportAt(TCheckGroup::Nal, TCheckType::Error, "B.2",
                      "the file holds no start code prefix: it is not an H.264 byte stream", 0, 0);
    return;
  }
  if (FFirstOffset > 0) {
    int64_t got = 0;
    const uint8_t* lead = FBytes.Bytes(0, std::min(FFirstOffset, TUnitBytes::kWindowBytes), got);
    if (std::any_of(lead, lead + got, [](uint8_t b) { return b != 0; }))
      FContext.ReportAt(
          TCheckGroup::Nal, TCheckType::Error, "B.2",
          std::to_string(FFirstOffset) + " bytes before the first start code prefix are not all leading_zero_8bits", 0,
          0);
  }
  FOrderChecks.OnEnd(FContext);
  if (FContext.On(TCheckGroup::SliceData)) {
    ClosePartitions();
    CatchUp();
    FSliceDataChecks.Finish(FContext);
  }
  FContext.Summary("7.4.1.2.3",
                   std::to_string(FUnitCount) + " NAL units, " + std::to_string(FModel.Pictures().Frames()) + " frames (" +
                       std::to_string(FContext.Pictures()) + " coded pictures), " + std::to_string(FileSize) + " bytes",
                   FFirstOffset, 0);
}

}  // namespace velarin

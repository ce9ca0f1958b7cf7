#include "slice_data/slice_data.h"

#include <algorithm>
#include <cstdint>

#include "slice_data/cabac_elements.h"
#include "slice_data/macroblock_reader.h"

namespace velarin {

namespace {

// The frame size of the largest level (139 264 macroblocks at level 6.2),
// twice over, and its longest side, Sqrt(8 * MaxFS) (A.3.1): a box-out slice
// group map walks its picture a side at a time.
constexpr int64_t kMaxFrameMbs = 2 * 139264;
constexpr int64_t kMaxSideMbs = 1055;

// The rbsp_stop_one_bit is the last bit set in the unit.
int64_t StopBitOf(const uint8_t* Rbsp, int32_t Size) {
  int32_t last = Size - 1;
  while (last >= 0 && Rbsp[last] == 0) --last;
  return last < 0 ? 0 : int64_t{last} * 8 + 7 - __builtin_ctz(Rbsp[last]);
}

// Indexed by partition (1 B, 2 C).
constexpr const char* kPartitionMissing[3] = {
    "", "partition B, which carries the residual of intra macroblocks, is missing",
    "partition C, which carries the residual of inter macroblocks, is missing"};
constexpr const char* kPartitionOverrun[3] = {"", "the residual data run past the end of partition B",
                                              "the residual data run past the end of partition C"};
constexpr const char* kPartitionEnd[3] = {"", "partition B does not end after the last residual block it carries",
                                          "partition C does not end after the last residual block it carries"};

}  // namespace

bool ReadSliceData(const TSliceDataInput& Input, TSliceData& Out) {
  // Kept from slice to slice on each thread: its macroblock states span the
  // picture (half a MiB at 1080p), and allocating and clearing them for
  // every slice cost more than many slices' macroblocks.
  thread_local TMacroblockReader reader;
  return reader.Read(Input, Out);
}

TSliceDataParts::TSliceDataParts(const TSliceDataInput& Input) : FReader(std::make_unique<TMacroblockReader>()) {
  FReader->Start(Input, FData);
  FData.Stopped = !FData.Failed;
}

TSliceDataParts::~TSliceDataParts() = default;

void TSliceDataParts::ReadTo(int32_t Count) { FReader->Continue(static_cast<size_t>(std::max(Count, 0))); }

bool TMacroblockReader::Read(const TSliceDataInput& Input, TSliceData& Out) {
  Start(Input, Out);
  return Continue(Input.MacroblockLimit > 0 ? static_cast<size_t>(Input.MacroblockLimit) : SIZE_MAX);
}

void TMacroblockReader::Start(const TSliceDataInput& Input, TSliceData& Out) {
  FOut = &Out;
  Out.Macroblocks.clear();
  Out.Failed = false;
  Out.Error = TSliceDataError{};
  Out.AlignmentOnes = false;
  Out.Stopped = false;
  FMore = true;
  FPrevSkipped = false;
  FEnded = false;
  Setup(Input);
  if (!Out.Failed)
    FNextAddr = static_cast<int32_t>(
        std::min<int64_t>(int64_t{FHeader->first_mb_in_slice} * (FMbaff ? 2 : 1), FGroups.PicSizeInMbs()));
}

bool TMacroblockReader::Continue(size_t Limit) {
  if (FOut->Failed || FEnded) return !FOut->Failed;
  FLimit = Limit;
  FOut->Stopped = false;
  ReadLoop();
  if (!FOut->Failed && !FOut->Stopped) {
    CheckEnd();
    FEnded = true;
  }
  return !FOut->Failed;
}

void TMacroblockReader::Setup(const TSliceDataInput& Input) {
  FSPS = &Input.SPS->seq_parameter_set_data;
  FPPS = Input.PPS;
  FHeader = Input.Header;
  FRbsp = Input.Rbsp;
  FSink = Input.Sink;
  FSize = Input.Size;
  FKind = SliceKindOf(FHeader->slice_type);
  FCabacMode = FPPS->entropy_coding_mode_flag != 0;
  FFieldPic = FHeader->field_pic_flag != 0;
  FMbaff = FSPS->mb_adaptive_frame_field_flag != 0 && !FFieldPic;
  FPartitioned = Input.nal_unit_type == 2;
  FPart = 0;
  FChromaArrayType = FSPS->ChromaArrayType;
  FWidth = FSPS->PicWidthInMbs;
  // Chroma block sizes from the format itself (Table 6-1), whatever the record says.
  FMbWidthC = FChromaArrayType == 3 ? 16 : 8;
  FMbHeightC = FChromaArrayType == 1 ? 8 : 16;
  FBitDepthY = 8 + static_cast<int32_t>(std::min<uint32_t>(FSPS->bit_depth_luma_minus8, 6));
  FBitDepthC = 8 + static_cast<int32_t>(std::min<uint32_t>(FSPS->bit_depth_chroma_minus8, 6));
  FQpBdOffsetY = 6 * (FBitDepthY - 8);
  for (int list = 0; list < 2; ++list) FNumRefIdxActive[list] = NumRefIdxActiveMinus1(*FHeader, *FPPS, list) + 1;
  FQP = 26 + FPPS->pic_init_qp_minus26 + FHeader->slice_qp_delta;
  FPrevQpDeltaNonZero = false;
  FCabacStarted = false;
  FMb = nullptr;
  // Records of damaged sets can hold any value: the reader keeps to pictures
  // some level allows and to the formats H.264 defines.
  const int64_t frameHeight = int64_t{FSPS->PicHeightInMapUnits} * (FSPS->frame_mbs_only_flag != 0 ? 1 : 2);
  if (FSPS->PicWidthInMbs <= 0 || FSPS->PicHeightInMapUnits <= 0 || FSPS->PicWidthInMbs > kMaxSideMbs ||
      frameHeight > kMaxSideMbs || FSPS->PicWidthInMbs * frameHeight > kMaxFrameMbs)
    return Fail("the picture is larger than any level allows", "A.3.1");
  if (FChromaArrayType > 3 || FHeader->slice_type > 9 || FNumRefIdxActive[0] - 1 > 31 || FNumRefIdxActive[1] - 1 > 31 ||
      FPPS->num_slice_groups_minus1 >= kMaxSliceGroups)
    return Fail("the slice's parameter sets or header hold values out of their ranges", "7.4.2");
  FGroups.Build(*Input.SPS, *FPPS, *FHeader);
  FN.StartSlice(FGroups.PicSizeInMbs(), FWidth, FMbaff);
  FOut->PicSizeInMbs = FGroups.PicSizeInMbs();

  FStopBit = StopBitOf(FRbsp, FSize);
  FBits.SetData(FRbsp, FSize);
  FBits.DumpBits(Input.DataBit);
  const TSliceDataPartition* parts[2] = {&Input.PartitionB, &Input.PartitionC};
  for (int p = 0; p < 2; ++p) {
    FPartPresent[p] = FPartitioned && parts[p]->Rbsp != nullptr && parts[p]->Size > 0;
    FPartSize[p] = FPartPresent[p] ? parts[p]->Size : 0;
    FPartStop[p] = FPartPresent[p] ? StopBitOf(parts[p]->Rbsp, parts[p]->Size) : 0;
    if (!FPartPresent[p]) continue;
    FPartBits[p].SetData(parts[p]->Rbsp, parts[p]->Size);
    FPartBits[p].DumpBits(parts[p]->DataBit);
  }
  // Each partition would need its own arithmetic decoder: the one profile
  // with partitions codes CAVLC only.
  if (FPartitioned && FCabacMode) return Fail("slice data partitioning with CABAC", "A.2.3");
  if (FQP < -FQpBdOffsetY || FQP > 51) return Fail("SliceQPY outside its range", "7.4.3");
  if (!FCabacMode) return;
  while (BitPosition() % 8 != 0)
    if (FBits.Read1BitDW() != 1) return Fail("cabac_alignment_one_bit is 0", "7.3.4");
  FCabac.Start(FRbsp, FSize, static_cast<int32_t>(BitPosition() / 8), FKind == TSliceKind::I || FKind == TSliceKind::SI,
               FHeader->cabac_init_idc, FQP);
  FCabacStarted = true;
}

int64_t TMacroblockReader::BitPosition() const {
  if (FCabacMode && FCabacStarted) return FCabac.BitPosition();
  const TBitStream4& bits = FPart == 0 ? FBits : FPartBits[FPart - 1];
  return int64_t{bits.ByteIndex()} * 8 + bits.BitsTaken();
}

bool TMacroblockReader::OutOfData() const {
  if (FCabacMode && FCabacStarted) return FCabac.Overrun();
  const TBitStream4& bits = FPart == 0 ? FBits : FPartBits[FPart - 1];
  return BitPosition() > (FPart == 0 ? FStopBit : FPartStop[FPart - 1]) || bits.ReadPastEnd();
}

bool TMacroblockReader::EnterPartition(const TMacroblock& Mb) {
  if (!FPartitioned) return true;
  const int part = IsIntra(Mb.mb_type) ? 1 : 2;
  if (!FPartPresent[part - 1]) {
    Fail(kPartitionMissing[part], "7.4.2.9");
    return false;
  }
  FPart = part;
  return true;
}

void TMacroblockReader::LeavePartition() {
  if (FPart != 0 && OutOfData()) Fail(kPartitionOverrun[FPart], "7.3.2.9");
  FPart = 0;
}

void TMacroblockReader::CheckPartitionEnds() {
  for (int part = 1; part <= 2 && !FOut->Failed; ++part) {
    if (!FPartPresent[part - 1]) continue;
    FPart = part;
    if (BitPosition() != FPartStop[part - 1]) Fail(kPartitionEnd[part], "7.3.2.9");
    FPart = 0;
  }
}

void TMacroblockReader::Fail(const char* Reason, const char* Clause) {
  if (FOut->Failed) return;
  FOut->Failed = true;
  FOut->Error.Reason = Reason;
  FOut->Error.Clause = Clause;
  FOut->Error.mb_addr = FMb != nullptr ? FMb->mb_addr : -1;
  FOut->Error.bit = BitPosition();
}

// 7.4.4: a pair without the flag takes it from the pair to the left, else
// the pair above, in the same slice; else it is a frame pair.
void TMacroblockReader::Note(const char* Name, int64_t Value, int64_t Start, int i0, int i1, int i2) {
  if (FSink == nullptr) return;
  TSliceElement e;
  e.Name = Name;
  e.Index[0] = static_cast<int8_t>(i0);
  e.Index[1] = static_cast<int8_t>(i1);
  e.Index[2] = static_cast<int8_t>(i2);
  e.Value = Value;
  e.FirstBit = Start;
  e.Partition = static_cast<int8_t>(FPart);
  e.Bits = static_cast<int32_t>(BitPosition() - Start);
  FSink->Element(e);
}

void TMacroblockReader::Open(const char* Structure, const char* Detail) {
  if (FSink != nullptr) FSink->Open(Structure, Detail);
}

void TMacroblockReader::Close() {
  if (FSink != nullptr) FSink->Close();
}

bool TMacroblockReader::InferredField() const {
  if (const TMbState* a = FN.PairA()) return a->Field;
  if (const TMbState* b = FN.PairB()) return b->Field;
  return false;
}

TMacroblock& TMacroblockReader::Begin(int32_t mbAddr) {
  FState = &FN.Enter(mbAddr, FFieldPic);
  // The pair's neighbours are known once its top is entered.
  if (FMbaff && mbAddr % 2 == 0) {
    FPairField = InferredField();
    FPairFieldKnown = false;
  }
  const bool field = FMbaff ? FPairField : FFieldPic;
  FN.SetField(field);
  // Copied from a constant, as the state is: one block copy.
  static constexpr TMacroblock kNew{};
  TMacroblock& mb = FOut->Macroblocks.emplace_back(kNew);
  FMb = &mb;
  mb.mb_addr = mbAddr;
  mb.x = FN.Column();
  mb.y = FMbaff ? 2 * FN.Row() + mbAddr % 2 : FN.Row();
  mb.field = field;
  mb.first_bit = BitPosition();
  Open("macroblock_layer( )");
  return mb;
}

void TMacroblockReader::End(TMacroblock& Mb) {
  Mb.QPY = FQP;
  Mb.bits = static_cast<int32_t>(BitPosition() - Mb.first_bit);
  if (!FOut->Failed && OutOfData()) Fail("the slice data end inside the macroblock", "7.3.4");
  Close();
}

void TMacroblockReader::Skipped(int32_t mbAddr) { MarkSkipped(Begin(mbAddr)); }

void TMacroblockReader::MarkSkipped(TMacroblock& mb) {
  mb.mb_type = FKind == TSliceKind::B ? TMbType::B_Skip : TMbType::P_Skip;
  FState->Type = mb.mb_type;
  FPrevQpDeltaNonZero = false;
  End(mb);
}

// The flag read for the bottom macroblock of a pair whose top was skipped
// holds for the top as well.
void TMacroblockReader::SetPairField(bool Field) {
  FPairField = Field;
  FPairFieldKnown = true;
  FN.SetField(Field);
  FMb->field = Field;
  FMb->field_flag_read = true;
  if (FMb->mb_addr % 2 == 1 && FOut->Macroblocks.size() >= 2) {
    TMacroblock& top = FOut->Macroblocks[FOut->Macroblocks.size() - 2];
    if (top.mb_addr == FMb->mb_addr - 1) {
      top.field = Field;
      FN.SetFieldOf(top.mb_addr, Field);
    }
  }
}

void TMacroblockReader::PairFieldFlag() {
  const int64_t at = BitPosition();
  const bool field = FieldDecodingFlag();
  Note("mb_field_decoding_flag", field, at);
  SetPairField(field);
}

void TMacroblockReader::ReadLoop() {
  const int32_t size = FGroups.PicSizeInMbs();
  const bool interSlice = FKind != TSliceKind::I && FKind != TSliceKind::SI;
  // Where the last part left off, kept in registers while it reads; a
  // failure needs none of it again.
  int32_t addr = FNextAddr;
  bool more = FMore;
  bool prevSkipped = FPrevSkipped;
  const auto keep = [&] {
    FNextAddr = addr;
    FMore = more;
    FPrevSkipped = prevSkipped;
  };
  while (more && !FOut->Failed) {
    if (FOut->Macroblocks.size() >= FLimit) {
      FOut->Stopped = true;
      return keep();
    }
    if (interSlice && !FCabacMode) {
      const int64_t at = BitPosition();
      const uint32_t run = FBits.Read_ue();
      Note("mb_skip_run", run, at);
      prevSkipped = run > 0;
      for (uint32_t i = 0; i < run && !FOut->Failed; ++i) {
        if (addr >= size) return Fail("mb_skip_run goes past the last macroblock", "7.4.4");
        Skipped(addr);
        addr = FGroups.Next(addr);
      }
      if (FOut->Failed) return;
      if (run > 0) more = BitPosition() < FStopBit;
    }
    if (more) {
      if (addr >= size) return Fail("macroblocks past the last one of the picture", "7.4.4");
      if (FCabacMode) {
        TMacroblock& mb = Begin(addr);
        const int64_t at = BitPosition();
        const bool skipped = interSlice && MbSkipFlag();
        if (interSlice) Note("mb_skip_flag", skipped, at);
        if (skipped) {
          MarkSkipped(mb);
        } else {
          if (FMbaff && (addr % 2 == 0 || prevSkipped)) PairFieldFlag();
          MacroblockLayer(mb);
          End(mb);
        }
        if (interSlice) prevSkipped = skipped;
      } else {
        TMacroblock& mb = Begin(addr);
        if (FMbaff && (addr % 2 == 0 || (addr % 2 == 1 && prevSkipped))) PairFieldFlag();
        MacroblockLayer(mb);
        End(mb);
      }
    }
    if (FOut->Failed) return;
    if (!FCabacMode) {
      more = BitPosition() < FStopBit;
    } else if (FMbaff && addr % 2 == 0) {
      more = true;
    } else {
      const int64_t at = BitPosition();
      more = Cabac_end_of_slice_flag(FCabac) == 0;
      Note("end_of_slice_flag", more ? 0 : 1, at);
      if (FCabac.Overrun()) return Fail("the slice data end before end_of_slice_flag", "7.3.4");
    }
    addr = FGroups.Next(addr);
  }
  keep();
}
void TMacroblockReader::CheckEnd() {
  if (!FCabacMode) {
    if (BitPosition() != FStopBit) Fail("the last macroblock does not end at rbsp_slice_trailing_bits( )", "7.3.4");
    CheckPartitionEnds();
    return;
  }
  // The last bit the engine takes for end_of_slice_flag is the rbsp_stop_one_bit;
  // only cabac_zero_words may follow its byte. x264's flush leaves a 1 bit
  // in the byte that ends its slice, where alignment zeros belong (at most
  // one byte after the stop bit): decoders never read it, so the slice reads
  // to its end and the record notes it.
  constexpr int64_t kFlushTail = 16;
  const int64_t stop = FCabac.BitPosition() - 1;
  const bool stopBit = stop >= 0 && stop / 8 < FSize && ((FRbsp[stop / 8] >> (7 - stop % 8)) & 1) != 0;
  if (!stopBit || stop > FStopBit || FStopBit - stop >= kFlushTail) {
    Fail("end_of_slice_flag is not followed by rbsp_slice_trailing_bits( )", "9.3.4.5");
    return;
  }
  FOut->AlignmentOnes = stop != FStopBit;
}

}  // namespace velarin

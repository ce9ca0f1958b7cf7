// macroblock_layer( ), mb_pred( ) and sub_mb_pred( ) (7.3.5, 7.3.5.1, 7.3.5.2).
#include <algorithm>
#include <cstdlib>

#include "slice_data/macroblock_reader.h"

namespace velarin {

namespace {

// Upper-left corner and size of macroblock partition Part in luma samples.
struct TArea {
  int x, y, w, h;
};

// Returns the origin and size of partition Part in luma samples. A type with one partition or none
// gets the whole 16x16 macroblock. Otherwise a 16-wide partition is a horizontal half, and
// anything else is a vertical half. For example, 8x16 partition 1 gives {8, 0, 8, 16}.
TArea PartitionArea(const TMbTypeInfo& Info, int Part) {
  if (Info.NumMbPart <= 1) return {0, 0, 16, 16};
  if (Info.PartWidth == 16) return {0, 8 * Part, 16, 8};
  return {8 * Part, 0, 8, 16};
}

// Quadrants are numbered in raster order within the macroblock, and sub-partitions in raster order
// within their quadrant. For example, a 4x8 sub-partition 1 of quadrant 3 has x = 8, y = 8 and
// perRow = 2, giving {12, 8, 4, 8}.
TArea SubPartitionArea(const TSubMbTypeInfo& Info, int Quadrant, int Sub) {
  const int x = 8 * (Quadrant % 2);
  const int y = 8 * (Quadrant / 2);
  const int perRow = 8 / Info.PartWidth;
  return {x + Info.PartWidth * (Sub % perRow), y + Info.PartHeight * (Sub / perRow), Info.PartWidth, Info.PartHeight};
}

// BiPred counts for both lists. Pred_L0 and Pred_L1 each count only for their own list, and every
// other mode counts for neither.
bool UsesList(TPredMode Pred, int List) {
  return Pred == TPredMode::BiPred || Pred == (List == 0 ? TPredMode::Pred_L0 : TPredMode::Pred_L1);
}

}  // namespace

void TMacroblockReader::MacroblockLayer(TMacroblock& Mb) {
  int64_t at = BitPosition();
  // The coded value is mapped to the one numbering for the slice's kind. A value outside that
  // kind's range fails here, before any later element is read.
  const uint32_t value = MbTypeValue();
  Note("mb_type", value, at);
  if (FOut->Failed) return;
  if (!MbTypeOf(FKind, value, Mb.mb_type)) return Fail("mb_type outside the slice type's range", "7.4.5");
  // The type goes into the neighbour state at once, so the rest of this macroblock's reads can see
  // it.
  FState->Type = Mb.mb_type;
  if (Mb.mb_type == TMbType::I_PCM) {
    // LeavePartition runs even when entering failed, so the reader always returns to the slice's
    // own data.
    if (EnterPartition(Mb)) Pcm(Mb);
    return LeavePartition();
  }

  const TMbTypeInfo& info = MbTypeInfo(Mb.mb_type);
  const bool intra16x16 = IsIntra16x16(Mb.mb_type);
  // Stays true unless some sub-macroblock is split below 8x8, or is B_Direct_8x8 without
  // direct_8x8_inference_flag. Only then may an inter macroblock carry transform_size_8x8_flag
  // below.
  bool noSubMbPartSizeLessThan8x8 = true;
  if (info.NumMbPart == 4) {
    SubMbPred(Mb);
    for (const TSubMbType sub : Mb.sub_mb_type) {
      if (sub != TSubMbType::B_Direct_8x8) {
        if (SubMbTypeInfo(sub).NumSubMbPart > 1) noSubMbPartSizeLessThan8x8 = false;
      } else if (FSPS->direct_8x8_inference_flag == 0) {
        noSubMbPartSizeLessThan8x8 = false;
      }
    }
  } else {
    // For I_NxN the flag comes before mb_pred, because it decides whether MbPred reads 16
    // Intra_4x4 modes or 4 Intra_8x8 modes.
    if (FPPS->transform_8x8_mode_flag != 0 && Mb.mb_type == TMbType::I_NxN) {
      at = BitPosition();
      Mb.transform_size_8x8_flag = Transform8x8Flag();
      Note("transform_size_8x8_flag", Mb.transform_size_8x8_flag, at);
      FState->Transform8x8 = Mb.transform_size_8x8_flag;
    }
    MbPred(Mb);
  }
  if (FOut->Failed) return;

  uint32_t cbp = 0;
  if (!intra16x16) {
    at = BitPosition();
    cbp = CodedBlockPattern(IsIntra(Mb.mb_type));
    Note("coded_block_pattern", cbp, at);
    if (FOut->Failed) return;
    FState->Cbp = static_cast<uint8_t>(cbp);
    if ((cbp & 15) != 0 && FPPS->transform_8x8_mode_flag != 0 && Mb.mb_type != TMbType::I_NxN &&
        noSubMbPartSizeLessThan8x8 &&
        (Mb.mb_type != TMbType::B_Direct_16x16 || FSPS->direct_8x8_inference_flag != 0)) {
      at = BitPosition();
      Mb.transform_size_8x8_flag = Transform8x8Flag();
      Note("transform_size_8x8_flag", Mb.transform_size_8x8_flag, at);
      FState->Transform8x8 = Mb.transform_size_8x8_flag;
    }
  } else {
    // For Intra_16x16 the pattern comes from the type and is not coded. For example, I_16x16_2_1_1
    // has luma 15 and chroma 1, giving 15 | 1 << 4 = 31.
    cbp = static_cast<uint32_t>(Intra16x16LumaCbp(Mb.mb_type) | Intra16x16ChromaCbp(Mb.mb_type) << 4);
    FState->Cbp = static_cast<uint8_t>(cbp);
  }
  Mb.coded_block_pattern = static_cast<uint8_t>(cbp);

  // With nothing coded there is neither mb_qp_delta nor residual. The flag is cleared because the
  // next macroblock's mb_qp_delta context depends on it.
  if (cbp == 0 && !intra16x16) {
    FPrevQpDeltaNonZero = false;
    return;
  }
  at = BitPosition();
  const int32_t delta = MbQpDelta();
  Note("mb_qp_delta", delta, at);
  if (FOut->Failed) return;
  const int32_t half = FQpBdOffsetY / 2;
  // The allowed range widens with bit depth. With FQpBdOffsetY 12, half is 6, and the delta must
  // lie in -32..31.
  if (delta < -(26 + half) || delta > 25 + half) return Fail("mb_qp_delta outside its range", "7.4.5");
  Mb.mb_qp_delta = delta;
  FPrevQpDeltaNonZero = delta != 0;
  // The result wraps into -FQpBdOffsetY..51. For example, with FQP 26, a delta of -3 and offset 0:
  // (26 - 3 + 52) % 52 = 23.
  FQP = (FQP + delta + 52 + 2 * FQpBdOffsetY) % (52 + FQpBdOffsetY) - FQpBdOffsetY;
  Open("residual( )");
  if (EnterPartition(Mb)) Residual(Mb, 0, 15);
  LeavePartition();
  Close();
}

void TMacroblockReader::Pcm(TMacroblock& Mb) {
  // The samples start on the next byte; with CABAC the engine stops before them and starts again after.
  int64_t start = FCabacMode ? int64_t{FCabac.BytePositionAfterTerminate()} * 8 : BitPosition();
  if (!FCabacMode) {
    while (BitPosition() % 8 != 0)
      if (Bits().Read1BitDW() != 0) return Fail("pcm_alignment_zero_bit is 1", "7.3.5");
    start = BitPosition();
  }
  // Counts two chroma blocks of FMbWidthC by FMbHeightC samples, none when FChromaArrayType is 0.
  // With 8x8 blocks at 8 bits: 256*8 + 128*8 = 3072 bits.
  const int64_t chroma = FChromaArrayType == 0 ? 0 : 2 * int64_t{FMbWidthC} * FMbHeightC;
  const int64_t bits = 256 * int64_t{FBitDepthY} + chroma * FBitDepthC;
  const int64_t end = start + bits;
  // The end is checked against the byte size of whichever RBSP is being read: the slice's own, or
  // partition B's or C's.
  if (end > int64_t{FPart == 0 ? FSize : FPartSize[FPart - 1]} * 8) return Fail("the slice data end inside the PCM samples", "7.3.5");
  if (FCabacMode) {
    // CABAC decoding resumes at the byte where the samples end.
    FCabac.Restart(static_cast<int32_t>(end / 8));
  } else {
    Bits().DumpBits(bits);
  }
  if (FSink != nullptr) {
    TSliceElement e;
    e.Name = "pcm_sample_luma, pcm_sample_chroma";
    e.FirstBit = start;
    e.Partition = static_cast<int8_t>(FPart);
    e.Bits = static_cast<int32_t>(bits);
    // The value recorded is the sample count: 256 luma plus chroma.
    e.Value = 256 + chroma;
    FSink->Element(e);
  }
  // As a neighbour an I_PCM macroblock counts as coded everywhere.
  FState->Cbp = 15 | 2 << 4;
  // 16 is a full 4x4 block's coefficient count. It is nonzero, so it reads as coded whether an
  // entry holds total_coeff or coded_block_flag.
  std::fill_n(&FState->Coeffs[0][0], 3 * 16, uint8_t{16});
  std::fill_n(&FState->ChromaAc[0][0], 2 * 8, uint8_t{16});
  std::fill_n(FState->Dc, 5, uint8_t{16});
  Mb.coded_block_pattern = FState->Cbp;
  // I_PCM has no mb_qp_delta, so the next macroblock's context sees a zero delta.
  FPrevQpDeltaNonZero = false;
}

void TMacroblockReader::MbPred(TMacroblock& Mb) {
  TPredMode pred = MbTypeInfo(Mb.mb_type).Pred[0];
  // MbTypeInfo gives Intra_4x4 for I_NxN, and the flag read earlier turns it into Intra_8x8.
  if (Mb.mb_type == TMbType::I_NxN && Mb.transform_size_8x8_flag) pred = TPredMode::Intra_8x8;
  Open("mb_pred( )");
  MbPredElements(Mb, pred);
  Close();
}

void TMacroblockReader::MbPredElements(TMacroblock& Mb, TPredMode pred) {
  const TMbTypeInfo& info = MbTypeInfo(Mb.mb_type);
  if (pred == TPredMode::Intra_4x4 || pred == TPredMode::Intra_8x8 || pred == TPredMode::Intra_16x16) {
    // Intra_16x16 reads no per-block modes, only the chroma mode below.
    const int blocks = pred == TPredMode::Intra_4x4 ? 16 : pred == TPredMode::Intra_8x8 ? 4 : 0;
    const bool four = pred == TPredMode::Intra_4x4;
    for (int i = 0; i < blocks && !FOut->Failed; ++i) {
      int64_t at = BitPosition();
      Mb.prev_intra_pred_mode_flag[i] = static_cast<int8_t>(PrevIntraPredModeFlag());
      Note(four ? "prev_intra4x4_pred_mode_flag" : "prev_intra8x8_pred_mode_flag", Mb.prev_intra_pred_mode_flag[i], at, i);
      if (Mb.prev_intra_pred_mode_flag[i] != 0) {
        // -1 marks that no remaining mode was coded for this block.
        Mb.rem_intra_pred_mode[i] = -1;
        continue;
      }
      at = BitPosition();
      Mb.rem_intra_pred_mode[i] = static_cast<int8_t>(RemIntraPredMode());
      Note(four ? "rem_intra4x4_pred_mode" : "rem_intra8x8_pred_mode", Mb.rem_intra_pred_mode[i], at, i);
    }
    // intra_chroma_pred_mode is read only when FChromaArrayType is 1 or 2.
    if (FChromaArrayType == 1 || FChromaArrayType == 2) {
      const int64_t at = BitPosition();
      const uint32_t mode = IntraChromaPredMode();
      Note("intra_chroma_pred_mode", mode, at);
      if (mode > 3) return Fail("intra_chroma_pred_mode above 3", "7.4.5.1");
      Mb.intra_chroma_pred_mode = static_cast<uint8_t>(mode);
      FState->IntraChromaPredMode = Mb.intra_chroma_pred_mode;
    }
    return;
  }
  // B_Direct_16x16 codes no ref_idx or mvd.
  if (pred == TPredMode::Direct) return;
  // A field macroblock of an MBAFF frame has twice the indices, so ref_idx is coded even when one
  // reference is active.
  const bool fieldMismatch = Mb.field != FFieldPic;
  for (int list = 0; list < 2; ++list) {
    // With a single active reference and no field mismatch, ref_idx for this list is not coded.
    if (FNumRefIdxActive[list] <= 1 && !fieldMismatch) continue;
    for (int part = 0; part < info.NumMbPart; ++part) {
      if (!UsesList(info.Pred[part], list)) continue;
      const TArea a = PartitionArea(info, part);
      RefIdx(Mb, list, part, a.x, a.y, a.w, a.h);
    }
  }
  // The syntax puts every ref_idx of both lists before any mvd.
  for (int list = 0; list < 2; ++list)
    for (int part = 0; part < info.NumMbPart; ++part) {
      if (!UsesList(info.Pred[part], list)) continue;
      const TArea a = PartitionArea(info, part);
      Mvd(Mb, list, part, 0, a.x, a.y, a.w, a.h);
    }
}

void TMacroblockReader::SubMbPred(TMacroblock& Mb) {
  Open("sub_mb_pred( )");
  SubMbPredElements(Mb);
  Close();
}

void TMacroblockReader::SubMbPredElements(TMacroblock& Mb) {
  const bool b = FKind == TSliceKind::B;
  for (int i = 0; i < 4; ++i) {
    const int64_t at = BitPosition();
    const uint32_t value = SubMbTypeValue();
    Note("sub_mb_type", value, at, i);
    if (FOut->Failed) return;
    if (!SubMbTypeOf(b, value, Mb.sub_mb_type[i])) return Fail("sub_mb_type outside the slice type's range", "7.4.5.2");
  }
  const bool fieldMismatch = Mb.field != FFieldPic;
  for (int list = 0; list < 2; ++list) {
    // P_8x8ref0 codes no ref_idx for any quadrant.
    if ((FNumRefIdxActive[list] <= 1 && !fieldMismatch) || Mb.mb_type == TMbType::P_8x8ref0) continue;
    for (int i = 0; i < 4; ++i) {
      const TSubMbTypeInfo& sub = SubMbTypeInfo(Mb.sub_mb_type[i]);
      if (sub.Pred == TPredMode::Direct || !UsesList(sub.Pred, list)) continue;
      // One ref_idx covers a whole 8x8 quadrant, whatever its sub-partitioning.
      RefIdx(Mb, list, i, 8 * (i % 2), 8 * (i / 2), 8, 8);
    }
  }
  for (int list = 0; list < 2; ++list)
    for (int i = 0; i < 4; ++i) {
      const TSubMbTypeInfo& sub = SubMbTypeInfo(Mb.sub_mb_type[i]);
      if (sub.Pred == TPredMode::Direct || !UsesList(sub.Pred, list)) continue;
      for (int part = 0; part < sub.NumSubMbPart; ++part) {
        const TArea a = SubPartitionArea(sub, i, part);
        Mvd(Mb, list, i, part, a.x, a.y, a.w, a.h);
      }
    }
}

void TMacroblockReader::RefIdx(TMacroblock& Mb, int List, int Part, int x, int y, int w, int h) {
  if (FOut->Failed) return;
  // A field macroblock of an MBAFF frame addresses each field of the reference frames.
  const uint32_t max = (Mb.field && !FFieldPic ? 2 * FNumRefIdxActive[List] : FNumRefIdxActive[List]) - 1;
  const int64_t at = BitPosition();
  const uint32_t value = RefIdxValue(List, x, y, max);
  Note(List == 0 ? "ref_idx_l0" : "ref_idx_l1", value, at, Part);
  if (FOut->Failed) return;
  if (value > max) return Fail(List == 0 ? "ref_idx_l0 above num_ref_idx_l0_active_minus1" : "ref_idx_l1 above num_ref_idx_l1_active_minus1", "7.4.5.1");
  // Stores the index in each 8x8 quadrant the partition covers. For example, 16x8 partition 1 (y
  // 8, h 8, w 16) covers quadrants 2 and 3.
  for (int qy = y / 8; qy <= (y + h - 1) / 8; ++qy)
    for (int qx = x / 8; qx <= (x + w - 1) / 8; ++qx) {
      Mb.ref_idx[List][qy * 2 + qx] = static_cast<int8_t>(value);
      FState->RefIdx[List][qy * 2 + qx] = static_cast<int8_t>(value);
    }
}

void TMacroblockReader::Mvd(TMacroblock& Mb, int List, int Part, int Sub, int x, int y, int w, int h) {
  for (int comp = 0; comp < 2 && !FOut->Failed; ++comp) {
    const int64_t at = BitPosition();
    const int32_t value = MvdValue(List, comp, x, y);
    Note(List == 0 ? "mvd_l0" : "mvd_l1", value, at, Part, Sub, comp);
    if (FOut->Failed) return;
    // The range check keeps the value within int16_t before it is stored.
    if (value < -32768 || value > 32767) return Fail("mvd outside its range", "7.4.5.1");
    // The neighbour state keeps the magnitude clipped to 255, which is enough for the CABAC
    // increments.
    const uint8_t magnitude = static_cast<uint8_t>(std::min(std::abs(value), 255));
    // Stores the value in each 4x4 block covered, in raster order. For example, x 8, y 12, w 8, h
    // 4 gives blocks 14 and 15.
    for (int by = y / 4; by < (y + h) / 4; ++by)
      for (int bx = x / 4; bx < (x + w) / 4; ++bx) {
        Mb.mvd[List][by * 4 + bx][comp] = static_cast<int16_t>(value);
        FState->AbsMvd[List][by * 4 + bx][comp] = magnitude;
      }
  }
}

}  // namespace velarin

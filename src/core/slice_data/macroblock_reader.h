// Reads the macroblocks of one slice: the slice data loop, macroblock_layer( ),
// mb_pred( ), sub_mb_pred( ) and residual( ) with either entropy coder. The
// elements whose coding differs between CAVLC and CABAC are read by one
// member each that asks which coder the slice uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "slice_data/cabac_reader.h"
#include "slice_data/neighbours.h"
#include "slice_data/slice_data.h"
#include "slice_data/slice_group_map.h"

namespace velarin {

class TMacroblockReader {
 public:
  bool Read(const TSliceDataInput& Input, TSliceData& Out);
  // The same a part at a time: Start takes the slice (Input's buffers must
  // outlive the reading), each Continue reads on until Limit macroblocks in
  // all are read or the slice ends. False once reading failed.
  void Start(const TSliceDataInput& Input, TSliceData& Out);
  bool Continue(size_t Limit);

 private:
  // The slice.
  void Setup(const TSliceDataInput& Input);
  void ReadLoop();
  void CheckEnd();
  void Fail(const char* Reason, const char* Clause);
  // Tells the sink, if any, of an element read from bit Start on.
  void Note(const char* Name, int64_t Value, int64_t Start, int i0 = -1, int i1 = -1, int i2 = -1);
  void Open(const char* Structure, const char* Detail = "");
  void Close();
  // The position and end in the RBSP the reader takes CAVLC elements from
  // now: the slice's own, or while residual data are read partition B's or C's.
  int64_t BitPosition() const;
  bool OutOfData() const;
  TBitStream4& Bits() { return FPart == 0 ? FBits : FPartBits[FPart - 1]; }
  // Of a partition A, moves the reader to the partition that holds Mb's
  // residual (and PCM samples); false, with the error, when it is missing.
  bool EnterPartition(const TMacroblock& Mb);
  void LeavePartition();
  void CheckPartitionEnds();

  // One macroblock.
  TMacroblock& Begin(int32_t mbAddr);
  void End(TMacroblock& Mb);
  void Skipped(int32_t mbAddr);
  void MarkSkipped(TMacroblock& Mb);
  void SetPairField(bool Field);
  void PairFieldFlag();
  void MacroblockLayer(TMacroblock& Mb);
  void Pcm(TMacroblock& Mb);
  void MbPred(TMacroblock& Mb);
  void SubMbPred(TMacroblock& Mb);
  void MbPredElements(TMacroblock& Mb, TPredMode Pred);
  void SubMbPredElements(TMacroblock& Mb);
  // Part is mbPartIdx, Sub subMbPartIdx; x, y, w, h the partition in luma samples.
  void RefIdx(TMacroblock& Mb, int List, int Part, int x, int y, int w, int h);
  void Mvd(TMacroblock& Mb, int List, int Part, int Sub, int x, int y, int w, int h);
  void Residual(TMacroblock& Mb, int startIdx, int endIdx);
  void ResidualLuma(TMacroblock& Mb, int Component, int startIdx, int endIdx);
  // One residual block: Cat is ctxBlockCat, Block its index (4x4 block,
  // 8x8 block or chroma AC block), Component 0..2 or the chroma component.
  int ResidualBlock(int Cat, int Component, int Block, int startIdx, int endIdx, int maxNumCoeff);
  bool InferredField() const;

  // Elements whose coding depends on the coder.
  bool MbSkipFlag();
  bool FieldDecodingFlag();
  uint32_t MbTypeValue();
  uint32_t SubMbTypeValue();
  bool Transform8x8Flag();
  uint32_t CodedBlockPattern(bool Intra);
  int32_t MbQpDelta();
  uint32_t PrevIntraPredModeFlag();
  uint32_t RemIntraPredMode();
  uint32_t IntraChromaPredMode();
  uint32_t RefIdxValue(int List, int x, int y, uint32_t Max);
  int32_t MvdValue(int List, int Component, int x, int y);

  // Neighbour-derived parts (9.2.1 nC and the CABAC increments of 9.3.3.1.1).
  int NC(int Cat, int Component, int Block) const;
  int CodedBlockFlagInc(int Cat, int Component, int Block) const;
  int BlockCountOf(const TNeighbour& N, int Cat, int Component, bool& Available) const;

  const Tseq_parameter_set_data* FSPS = nullptr;
  const Tpic_parameter_set_rbsp* FPPS = nullptr;
  const Tslice_header* FHeader = nullptr;
  TSliceData* FOut = nullptr;
  TSliceDataSink* FSink = nullptr;
  const uint8_t* FRbsp = nullptr;
  int32_t FSize = 0;
  TBitStream4 FBits;
  TCabacReader FCabac;
  TNeighbours FN;
  TSliceGroupMap FGroups;

  TSliceKind FKind = TSliceKind::P;
  bool FCabacMode = false;
  bool FMbaff = false;
  bool FFieldPic = false;
  bool FPartitioned = false;  // slice data partition A (types 2..4)
  // Partitions B and C: readers, rbsp_stop_one_bit positions, presence.
  TBitStream4 FPartBits[2];
  int64_t FPartStop[2] = {0, 0};
  int32_t FPartSize[2] = {0, 0};
  bool FPartPresent[2] = {false, false};
  int FPart = 0;  // 0 the slice's own RBSP, 1 partition B, 2 partition C
  uint32_t FChromaArrayType = 1;
  int32_t FWidth = 0;  // PicWidthInMbs
  int32_t FMbWidthC = 8;
  int32_t FMbHeightC = 8;
  int32_t FQpBdOffsetY = 0;
  int32_t FBitDepthY = 8;
  int32_t FBitDepthC = 8;
  uint32_t FNumRefIdxActive[2] = {0, 0};  // num_ref_idx_lX_active_minus1 + 1
  int32_t FQP = 26;                       // QP_Y of the previous macroblock
  bool FPrevQpDeltaNonZero = false;       // for mb_qp_delta's context
  bool FPairField = false;                // the pair's mb_field_decoding_flag, read or inferred
  bool FPairFieldKnown = false;           // it was read
  bool FCabacStarted = false;
  int64_t FStopBit = 0;  // where rbsp_stop_one_bit is
  size_t FLimit = 0;     // macroblocks to read at most (the input's limit)
  // Where the loop stands between parts.
  int32_t FNextAddr = 0;
  bool FMore = true;
  bool FPrevSkipped = false;
  bool FEnded = false;  // the slice's end was checked
  int32_t FCoeff[64] = {};
  TMacroblock* FMb = nullptr;
  TMbState* FState = nullptr;
};

}  // namespace velarin

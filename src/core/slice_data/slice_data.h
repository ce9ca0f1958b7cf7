// slice_data( ) (7.3.4): the macroblocks of one slice, read with CAVLC or
// CABAC as the PPS says, into one record per macroblock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "slice_data/macroblock.h"
#include "slice_data/slice_data_sink.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/slice_header.h"

namespace velarin {

// Where and why reading stopped before the end that H.264 gives the slice.
struct TSliceDataError {
  std::string Reason;    // "coeff_token: no such code", "end of data inside macroblock_layer( )", ...
  std::string Clause;    // of H.264: "9.2.1", "7.3.5", ...
  int32_t mb_addr = -1;  // the macroblock being read
  int64_t bit = 0;       // RBSP bit (from the NAL unit header byte) where it failed
};

struct TSliceData {
  std::vector<TMacroblock> Macroblocks;  // in decoding order
  int32_t PicSizeInMbs = 0;              // of the slice's picture
  bool Failed = false;
  TSliceDataError Error;
  // Bits after the rbsp_stop_one_bit of a CABAC slice that should be
  // rbsp_alignment_zero_bit but are 1.
  bool AlignmentOnes = false;
  // Reading ended at the input's MacroblockLimit, before the slice's end:
  // nothing after the macroblocks read was checked.
  bool Stopped = false;
};

// Partition B or C of a slice data partition A: its RBSP from the NAL unit
// header byte (guard bytes after it, as for the slice) and the bit after its
// slice_id, colour_plane_id and redundant_pic_cnt, where its residual data begin.
struct TSliceDataPartition {
  const uint8_t* Rbsp = nullptr;  // null: the partition is absent
  int32_t Size = 0;
  int64_t DataBit = 0;
};

// One slice of a coded picture as the slice data reader needs it.
struct TSliceDataInput {
  const uint8_t* Rbsp = nullptr;  // from the NAL unit header byte, with the reader's guard bytes after it
  int32_t Size = 0;
  int64_t DataBit = 0;  // first bit after slice_header( )
  uint32_t nal_unit_type = 0;
  const Tseq_parameter_set_rbsp* SPS = nullptr;
  const Tpic_parameter_set_rbsp* PPS = nullptr;
  const Tslice_header* Header = nullptr;
  TSliceDataSink* Sink = nullptr;  // told every element when given
  // Above 0: reading stops once this many macroblocks are read (a run of
  // skipped macroblocks is read whole), for views that show the first ones
  // of a large slice before the rest.
  int32_t MacroblockLimit = 0;
  // Of a partition A (nal_unit_type 2): B holds the residual of intra
  // macroblocks, C that of inter macroblocks.
  TSliceDataPartition PartitionB, PartitionC;
};

// Reads the slice data of Input into Out (its records replaced). False when
// reading stopped before the end H.264 gives the slice; Out.Error says where.
bool ReadSliceData(const TSliceDataInput& Input, TSliceData& Out);

class TMacroblockReader;

// One slice read a part at a time, each part going on from where the last
// stopped: a view of a large slice shows its first macroblocks at once and
// reads the next as they are wanted. Input's buffers must outlive it; its
// MacroblockLimit is not used.
class TSliceDataParts {
 public:
  explicit TSliceDataParts(const TSliceDataInput& Input);
  ~TSliceDataParts();
  TSliceDataParts(const TSliceDataParts&) = delete;
  TSliceDataParts& operator=(const TSliceDataParts&) = delete;

  // Reads on until Count macroblocks in all are read, or the slice ends
  // (Data().Stopped is then false).
  void ReadTo(int32_t Count);
  // Every macroblock read so far, and how reading stands.
  const TSliceData& Data() const { return FData; }

 private:
  std::unique_ptr<TMacroblockReader> FReader;
  TSliceData FData;
};

}  // namespace velarin

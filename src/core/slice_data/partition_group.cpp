/*
 * Collects a partition A and the B and C units that carry its slice_id, copying each into its own
 * padded buffer, and hands all three to the slice data reader through Fill. Begin must come first:
 * it stores the slice_id and the parameter sets that Take needs to parse each B or C header. Begin
 * also clears the previous group's parts.
 */
#include "slice_data/partition_group.h"

#include "bitstream/bit_stream4.h"
#include "syntax/slice_data_partition_b_layer_rbsp.h"

namespace velarin {

bool ReadPartitionHead(const uint8_t* Rbsp, int32_t Size, const Tseq_parameter_set_rbsp& SPS,
                       const Tpic_parameter_set_rbsp& PPS, uint32_t& slice_id, int64_t& DataBit) {
  TBitStream4 reader;
  // Rbsp + 1 skips the NAL unit header byte, and a unit of one byte has nothing to parse.
  if (Size < 2 || reader.SetData(Rbsp + 1, Size - 1) != S_OK) return false;
  Tslice_data_partition_b_layer_rbsp head{};
  Parse_slice_data_partition_b_layer_rbsp(reader, SPS, PPS, head);
  if (reader.EndOfStream() || reader.RemainBits() < 0) return false;
  slice_id = head.slice_id;
  // The 8 adds back the skipped header byte, so DataBit counts from it: byte index 2 with 3 bits
  // taken gives 8 + 16 + 3 = 27.
  DataBit = 8 + int64_t{reader.ByteIndex()} * 8 + reader.BitsTaken();
  return true;
}

void TPartitionGroup::Keep(TPart& Part, const uint8_t* Rbsp, int32_t Size) {
  Part.Rbsp.assign(Rbsp, Rbsp + Size);
  // Zero guard bytes go after the copy, and Fill subtracts kBitStreamGuardBytes to get the RBSP
  // size back.
  Part.Rbsp.resize(static_cast<size_t>(Size) + kBitStreamGuardBytes, 0);
  Part.Present = true;
}

void TPartitionGroup::Begin(const uint8_t* Rbsp, int32_t Size, uint32_t slice_id, const Tseq_parameter_set_rbsp& SPS,
                            const Tpic_parameter_set_rbsp& PPS) {
  FOpen = true;
  Fslice_id = slice_id;
  FSPS = &SPS;
  FPPS = &PPS;
  // Clearing Present drops the last group's B and C; their buffers are overwritten by the next
  // Keep.
  for (TPart& part : FParts) part.Present = false;
  Keep(FParts[0], Rbsp, Size);
}

void TPartitionGroup::Take(uint32_t NALUnitType, const uint8_t* Rbsp, int32_t Size) {
  if (!FOpen || (NALUnitType != 3 && NALUnitType != 4)) return;
  // Type 3 maps to part 1 (B) and type 4 to part 2 (C).
  TPart& part = FParts[NALUnitType - 2];
  uint32_t id = 0;
  int64_t dataBit = 0;
  // A second B or C, a header that runs out, or another slice_id leaves the part as it was.
  if (part.Present || !ReadPartitionHead(Rbsp, Size, *FSPS, *FPPS, id, dataBit) || id != Fslice_id) return;
  Keep(part, Rbsp, Size);
  part.DataBit = dataBit;
}

int64_t TPartitionGroup::Bytes() const {
  int64_t bytes = 0;
  for (const TPart& part : FParts)
    if (part.Present) bytes += static_cast<int64_t>(part.Rbsp.size());
  return bytes;
}

void TPartitionGroup::Fill(TSliceDataInput& Input) const {
  const auto size = [](const TPart& Part) { return static_cast<int32_t>(Part.Rbsp.size()) - kBitStreamGuardBytes; };
  Input.Rbsp = FParts[0].Rbsp.data();
  Input.Size = size(FParts[0]);
  TSliceDataPartition* outs[2] = {&Input.PartitionB, &Input.PartitionC};
  for (int p = 0; p < 2; ++p) {
    const TPart& part = FParts[p + 1];
    *outs[p] = part.Present ? TSliceDataPartition{part.Rbsp.data(), size(part), part.DataBit} : TSliceDataPartition{};
  }
}

}  // namespace velarin

#include "partitioned_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "bit_writer.h"
#include "bitstream/bit_stream4.h"
#include "bitstream/emulation_prevention.h"
#include "nal_split.h"
#include "slice_data/slice_data.h"
#include "stream/stream_model.h"

namespace velarin::test {
namespace {

constexpr uint8_t kExtendedProfile = 88;

// Where each element of a slice lies and whether it belongs to residual( ) or
// is the PCM samples: everything else goes to partition A.
struct TPlacedElement {
  int64_t FirstBit = 0;
  int32_t Bits = 0;
  int32_t Macroblock = -1;  // index in decoding order
  bool Residual = false;
  bool Pcm = false;
};

class TPlacingSink : public TSliceDataSink {
 public:
  std::vector<TPlacedElement> Elements;

  void Open(const char* Structure, const char* /*Detail*/) override {
    if (FStack.empty()) ++FMacroblock;
    FStack.emplace_back(Structure);
  }
  void Close() override { FStack.pop_back(); }
  void Levels(const int32_t*, int) override {}
  void Element(const TSliceElement& E) override {
    const bool residual = std::find(FStack.begin(), FStack.end(), "residual( )") != FStack.end();
    const bool pcm = std::string_view(E.Name).rfind("pcm_sample", 0) == 0;
    Elements.push_back({E.FirstBit, E.Bits, FMacroblock, residual, pcm});
  }

 private:
  std::vector<std::string> FStack;
  int32_t FMacroblock = -1;
};

void CopyBits(const uint8_t* Rbsp, int64_t From, int64_t Count, TBitWriter& To) {
  for (int64_t i = From; i < From + Count; ++i) To.u(1, (Rbsp[i / 8] >> (7 - i % 8)) & 1);
}

TPartitionedUnit Unit(uint8_t Header, const TBitWriter& Payload, int Slice) {
  return {MakeNAL(Header, Payload.data()), Header & 0x1F, Slice};
}

// Partitions A, B and C of one slice whose RBSP (from the header byte) is Rbsp.
void Split(const TSliceContext& c, const uint8_t* Rbsp, int32_t Size, int Slice, std::vector<TPartitionedUnit>& Out) {
  TPlacingSink sink;
  TSliceDataInput input;
  input.Rbsp = Rbsp;
  input.Size = Size;
  input.DataBit = c.HeaderBits;
  input.nal_unit_type = c.nal_unit_type;
  input.SPS = c.Sets.SPS;
  input.PPS = c.Sets.PPS;
  input.Header = &c.Header;
  input.Sink = &sink;
  TSliceData data;
  if (!ReadSliceData(input, data)) {
    ADD_FAILURE() << "slice " << Slice << " stops at mb " << data.Error.mb_addr << ": " << data.Error.Reason;
    return;
  }
  const uint32_t slice_id = c.Header.first_mb_in_slice;
  TBitWriter a, b, cw;
  CopyBits(Rbsp, 8, c.HeaderBits - 8, a);
  a.ue(slice_id);
  for (TBitWriter* w : {&b, &cw}) {
    w->ue(slice_id);
    if (c.Sets.SPS->seq_parameter_set_data.separate_colour_plane_flag != 0) w->u(2, c.Header.colour_plane_id);
    if (c.Sets.PPS->redundant_pic_cnt_present_flag != 0) w->ue(c.Header.redundant_pic_cnt);
  }
  bool carries[2] = {false, false};
  for (const TPlacedElement& e : sink.Elements) {
    TBitWriter* to = &a;
    if (e.Residual || e.Pcm) {
      const bool intra = IsIntra(data.Macroblocks[static_cast<size_t>(e.Macroblock)].mb_type);
      to = intra ? &b : &cw;
      carries[intra ? 0 : 1] = true;
    }
    // pcm_alignment_zero_bit aligns in the partition that holds the samples.
    if (e.Pcm) to->align_zero();
    CopyBits(Rbsp, e.FirstBit, e.Bits, *to);
  }
  const uint8_t ref = static_cast<uint8_t>(c.nal_ref_idc << 5);
  Out.push_back(Unit(static_cast<uint8_t>(ref | 2), a.trailing(), Slice));
  if (carries[0]) Out.push_back(Unit(static_cast<uint8_t>(ref | 3), b.trailing(), Slice));
  if (carries[1]) Out.push_back(Unit(static_cast<uint8_t>(ref | 4), cw.trailing(), Slice));
}

}  // namespace

std::vector<TPartitionedUnit> PartitionSlices(const std::vector<uint8_t>& Stream) {
  std::vector<TPartitionedUnit> out;
  TStreamModel model;
  std::vector<uint8_t> rbsp;
  int slices = 0;
  for (const TNALSpan& span : SplitNALUnits(Stream)) {
    if (!span.HasHeader()) continue;
    std::vector<uint8_t> bytes(Stream.begin() + static_cast<std::ptrdiff_t>(span.Offset),
                               Stream.begin() + static_cast<std::ptrdiff_t>(span.End));
    const size_t header = static_cast<size_t>(span.CodeLength);
    rbsp.assign(bytes.size() + kBitStreamGuardBytes, 0);
    int32_t size = RemoveEmulationPreventionBytes(bytes.data() + header, static_cast<int32_t>(bytes.size() - header),
                                                  rbsp.data());
    while (size > 1 && rbsp[static_cast<size_t>(size) - 1] == 0) --size;  // trailing_zero_8bits
    auto read = [&](int32_t MaxBytes, const uint8_t*& Rbsp, int32_t& Size) {
      Rbsp = rbsp.data();
      Size = std::min(size, MaxBytes);
      return true;
    };
    const uint32_t type = static_cast<uint32_t>(span.Type);
    const TUnitStep step = model.Take(type, static_cast<int64_t>(span.Offset), read);
    const TSliceContext& c = model.Slice();
    if (type == 1 && step.Slice == TSliceParse::Parsed && c.Complete) {
      const size_t before = out.size();
      Split(c, rbsp.data(), size, slices++, out);
      if (out.size() != before) continue;
    }
    if (type == 7 && bytes.size() > header + 3) {
      // profile_idc, then the constraint flags: only constraint_set3_flag
      // (level 1b) keeps its meaning under the Extended profile.
      bytes[header + 1] = kExtendedProfile;
      bytes[header + 2] &= 0x10;
    }
    out.push_back({std::move(bytes), static_cast<int>(type), -1});
  }
  return out;
}

std::vector<uint8_t> JoinUnits(const std::vector<TPartitionedUnit>& Units) {
  std::vector<uint8_t> joined;
  for (const TPartitionedUnit& u : Units) joined.insert(joined.end(), u.Bytes.begin(), u.Bytes.end());
  return joined;
}

}  // namespace velarin::test

// Byte stream and NAL header checks (H.264 7.3.1, 7.4.1, 7.3.2.4 to 7.3.2.7,
// 7.3.2.11): forbidden_zero_bit, the three-byte patterns that may not occur
// inside a unit, reserved and unspecified types, nal_ref_idc per type, and
// the trailing bits of the units whose whole syntax the checker reads.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "checker/check_context.h"

namespace velarin {

// Finds the byte patterns 7.4.1 forbids inside a NAL unit: 00 00 00, 00 00 01,
// 00 00 02, and 00 00 03 followed by a byte above 03. Trailing zero bytes
// (trailing_zero_8bits, or a cabac_zero_word's end) are no fault. The unit's
// bytes come in pieces, so a unit of any length is scanned without holding it.
class TEmulationScan {
 public:
  void Feed(const uint8_t* Data, int64_t Size, int64_t Position);
  // File offset of the first pattern and its bytes, or -1.
  int64_t FirstFault() const { return FFirstFault; }
  uint32_t FirstPattern() const { return FFirstPattern; }
  int64_t Faults() const { return FFaults; }
  // File offset just after the last non-zero byte, or -1 when every byte was zero.
  int64_t EndOfData() const { return FLastNonZero < 0 ? -1 : FLastNonZero + 1; }

 private:
  void Fault(int64_t At, uint32_t Pattern);
  int64_t FZeros = 0;
  bool FAfterEscape = false;
  int64_t FLastNonZero = -1;
  int64_t FFirstFault = -1;
  uint32_t FFirstPattern = 0;
  int64_t FFaults = 0;
};

// Reports the patterns the scan found in the current unit.
void ReportEmulation(TCheckContext& Context, const TEmulationScan& Scan);
// forbidden_zero_bit, reserved and unspecified types, nal_ref_idc per type,
// and the fixed content of access unit delimiters, end of sequence, end of
// stream and filler data units.
void CheckNalHeader(TCheckContext& Context);
// After a parameter set's syntax was read by Reader (started right after the
// header byte): the syntax must end at the rbsp_stop_one_bit. Aligned: the
// parser went on through rbsp_trailing_bits to the byte's end.
void CheckTrailingBits(TCheckContext& Context, const TBitStream4& Reader, const char* Structure, bool Aligned);

}  // namespace velarin

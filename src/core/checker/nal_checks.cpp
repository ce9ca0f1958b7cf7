#include "checker/nal_checks.h"

#include <cinttypes>
#include <cstdio>

#include "bitstream/start_code.h"
#include "io/offset_text.h"

namespace velarin {
namespace {

std::string Hex(uint32_t Value, int Digits) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%0*X", Digits, Value);
  return text;
}

enum class TTypeUse : uint8_t { Specified, Reserved, Unspecified };

TTypeUse TypeUse(uint32_t Type) {
  if (Type == 0 || Type >= 24) return TTypeUse::Unspecified;
  if (Type == 17 || Type == 18 || Type == 22 || Type == 23) return TTypeUse::Reserved;
  return TTypeUse::Specified;
}

// nal_ref_idc by type (7.4.1): IDR slices and parameter sets need a non-zero
// value; delimiters, end units and filler data need 0 (SEI is the SEI group's).
enum class TRefRule : uint8_t { Any, NonZero, Zero };

TRefRule RefRule(uint32_t Type) {
  switch (Type) {
    case 5:
    case 7:
    case 8:
    case 13:
    case 15:
      return TRefRule::NonZero;
    case 9:
    case 10:
    case 11:
    case 12:
      return TRefRule::Zero;
    default:
      return TRefRule::Any;
  }
}

// The position of the rbsp_stop_one_bit in bits after the header byte, or -1.
int64_t StopBitPosition(const TCheckedUnit& Unit) {
  if (Unit.RbspSize < 2) return -1;
  const uint8_t last = Unit.Rbsp[Unit.RbspSize - 1];
  int trailing = 0;
  while (((last >> trailing) & 1) == 0) ++trailing;
  return int64_t{Unit.RbspSize - 2} * 8 + (7 - trailing);
}

}  // namespace

void TEmulationScan::Fault(int64_t At, uint32_t Pattern) {
  if (FFaults++ == 0) {
    FFirstFault = At;
    FFirstPattern = Pattern;
  }
}

void TEmulationScan::Feed(const uint8_t* Data, int64_t Size, int64_t Position) {
  int64_t i = 0;
  while (i < Size) {
    if (FZeros == 0 && !FAfterEscape) {
      // Up to the next pair of zeros (or a zero that ends the piece) no
      // pattern begins, and the byte before it is not zero: jump there.
      const int64_t next = FindZeroPair(Data, Size, i);
      if (next > i) FLastNonZero = Position + next - 1;
      if (next >= Size) return;
      i = next;
    }
    const uint8_t b = Data[i];
    const int64_t at = Position + i;
    ++i;
    if (FAfterEscape) {
      FAfterEscape = false;
      if (b > 3) Fault(at - 3, 0x000300u | b);
    }
    if (b == 0) {
      ++FZeros;
      continue;
    }
    if (FZeros >= 3)
      Fault(at - FZeros, 0x000000u);
    else if (FZeros == 2 && b < 3)
      Fault(at - 2, b);
    else if (FZeros == 2)
      FAfterEscape = b == 3;
    FZeros = 0;
    FLastNonZero = at;
  }
}

void ReportEmulation(TCheckContext& Context, const TEmulationScan& Scan) {
  if (Scan.Faults() == 0) return;
  const uint32_t pattern = Scan.FirstPattern();
  std::string text = "the byte sequence " +
                     (pattern > 0xFF ? "0x000003 followed by " + Hex(pattern & 0xFF, 2) : Hex(pattern, 6)) +
                     " occurs inside the NAL unit at " + FormatOffset(Scan.FirstFault());
  if (Scan.Faults() > 1) text += " (" + std::to_string(Scan.Faults()) + " times in this unit)";
  Context.Report(TCheckGroup::Nal, TCheckType::Error, "7.4.1", text);
}

void CheckNalHeader(TCheckContext& Context) {
  const TCheckedUnit& u = *Context.Unit;
  const std::string type = "nal_unit_type " + std::to_string(u.nal_unit_type);
  if (u.forbidden_zero_bit != 0)
    Context.Report(TCheckGroup::Nal, TCheckType::Error, "7.4.1", "forbidden_zero_bit is 1");
  const TTypeUse use = TypeUse(u.nal_unit_type);
  if (use == TTypeUse::Reserved)
    Context.Report(TCheckGroup::Nal, TCheckType::Warning, "7.4.1", type + " is reserved; decoders ignore the unit");
  if (use == TTypeUse::Unspecified)
    Context.Report(TCheckGroup::Nal, TCheckType::Warning, "7.4.1", type + " is unspecified; decoders ignore the unit");
  const TRefRule rule = RefRule(u.nal_unit_type);
  if (rule == TRefRule::NonZero && u.nal_ref_idc == 0)
    Context.Report(TCheckGroup::Nal, TCheckType::Error, "7.4.1", "nal_ref_idc is 0 in a unit of " + type);
  if (rule == TRefRule::Zero && u.nal_ref_idc != 0)
    Context.Report(TCheckGroup::Nal, TCheckType::Error, "7.4.1",
                   "nal_ref_idc is " + std::to_string(u.nal_ref_idc) + " in a unit of " + type + "; it shall be 0");
  if (!u.RbspComplete) return;
  // The units of fixed content: header, payload, rbsp_trailing_bits.
  bool fits = true;
  const char* clause = nullptr;
  if (u.nal_unit_type == 9) {
    clause = "7.3.2.4";
    fits = u.RbspSize == 2 && (u.Rbsp[1] & 0x1F) == 0x10;
  } else if (u.nal_unit_type == 10 || u.nal_unit_type == 11) {
    clause = u.nal_unit_type == 10 ? "7.3.2.5" : "7.3.2.6";
    fits = u.RbspSize == 1;
  } else if (u.nal_unit_type == 12) {
    clause = "7.3.2.7";
    int32_t i = 1;
    while (i < u.RbspSize && u.Rbsp[i] == 0xFF) ++i;
    fits = i == u.RbspSize - 1 && u.Rbsp[i] == 0x80;
  }
  // The end units' RBSP is empty; bytes there (some encoders write an
  // rbsp_trailing_bits byte) are ignored by decoders, so they only warn.
  const bool endUnit = u.nal_unit_type == 10 || u.nal_unit_type == 11;
  if (!fits)
    Context.Report(TCheckGroup::Nal, endUnit ? TCheckType::Warning : TCheckType::Error, clause,
                   "the unit of " + type + " holds " + std::to_string(u.RbspSize) + " bytes; its syntax " +
                       (endUnit ? "is an empty RBSP" : "and rbsp_trailing_bits do not match them"));
}

void CheckTrailingBits(TCheckContext& Context, const TBitStream4& Reader, const char* Structure, bool Aligned) {
  const TCheckedUnit& u = *Context.Unit;
  if (!u.RbspComplete) return;
  const int64_t read = int64_t{Reader.ByteIndex()} * 8 + Reader.BitsTaken();
  const int64_t stop = StopBitPosition(u);
  // A parser that reads rbsp_trailing_bits itself stands at the end of the
  // stop bit's byte, or on the stop bit when it opens its byte.
  const int64_t expected = !Aligned || stop % 8 == 0 ? stop : (stop / 8 + 1) * 8;
  if (read == expected && !Reader.EndOfStream() && stop >= 0) return;
  const std::string where = std::string(Structure) + " ends at bit " + std::to_string(read);
  if (stop < 0 || read > expected || Reader.EndOfStream())
    Context.Report(TCheckGroup::Nal, TCheckType::Error, "7.4.1.1",
                   std::string(Structure) + " needs more bits than the unit holds (rbsp_stop_one_bit " +
                       (stop < 0 ? std::string("missing") : "at bit " + std::to_string(stop)) + ")");
  else
    Context.Report(TCheckGroup::Nal, TCheckType::Error, "7.3.2.11",
                   where + " but rbsp_stop_one_bit is at bit " + std::to_string(stop) +
                       ": data before rbsp_trailing_bits is left over");
}

}  // namespace velarin

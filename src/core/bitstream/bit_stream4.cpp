/*
 * Holds the out-of-line reads of the bit reader: reads that log an element, reads wider than one
 * word, aligned reads, Exp-Golomb codes and the unchecked twins. Each checked read tests the bit
 * budget FRemainBits first; when the budget cannot cover it, the read calls HitEnd and answers 0
 * without moving. A logged read wraps itself in a TLoggedElement, whose Begin and End bracket the
 * bits it consumes, and only the outermost element on the FLogDepth counter adds an entry. SetData
 * must come first for each buffer: it resets the position, the budget, both end flags and the log.
 */
#include "bitstream/bit_stream4.h"

#include <cstring>
#include <string>

#include "log.h"

namespace velarin {

// Only the element that raises the depth from zero is outermost; FStart keeps the bit position so
// End can measure the element.
void TBitStream4::TLoggedElement::Begin() {
  FOuter = FReader.FLogDepth++ == 0;
  FStart = FReader.BitPosition();
}

// The depth always drops so nesting balances; entries start at FLogOrigin plus FStart, so a reader
// sharing a parent's log reports the parent's bit positions.
void TBitStream4::TLoggedElement::End() {
  --FReader.FLogDepth;
  if (FOuter && FCode != TElementCode::None)
    FReader.FLog->push_back({FReader.FLogOrigin + FStart, static_cast<int32_t>(FReader.BitPosition() - FStart), FCode});
}

// Null or empty data answers E_FAIL and keeps the old state; otherwise the budget is 8 bits a byte
// (Size 3 gives 24), and logging is off until LogReads.
int32_t TBitStream4::SetData(const uint8_t* Data, int32_t Size) {
  try {
    if (Data == nullptr || Size <= 0) return E_FAIL;
    FData = FNextByte = Data;
    FLog = nullptr;
    FLogDepth = 0;
    FDataSize = Size;
    FByteIndex = FBitsTaken = 0;
    FEndOfStream = false;
    FReadPastEnd = false;
    FRemainBits = 8 * static_cast<int64_t>(Size);
    return S_OK;
  } catch (...) {
    Log("tsv: Error in TBitStream4.SetData call...");
    return E_FAIL;
  }
}

void TBitStream4::MoveBytes(int32_t Bytes) {
  FByteIndex += Bytes;
  if (FData != nullptr) FNextByte = FData + FByteIndex;
}

uint32_t TBitStream4::ReadBitsLogged(int BitCount) {
  const TLoggedElement logged(*this, TElementCode::Fixed);
  return ReadBitsUnlogged(BitCount);
}

void TBitStream4::DumpNegative() { Log("tsv: Error in TBitStream4.DumpBits - negative value..."); }

uint32_t TBitStream4::Read32BitsDW() {
  const TLoggedElement logged(*this, TElementCode::Fixed);
  if (FRemainBits < 0) {
    HitEnd();
    return 0;
  }
  // Both halves pass through ReadBitsDW, so each is logged only as part of this outer element.
  const uint32_t high = Read16BitsDW();
  return (high << 16) | Read16BitsDW();
}

uint32_t TBitStream4::ReadUpTo32BitsDW(int BitCount) {
  const TLoggedElement logged(*this, TElementCode::Fixed);
  if (BitCount < 0 || BitCount > 32) return 0;
  if (FRemainBits < 0) {
    HitEnd();
    return 0;
  }
  // Up to 24 bits take one word read; wider counts split, e.g. 30 bits read 16 then 14 and shift
  // the high part left by 14.
  if (BitCount < 25) return ReadBitsDW(BitCount);
  const uint32_t high = Read16BitsDW();
  const uint32_t low = ReadBitsDW(BitCount - 16);
  return (high << (BitCount - 16)) | low;
}

uint32_t TBitStream4::NextUpTo32BitsDW(int BitCount) {
  // The read ahead below is no element.
  const TLoggedElement logged(*this, TElementCode::None);
  if (BitCount < 0 || BitCount > 32) return 0;
  if (FRemainBits < 0) {
    HitEnd();
    return 0;
  }
  if (BitCount < 25) return NextBitsDW(BitCount);
  if (Refuse(BitCount)) return 0;
  // A peek wider than one word: read ahead and restore the position.
  const TBitStream4 saved = *this;
  const uint32_t value = ReadUpTo32BitsDW(BitCount);
  *this = saved;
  return value;
}

int64_t TBitStream4::Read40BitsIntInt64() {
  const TLoggedElement logged(*this, TElementCode::Fixed);
  // Refused when fewer than 8 bits remain; otherwise two 20-bit halves are joined.
  if (FRemainBits < 8) {
    HitEnd();
    return 0;
  }
  const int64_t high = ReadBitsDW(20);
  return (high << 20) | ReadBitsDW(20);
}

bool TBitStream4::CheckAligned(const char* Operation, int BytesCount) {
  const std::string name = std::string("tsv: Error in TBitStream4.") + Operation;
  bool refused = false;
  // E.g. 2 bytes need only more than -16 bits, so refusal comes only once the position is well
  // into the guard area.
  if (FRemainBits < 8 * static_cast<int64_t>(BytesCount) - 32) {
    Log(name + " - no enough bits call...");
    refused = true;
  }
  // A misaligned position is logged but not refused: the read proceeds from the start of the
  // current byte.
  if (FBitsTaken != 0) Log(name + " - not aligned.");
  if (refused) HitEnd();
  return refused;
}

uint32_t TBitStream4::ReadAlignedBytesDW(int BytesCount) {
  const TLoggedElement logged(*this, TElementCode::Fixed);
  if (BytesCount < 1 || BytesCount > 4) return 0;
  if (CheckAligned("ReadAlignedBytesDW", BytesCount)) return 0;
  // The top BytesCount bytes of the word, e.g. 3 bytes shift right by 8.
  const uint32_t value = PeekWord() >> (32 - 8 * BytesCount);
  MoveBytes(BytesCount);
  Take(8 * BytesCount);
  return value;
}

uint32_t TBitStream4::NextAlignedBytes(int BytesCount) {
  if (BytesCount < 1 || BytesCount > 4) return 0;
  if (CheckAligned("NextAlignedBytes", BytesCount)) return 0;
  return PeekWord() >> (32 - 8 * BytesCount);
}

uint32_t TBitStream4::ReadAligned8BitDW() {
  const TLoggedElement logged(*this, TElementCode::Fixed);
  if (CheckAligned("ReadAligned8BitDW", 1)) return 0;
  const uint32_t value = PeekWord() >> 24;
  MoveBytes(1);
  Take(8);
  return value;
}

uint32_t TBitStream4::NextAligned8BitDW() {
  if (CheckAligned("NextAligned8BitDW", 1)) return 0;
  return PeekWord() >> 24;
}

uint32_t TBitStream4::ReadAligned32BitDW() {
  const TLoggedElement logged(*this, TElementCode::Fixed);
  if (FRemainBits < 0) {
    HitEnd();
    return 0;
  }
  const uint32_t value = PeekWord();
  MoveBytes(4);
  Take(32);
  return value;
}

uint32_t TBitStream4::NextAligned32BitDW() {
  if (FRemainBits < 0) {
    HitEnd();
    return 0;
  }
  return PeekWord();
}

void TBitStream4::DumpAligned32Bits() {
  if (FRemainBits < 0) {
    HitEnd();
    return;
  }
  MoveBytes(4);
  Take(32);
}

void TBitStream4::DumpAlignedBytes(int Bytes) {
  if (Bytes < 0 || Refuse(8 * static_cast<int64_t>(Bytes))) return;
  MoveBytes(Bytes);
  Take(8 * static_cast<int64_t>(Bytes));
}

void TBitStream4::SeekBackAlignedBytes(int Bytes) {
  if (Bytes <= 0) return;
  // Clears FEndOfStream but not FReadPastEnd, and hands the bytes back to the budget.
  FEndOfStream = false;
  MoveBytes(-Bytes);
  FRemainBits += 8 * static_cast<int64_t>(Bytes);
}

uint32_t TBitStream4::Read_ue() {
  const TLoggedElement logged(*this, TElementCode::Ue);
  // Most codes are short and lie well inside the data: one look at the next
  // word finds the prefix and the suffix together.
  if (FRemainBits >= 32) {
    // Shifting out the taken bits puts the code on top; n leading zeros mean a 2n+1-bit code, e.g.
    // 00101 gives length 5 and value 5 - 1 = 4.
    const uint32_t bits = PeekWord() << FBitsTaken;
    if (bits != 0) {
      const int length = 2 * __builtin_clz(bits) + 1;
      // The whole code must lie in this word's bits; otherwise the bit-by-bit path below reads it.
      if (length <= 32 - FBitsTaken) {
        Advance(length);
        return (bits >> (32 - length)) - 1;
      }
    }
  }
  if (FRemainBits < 0) {
    HitEnd();
    return 0;
  }
  int zeros = 0;
  // The end of the data before the terminating 1 bit answers 0.
  while (Read1BitDW() == 0) {
    if (FRemainBits < 0 || FEndOfStream) {
      HitEnd();
      return 0;
    }
    ++zeros;
  }
  if (zeros >= 32) {
    // No 32-bit codeNum has this many leading zeros: skip the suffix and answer
    // the one value no valid code decodes to.
    DumpBits(zeros);
    return 0xFFFFFFFFu;
  }
  if (zeros == 0) return 0;
  const uint32_t suffix = ReadUpTo32BitsDW(zeros);
  // 2^zeros - 1 plus the suffix, e.g. 3 zeros and suffix 5 give 12.
  return static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + suffix);
}

int32_t TBitStream4::Read_se() {
  const TLoggedElement logged(*this, TElementCode::Se);
  const uint64_t k = Read_ue();
  // Odd k maps to positive and even k to negative: 1 gives 1, 2 gives -1, 3 gives 2.
  const uint64_t m = (k + 1) / 2;
  const uint32_t magnitude = static_cast<uint32_t>(m);
  return static_cast<int32_t>((k & 1) ? magnitude : 0u - magnitude);
}

void TBitStream4::ReadBitsAlignToByte() {
  if (FBitsTaken == 0) return;
  // Charges the budget for the bits left in the current byte, then steps past it.
  Take(8 - FBitsTaken);
  MoveBytes(1);
  FBitsTaken = 0;
}

bool TBitStream4::more_rbsp_data() const {
  // With a byte or less left, the low bits of the current byte are compared with a lone stop bit,
  // e.g. 3 bits 100 mean only trailing bits remain.
  if (FRemainBits > 8) return true;
  if (FRemainBits <= 0) return false;
  const int left = static_cast<int>(FRemainBits);
  const uint32_t tail = FNextByte[0] & BitMask(left);
  return tail != (1u << (left - 1));
}

void TBitStream4::OutputDebugStringNumBits(int BitsNum) {
  const TLoggedElement logged(*this, TElementCode::None);
  if (BitsNum < 0 || BitsNum > 32 || FRemainBits < BitsNum - 32) {
    Log("tsv: Error in TBitStream4.OutputDebugStringNumBits - not enough bits");
    return;
  }
  // Peeks through a saved copy, then logs the value's bits most significant first.
  const TBitStream4 saved = *this;
  const uint32_t value = ReadUpTo32BitsDW(BitsNum);
  *this = saved;
  std::string bits;
  for (int i = BitsNum - 1; i >= 0; --i) bits += ((value >> i) & 1) ? '1' : '0';
  Log(bits);
}

void TBitStream4::DumpBitsNoCheck(int64_t BitCount) {
  // The broken rule is only logged; the move happens all the same.
  if (FRemainBits < BitCount - 32) Log("tsv: Error in TBitStream4.DumpBitsNoCheck - no enough bits call...");
  Advance(BitCount);
}

uint32_t TBitStream4::ReadBitsDWNoCheck(int BitCount) {
  if (FRemainBits < BitCount - 32) Log("tsv: Error in TBitStream4.ReadBitsDWNoCheck - no enough bits call...");
  // Counts outside 0..25 answer 0, even after the log line.
  if (BitCount < 0 || BitCount > 25) return 0;
  const uint32_t value = Peek(BitCount);
  Advance(BitCount);
  return value;
}

uint32_t TBitStream4::NextBitsDWNoCheck(int BitCount) {
  if (FRemainBits < BitCount - 32) Log("tsv: Error in TBitStream4.NextBitsDWNoCheck - no enough bits call...");
  if (BitCount < 0 || BitCount > 25) return 0;
  return Peek(BitCount);
}

}  // namespace velarin

// TBitStream4 reads an RBSP most significant bit first, the way the H.264
// syntax is written. It never owns its buffer. Reads may run up to 32 bits past
// the end of the data; the bytes there are the caller's guard area (at least
// four addressable bytes after the data), and nothing beyond the guard area is
// ever touched.
#pragma once

#include <cstdint>
#include <cstring>

#include "bitstream/read_log.h"

namespace velarin {

constexpr int32_t S_OK = 0;
constexpr int32_t E_FAIL = static_cast<int32_t>(0x80004005u);

// Bytes that every buffer handed to SetData must have after its data.
constexpr int kBitStreamGuardBytes = 4;

class TBitStream4 {
 public:
  int32_t SetData(const uint8_t* Data, int32_t Size);

  // Every outermost read from now on, until the next SetData, adds its bits
  // to Log (null: none); a reader of a copy of part of the data shares its
  // parent's log, its bits counted from where the parent stands.
  void LogReads(TReadLog* Log) {
    FLog = Log;
    FLogOrigin = 0;
  }
  void ShareLog(const TBitStream4& Parent) {
    FLog = Parent.FLog;
    FLogOrigin = Parent.FLogOrigin + Parent.BitPosition();
  }
  int64_t BitPosition() const { return 8 * int64_t{FByteIndex} + FBitsTaken; }

  // Makes the reads of its lifetime one logged element of Code (the bytes of
  // an SEI payloadType, say); with TElementCode::None they are not logged,
  // for reads the tree shows no value of.
  class TLoggedElement {
   public:
    // Inline with the test of the log, so that a reader without one (the
    // slice data's, the checker's) pays one branch per element.
    TLoggedElement(TBitStream4& Reader, TElementCode Code) : FReader(Reader), FCode(Code) {
      if (Reader.FLog != nullptr) Begin();
    }
    ~TLoggedElement() {
      if (FReader.FLog != nullptr) End();
    }
    TLoggedElement(const TLoggedElement&) = delete;
    TLoggedElement& operator=(const TLoggedElement&) = delete;

   private:
    void Begin();
    void End();

    TBitStream4& FReader;
    TElementCode FCode;
    int64_t FStart = 0;
    bool FOuter = false;
  };

  bool EndOfStream() const { return FEndOfStream; }
  // Since SetData, some read took bits beyond the data or was refused for
  // want of them; a later seek back does not undo it.
  bool ReadPastEnd() const { return FReadPastEnd; }
  int32_t BitsTaken() const { return FBitsTaken; }
  int32_t DataSize() const { return FDataSize; }
  int32_t ByteIndex() const { return FByteIndex; }
  int64_t RemainBits() const { return FRemainBits; }
  const uint8_t* NextByte() const { return GetNextByte(); }
  const uint8_t* GetNextByte() const { return FNextByte; }
  int32_t DataSizeLeft() const { return GetDataSizeLeft(); }
  int32_t GetDataSizeLeft() const { return FDataSize - FByteIndex; }

  uint32_t Read1BitDW() { return ReadBitsDW(1); }
  uint32_t Read2BitsDW() { return ReadBitsDW(2); }
  uint32_t Read3BitsDW() { return ReadBitsDW(3); }
  uint32_t Read4BitsDW() { return ReadBitsDW(4); }
  uint32_t Read5BitsDW() { return ReadBitsDW(5); }
  uint32_t Read6BitsDW() { return ReadBitsDW(6); }
  uint32_t Read7BitsDW() { return ReadBitsDW(7); }
  uint32_t Read8BitsDW() { return ReadBitsDW(8); }
  uint32_t Read10BitsDW() { return ReadBitsDW(10); }
  uint32_t Read16BitsDW() { return ReadBitsDW(16); }
  // 0..25 bits: one word load serves any bit offset.
  uint32_t ReadBitsDW(int BitCount);

  uint32_t Next1BitDW() { return NextBitsDW(1); }
  uint32_t Next4BitsDW() { return NextBitsDW(4); }
  uint32_t Next11BitsDW() { return NextBitsDW(11); }
  uint32_t Next16BitsDW() { return NextBitsDW(16); }
  uint32_t Next23BitsDW() { return NextBitsDW(23); }
  uint32_t NextBitsDW(int BitCount);

  void DumpBits(int64_t BitCount);

  uint32_t Read32BitsDW();
  uint32_t ReadUpTo32BitsDW(int BitCount);
  uint32_t NextUpTo32BitsDW(int BitCount);
  int64_t Read40BitsIntInt64();

  uint32_t ReadAligned8BitDW();
  uint32_t ReadAligned16BitDW() { return ReadAlignedBytesDW(2); }
  uint32_t ReadAligned24BitDW() { return ReadAlignedBytesDW(3); }
  uint32_t ReadAligned32BitDW();
  uint32_t NextAligned8BitDW();
  uint32_t NextAligned16BitDW() { return NextAlignedBytes(2); }
  uint32_t NextAligned24BitDW() { return NextAlignedBytes(3); }
  uint32_t NextAligned32BitDW();
  uint32_t ReadAlignedBytesDW(int BytesCount);
  uint32_t NextAlignedBytes(int BytesCount);

  void DumpAligned8Bits() { DumpAlignedBytes(1); }
  void DumpAligned16Bits() { DumpAlignedBytes(2); }
  void DumpAligned24Bits() { DumpAlignedBytes(3); }
  void DumpAligned32Bits();
  void DumpAlignedBytes(int Bytes);
  void SeekBackAlignedBytes(int Bytes);

  uint32_t Read_ue();
  int32_t Read_se();

  void ReadBitsAlignToByte();
  bool more_rbsp_data() const;

  void OutputDebugStringNumBits(int BitsNum);

  // Unchecked twins: the caller knows the data (with its guard area) is long
  // enough; the first three still report a broken bounds rule.
  void DumpBitsNoCheck(int64_t BitCount);
  uint32_t ReadBitsDWNoCheck(int BitCount);
  uint32_t NextBitsDWNoCheck(int BitCount);
  void DumpAligned8BitsNoCheck() { Advance(8); }
  void DumpAligned16BitsNoCheck() { Advance(16); }
  void DumpAligned24BitsNoCheck() { Advance(24); }
  void DumpAligned32BitsNoCheck() { Advance(32); }

 private:
  // Bounds rule: an operation on N bits is refused when fewer than N - 32 bits remain.
  bool Refuse(int64_t BitCount);
  void HitEnd();
  void DumpNegative();
  uint32_t ReadBitsUnlogged(int BitCount);
  uint32_t ReadBitsLogged(int BitCount);
  // Consumes bits of the budget, noting when it runs below zero.
  void Take(int64_t BitCount);
  uint32_t PeekWord() const;
  uint32_t Peek(int BitCount) const;
  void Advance(int64_t BitCount);
  // Moves by whole bytes; a reader without data keeps its null position.
  void MoveBytes(int32_t Bytes);
  bool CheckAligned(const char* Operation, int BytesCount);

  TReadLog* FLog = nullptr;
  int64_t FLogOrigin = 0;
  int32_t FLogDepth = 0;  // reads inside a logged read are not logged again
  int32_t FDataSize = 0;
  int32_t FByteIndex = 0;
  int32_t FBitsTaken = 0;
  const uint8_t* FNextByte = nullptr;
  bool FEndOfStream = false;
  bool FReadPastEnd = false;
  int64_t FRemainBits = 0;
  const uint8_t* FData = nullptr;
};

// The reads every syntax structure and the slice data's CAVLC codes make
// millions of times a second, inline so that they fold into their callers.

inline uint32_t BitMask(int Bits) { return Bits >= 32 ? 0xFFFFFFFFu : (1u << Bits) - 1u; }

inline void TBitStream4::HitEnd() {
  FEndOfStream = true;
  FReadPastEnd = true;
}

inline void TBitStream4::Take(int64_t BitCount) {
  FRemainBits -= BitCount;
  if (FRemainBits < 0) FReadPastEnd = true;
}

inline bool TBitStream4::Refuse(int64_t BitCount) {
  if (FRemainBits < BitCount - 32) {
    HitEnd();
    return true;
  }
  return false;
}

// The big-endian word at FNextByte. Inside the data it is one load; near the end
// only the bytes of the data and of its four guard bytes are read, anything
// farther reads as zero, so no read ever leaves the caller's memory.
inline uint32_t TBitStream4::PeekWord() const {
  if (FData == nullptr) return 0;
  const int64_t limit = static_cast<int64_t>(FDataSize) + kBitStreamGuardBytes;
  if (FByteIndex >= 0 && FByteIndex + 4 <= limit) {
    uint32_t word;
    std::memcpy(&word, FNextByte, sizeof word);
    return __builtin_bswap32(word);
  }
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) {
    const int64_t index = static_cast<int64_t>(FByteIndex) + i;
    word = (word << 8) | (index >= 0 && index < limit ? FNextByte[i] : 0u);
  }
  return word;
}

inline uint32_t TBitStream4::Peek(int BitCount) const {
  if (BitCount <= 0) return 0;
  return (PeekWord() >> (32 - FBitsTaken - BitCount)) & BitMask(BitCount);
}

inline void TBitStream4::Advance(int64_t BitCount) {
  const int64_t bits = FBitsTaken + BitCount;
  FByteIndex += static_cast<int32_t>(bits >> 3);
  if (FData != nullptr) FNextByte = FData + FByteIndex;
  FBitsTaken = static_cast<int32_t>(bits & 7);
  Take(BitCount);
}

inline uint32_t TBitStream4::ReadBitsUnlogged(int BitCount) {
  if (BitCount < 0 || BitCount > 25 || Refuse(BitCount)) return 0;
  const uint32_t value = Peek(BitCount);
  Advance(BitCount);
  return value;
}

// A reader that logs (the tree's parse of one unit) takes the call out of line.
inline uint32_t TBitStream4::ReadBitsDW(int BitCount) {
  if (FLog != nullptr) [[unlikely]]
    return ReadBitsLogged(BitCount);
  return ReadBitsUnlogged(BitCount);
}

inline uint32_t TBitStream4::NextBitsDW(int BitCount) {
  if (BitCount < 0 || BitCount > 25 || Refuse(BitCount)) return 0;
  return Peek(BitCount);
}

inline void TBitStream4::DumpBits(int64_t BitCount) {
  if (BitCount < 0) return DumpNegative();
  if (Refuse(BitCount)) return;
  Advance(BitCount);
}

}  // namespace velarin

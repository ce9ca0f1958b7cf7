// Shared by the indexer tests: temporary stream files, a plain single-buffer
// split of a whole stream by the byte-by-byte start-code rule (written out
// independently of the scanners it checks), and waiting for an indexer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "index/h264_map.h"
#include "index/h264_mapper_thread.h"
#include "nal_split.h"

namespace velarin {

// Found by argument-dependent lookup, so gtest prints records readably.
inline std::ostream& operator<<(std::ostream& os, const TH264Map& m) {
  return os << "{off " << m.Offset << " idx " << m.NALByteIdx << " type " << m.NALUnitType << " size " << m.NALUnitSize
            << " mb " << m.FirstMBInSlice << " st " << m.SliceType << "}";
}

}  // namespace velarin

namespace velarin::test {

inline bool SameUnit(const TH264Map& a, const TH264Map& b) {
  return a.Offset == b.Offset && a.NALByteIdx == b.NALByteIdx && a.NALUnitType == b.NALUnitType &&
         a.NALUnitSize == b.NALUnitSize && a.FirstMBInSlice == b.FirstMBInSlice && a.SliceType == b.SliceType;
}

// A file in the temporary folder, removed with the object.
class TTempFile {
 public:
  explicit TTempFile(const std::vector<uint8_t>& bytes) {
    static int serial = 0;
    FPath = (std::filesystem::temp_directory_path() /
             ("velarin_index_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".264"))
                .string();
    std::ofstream out(FPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TTempFile() { std::remove(FPath.c_str()); }
  const std::string& path() const { return FPath; }

 private:
  std::string FPath;
};

inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// ue(v) by the plain definition, over bytes that read as zero beyond `size`; a
// code whose leading one bit is not within the data reads as 0, as the bit
// reader answers when it runs out of data.
inline int32_t PlainUe(const std::vector<uint8_t>& d, size_t size, int64_t& bit) {
  auto at = [&](int64_t b) -> int {
    return b < static_cast<int64_t>(size) * 8 ? (d[static_cast<size_t>(b / 8)] >> (7 - b % 8)) & 1 : 0;
  };
  int zeros = 0;
  while (bit < static_cast<int64_t>(size) * 8 && at(bit) == 0) ++zeros, ++bit;
  if (bit >= static_cast<int64_t>(size) * 8) {
    bit = static_cast<int64_t>(size) * 8 + 1;
    return 0;
  }
  ++bit;
  if (zeros >= 32) {
    // No 32-bit value has such a code: it reads as 0xFFFFFFFF, and its suffix
    // is skipped only when the data (with 32 bits of slack) holds it.
    if (static_cast<int64_t>(size) * 8 - bit >= zeros - 32) bit += zeros;
    return -1;
  }
  uint64_t suffix = 0;
  for (int i = 0; i < zeros; ++i) suffix = (suffix << 1) | static_cast<uint64_t>(at(bit++));
  return static_cast<int32_t>(static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + suffix));
}

// The units of a whole stream held in memory, by the reference split (see
// nal_split.h). Slices get the first two codes of the unescaped first 20
// bytes after the header.
inline std::vector<TH264Map> PlainSplit(const std::vector<uint8_t>& d) {
  std::vector<TH264Map> units;
  for (const test::TNALSpan& unit : test::SplitNALUnits(d)) {
    const size_t p = unit.Offset;
    TH264Map m;
    ZeroMemoryH264Map(m);
    m.Offset = static_cast<int64_t>(p);
    m.NALByteIdx = unit.CodeLength;
    m.NALUnitType = unit.Type;
    m.NALUnitSize = static_cast<int64_t>(unit.Size());
    if (IsSliceNALUnitType(m.NALUnitType)) {
      std::vector<uint8_t> rbsp;
      const size_t from = unit.Header() + 1, to = std::min(unit.End, from + 20);
      for (size_t i = from; i < to; ++i) {
        // 00 00 03: the 03 goes; the zeros before it are copied as they are.
        if (i >= from + 2 && d[i] == 3 && d[i - 1] == 0 && d[i - 2] == 0) continue;
        rbsp.push_back(d[i]);
      }
      if (!rbsp.empty()) {
        int64_t bit = 0;
        m.FirstMBInSlice = PlainUe(rbsp, rbsp.size(), bit);
        m.SliceType = PlainUe(rbsp, rbsp.size(), bit);
      }
    }
    units.push_back(m);
  }
  return units;
}

// A stream whose units cross the edges of a 64-byte window in every way: codes
// of both lengths, zero runs, units shorter than a code's look-ahead, units and
// code-free stretches several windows long. Moving the whole stream by one byte
// at a time puts every start code at every position around a window edge.
inline std::vector<uint8_t> EdgeStream() {
  std::vector<uint8_t> s;
  auto add = [&](std::initializer_list<uint8_t> b) { s.insert(s.end(), b); };
  auto fill = [&](size_t n, uint8_t v) { s.insert(s.end(), n, v); };
  add({0, 0, 0, 1, 0x09, 0xF0});
  add({0, 0, 1, 0x67}), fill(40, 0x5A);
  add({0, 0, 1, 0x68, 0xCE});
  add({0, 0, 0, 1, 0x65, 0x88}), fill(150, 0x77);  // longer than two windows
  add({0, 0, 0, 0, 0, 1, 0x41, 0x9A});
  add({0, 0, 1, 0x41}), fill(61, 0x11);
  add({0, 0, 1, 0x06}), fill(70, 0);  // a zero run across a window edge
  add({0, 0, 1, 0x01, 0xE0});
  add({0, 0, 1, 0x0C, 0, 0, 1, 0x0C});  // units of one payload byte or none
  add({0, 0, 0, 1, 0x41, 0, 0, 3, 1, 0x80});
  fill(300, 0x33);  // a long stretch that ends the last unit
  add({0, 0, 1, 0x0B});
  return s;
}

// Waits until the indexer is done; the deadline only keeps a broken indexer
// from hanging the run and is far beyond any plausible indexing time.
inline ::testing::AssertionResult WaitFinished(const TH264MapperThread& mapper) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (!mapper.Finished()) {
    if (std::chrono::steady_clock::now() > deadline)
      return ::testing::AssertionFailure() << "the indexer never finished";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ::testing::AssertionSuccess();
}

inline std::vector<TH264Map> MapOf(const TH264MapperThread& mapper) {
  std::vector<TH264Map> out(static_cast<size_t>(mapper.MapCount()));
  for (size_t i = 0; i < out.size(); ++i) mapper.MapRecord(static_cast<int64_t>(i), out[i]);
  return out;
}

// Reports the first difference instead of two long lists.
inline void ExpectSameUnits(const std::vector<TH264Map>& got, const std::vector<TH264Map>& want,
                            const std::string& what) {
  const size_t common = std::min(got.size(), want.size());
  for (size_t i = 0; i < common; ++i) {
    if (!SameUnit(got[i], want[i])) {
      ADD_FAILURE() << what << ": unit " << i << " is " << got[i] << ", expected " << want[i];
      return;
    }
  }
  EXPECT_EQ(got.size(), want.size()) << what;
}

}  // namespace velarin::test

// What the parameter-set tests share: a reader over a guarded copy of an RBSP,
// a capture of the log lines, and the tree texts below one parent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bit_writer.h"
#include "bitstream/bit_stream4.h"
#include "log.h"
#include "log_capture.h"
#include "syntax/syntax_tree.h"

namespace velarin::test {

// Keeps the bytes and their guard area alive while the reader uses them.
struct TRbspReader {
  explicit TRbspReader(const std::vector<uint8_t>& rbsp)
      : size(static_cast<int32_t>(rbsp.size())), buffer(WithGuard(rbsp)) {
    reader.SetData(buffer.data(), size);
  }
  int32_t size;
  std::vector<uint8_t> buffer;
  TBitStream4 reader;
};

inline int CountTexts(const TSyntaxTree& tree, const std::string& text) {
  int count = 0;
  for (const std::string& t : tree.DepthFirstTexts()) count += t == text;
  return count;
}

}  // namespace velarin::test

// Shared by the slice header tests: a reader over written bits with its guard
// area, a capture of the log lines, and the child names of a tree node.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bit_writer.h"
#include "bitstream/bit_stream4.h"
#include "log.h"
#include "log_capture.h"
#include "syntax/syntax_tree.h"

namespace velarin::test {

// Holds the written bytes with their guard area alive for the reader.
struct TSliceReader {
  explicit TSliceReader(const TBitWriter& w)
      : size(static_cast<int32_t>(w.data().size())), buffer(WithGuard(w.data())) {
    EXPECT_EQ(reader.SetData(buffer.data(), size), S_OK);
  }
  int32_t size;
  std::vector<uint8_t> buffer;
  TBitStream4 reader;
};

// The element name of each child of Node: its text up to the first blank.
inline std::vector<std::string> ChildNames(const TSyntaxTree& Tree, TNodeId Node) {
  std::vector<std::string> names;
  for (TNodeId child : Tree.Children(Node)) {
    const std::string& text = Tree.Text(child);
    names.push_back(text.substr(0, text.find(' ')));
  }
  return names;
}

}  // namespace velarin::test

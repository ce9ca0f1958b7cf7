// The slice_data( ) node of the selected slice: deferred until opened, then
// one node per macroblock, each opening into its elements.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "fixtures.h"
#include "index/h264_mapper_thread.h"
#include "nal_split.h"

namespace velarin {
namespace {

TNodeId FindNode(const TSyntaxTree& Tree, const std::string& Text) {
  for (TNodeId n = 0; n < Tree.Count(); ++n)
    if (Tree.Text(n) == Text) return n;
  return kNoNode;
}

struct TOpenedStream {
  explicit TOpenedStream(const std::string& Path) {
    loaded = document.LoadFile(Path, true);
    while (loaded && !document.Mapper()->Finished() && document.Mapper()->Running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    decoder = std::make_unique<TPackDecoder>(document);
  }
  // The tree of the unit at Offset into Tree, and its slice_data( ) node;
  // kNoNode when there is none.
  TNodeId SliceData(int64_t Offset, TSyntaxTree& Tree) {
    TPackSelection selection;
    if (!decoder->UpdatePack(Offset, Tree, selection)) return kNoNode;
    return FindNode(Tree, "slice_data( )");
  }
  bool loaded = false;
  TVelarinDocument document;
  std::unique_ptr<TPackDecoder> decoder;
};

// Bits of the elements under Node that macroblock_layer( ) reads (the slice
// data's own mb_skip_run and end_of_slice_flag come before and after it).
int64_t ElementBits(const TSyntaxTree& Tree, TNodeId Node) {
  int64_t sum = 0;
  for (const TNodeId child : Tree.Children(Node)) {
    const std::string name(Tree.Name(child));
    if (Tree.HasValue(child) && name.rfind("mb_skip_run", 0) != 0 && name.rfind("end_of_slice_flag", 0) != 0)
      sum += std::stoll(std::string(Tree.Bits(child)));
    sum += ElementBits(Tree, child);
  }
  return sum;
}

int64_t NodeBits(const std::string& Text) {
  const size_t comma = Text.rfind(", ");
  return std::stoll(Text.substr(comma + 2));
}

// The unit offsets of the stream's slices.
std::vector<int64_t> Slices(const std::string& Path) {
  std::vector<int64_t> offsets;
  for (const test::TNALSpan& u : test::SplitNALUnits(test::ReadWholeFile(Path)))
    if (u.Type == 1 || u.Type == 5) offsets.push_back(static_cast<int64_t>(u.Offset));
  return offsets;
}

TEST(SliceDataTree, MacroblocksOpenIntoElementsWhoseWidthsMakeTheirLength) {
  struct TCase {
    const char* Name;
    const char* Options;
  };
  const TCase cases[] = {{"tree-cavlc.264", "--no-cabac --bframes 1 --keyint 4"},
                         {"tree-cabac.264", "--bframes 1 --keyint 4 --8x8dct"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = test::X264Stream(c.Name, c.Options, 4, "176x144");
    if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
    TOpenedStream opened(path);
    ASSERT_TRUE(opened.loaded);
    const std::vector<int64_t> slices = Slices(path);
    ASSERT_GE(slices.size(), 2u);
    for (const int64_t offset : {slices[0], slices[1]}) {
      TSyntaxTree tree;
      const TNodeId data = opened.SliceData(offset, tree);
      ASSERT_NE(data, kNoNode);
      EXPECT_TRUE(tree.IsDeferred(data));
      EXPECT_TRUE(tree.Children(data).empty());
      int32_t told = -1;
      int32_t countWhenTold = -1;
      ASSERT_TRUE(opened.decoder->FillDeferred(tree, data, [&](int32_t Count) {
        told = Count;
        countWhenTold = tree.Count();
      }));
      EXPECT_FALSE(tree.IsDeferred(data));
      // The count comes before the nodes, so that a view can insert its rows around them.
      EXPECT_EQ(told, 99);
      EXPECT_LT(countWhenTold, tree.Count());
      ASSERT_EQ(tree.Children(data).size(), 99u);
      for (const int row : {0, 37, 98}) {
        const TNodeId mb = tree.Children(data)[row];
        const std::string text = tree.Text(mb);
        EXPECT_EQ(text.rfind("macroblock_layer( ) #" + std::to_string(row) + " (" + std::to_string(row % 11) + ", " +
                                 std::to_string(row / 11) + ") ",
                             0),
                  0u)
            << text;
        ASSERT_TRUE(tree.IsDeferred(mb));
        ASSERT_TRUE(opened.decoder->FillDeferred(tree, mb, [](int32_t) {}));
        if (text.find("_Skip") != std::string::npos) continue;
        // mb_type's meaning is the type the node names.
        TNodeId type = kNoNode;
        for (const TNodeId e : tree.Children(mb))
          if (tree.Name(e) == "mb_type") type = e;
        ASSERT_NE(type, kNoNode) << text;
        const std::string value(tree.Value(type));
        const std::string name = value.substr(value.find('[') + 1, value.find(']') - value.find('[') - 1);
        EXPECT_NE(text.find(") " + name + ","), std::string::npos) << text << " / " << value;
        EXPECT_EQ(ElementBits(tree, mb), NodeBits(text)) << text;
      }
    }
  }
}

TEST(SliceDataTree, ACutSliceShowsWhereReadingStopped) {
  const std::string path = test::X264Stream("tree-cut.264", "--keyint 1", 2, "176x144");
  if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  std::vector<uint8_t> bytes = test::ReadWholeFile(path);
  const std::vector<int64_t> slices = Slices(path);
  ASSERT_GE(slices.size(), 2u);
  bytes.resize(static_cast<size_t>(slices[1] + (static_cast<int64_t>(bytes.size()) - slices[1]) / 2));
  TOpenedStream opened(test::WriteFixture("tree-cut-half.264", bytes));
  ASSERT_TRUE(opened.loaded);
  TSyntaxTree tree;
  const TNodeId data = opened.SliceData(slices[1], tree);
  ASSERT_NE(data, kNoNode);
  ASSERT_TRUE(opened.decoder->FillDeferred(tree, data, [](int32_t) {}));
  const std::vector<TNodeId>& rows = tree.Children(data);
  ASSERT_FALSE(rows.empty());
  ASSERT_LT(rows.size(), 100u);
  // What was read of the macroblock it stopped in is shown, then where and why.
  ASSERT_GE(rows.size(), 2u);
  const std::string last = tree.Text(rows.back());
  const std::string stopped = std::to_string(rows.size() - 2);
  EXPECT_EQ(tree.Text(rows[rows.size() - 2]).rfind("macroblock_layer( ) #" + stopped + " ", 0), 0u);
  EXPECT_EQ(last.rfind("[reading stopped at macroblock " + stopped + ", bit ", 0), 0u) << last;
  EXPECT_TRUE(tree.IsPastEnd(rows.back()));
}

// A slice of more macroblocks than the node shows at first opens into the
// first ones and stays open to fetching; fetched to its end it holds what one
// reading of the whole slice gives, and a slice cut past the first ones says
// where it stopped in the last fetch only.
TEST(SliceDataTree, LargeSlicesAreFetchedInParts) {
  struct TCase {
    const char* Name;
    const char* Options;
    bool Cut;
  };
  const TCase cases[] = {{"tree-parts-cabac.264", "--keyint 1", false},
                         {"tree-parts-cavlc.264", "--keyint 1 --no-cabac", false},
                         {"tree-parts-cut.264", "--keyint 1", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string path = test::X264Stream(c.Name, c.Options, 1, "1280x720");
    if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
    const std::vector<int64_t> slices = Slices(path);
    ASSERT_EQ(slices.size(), 1u);
    if (c.Cut) {
      std::vector<uint8_t> bytes = test::ReadWholeFile(path);
      bytes.resize(static_cast<size_t>(slices[0]) + (bytes.size() - static_cast<size_t>(slices[0])) * 3 / 4);
      path = test::WriteFixture("tree-parts-cut-short.264", bytes);
    }
    TOpenedStream opened(path);
    ASSERT_TRUE(opened.loaded);
    TSyntaxTree tree;
    const TNodeId data = opened.SliceData(slices[0], tree);
    ASSERT_NE(data, kNoNode);
    std::vector<size_t> parts;
    while (tree.IsDeferred(data) && parts.size() < 10) {
      const size_t before = tree.Children(data).size();
      int32_t told = -1;
      ASSERT_TRUE(opened.decoder->FillDeferred(tree, data, [&](int32_t Count) { told = Count; }));
      EXPECT_EQ(static_cast<size_t>(told), tree.Children(data).size() - before);
      parts.push_back(tree.Children(data).size());
    }
    ASSERT_FALSE(tree.IsDeferred(data));
    ASSERT_GE(parts.size(), 2u) << "the slice was shown whole at once";
    EXPECT_EQ(parts[0], 1024u);
    const std::vector<TNodeId>& rows = tree.Children(data);
    // The same nodes as the tree of a reading of the whole slice.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
      ASSERT_EQ(tree.Text(rows[i]).rfind("macroblock_layer( ) #" + std::to_string(i) + " ", 0), 0u)
          << tree.Text(rows[i]);
    const std::string last = tree.Text(rows.back());
    if (c.Cut) {
      EXPECT_EQ(last.rfind("[reading stopped at macroblock " + std::to_string(rows.size() - 2) + ", bit ", 0), 0u)
          << last;
      EXPECT_GT(rows.size(), 1025u);
      EXPECT_LT(rows.size(), 3601u);
    } else {
      EXPECT_EQ(rows.size(), 3600u);
      EXPECT_EQ(last.rfind("macroblock_layer( ) #3599 (79, 44) ", 0), 0u) << last;
    }
    // A macroblock after the first part opens into its elements.
    const TNodeId mb = rows[1500];
    ASSERT_TRUE(opened.decoder->FillDeferred(tree, mb, [](int32_t) {}));
    if (tree.Text(mb).find("_Skip") == std::string::npos) {
      EXPECT_EQ(ElementBits(tree, mb), NodeBits(tree.Text(mb))) << tree.Text(mb);
    }
  }
}

}  // namespace
}  // namespace velarin

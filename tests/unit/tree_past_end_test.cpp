// Values read past the end of a unit are marked in its tree, from the first
// such node on, and a last node says where the unit ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "bit_writer.h"
#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "fixtures.h"
#include "index/h264_mapper_thread.h"

namespace velarin {
namespace {

using test::MakeNAL;
using test::TBitWriter;
using V = std::vector<uint8_t>;

std::string EndNote(int64_t Bits, const std::string& First) {
  return "unit ends at bit " + std::to_string(Bits) + " of its payload: the values from " + First +
         " on were read past its end";
}

// Baseline SPS fields up to vui_parameters_present_flag 1; frame_num takes
// log2_max_frame_num_minus4 + 4 bits.
TBitWriter SpsUpToVui(uint32_t log2MaxFrameNumMinus4) {
  TBitWriter w;
  w.u(8, 66).u(8, 0).u(8, 30).ue(0).ue(log2MaxFrameNumMinus4).ue(0).ue(0).ue(1).flag(false).ue(0).ue(0);
  w.flag(true).flag(false).flag(false).flag(true);
  // VUI: video_signal_type_present_flag 1 (format 5, two flags 0), every
  // other part absent up to bitstream_restriction_flag 1, then
  // motion_vectors_over_pic_boundaries_flag and max_bytes_per_pic_denom 2.
  w.flag(false).flag(false).flag(true).u(3, 5).flag(false).flag(false);
  for (int i = 0; i < 5; ++i) w.flag(false);
  w.flag(true).flag(true).ue(2);
  return w;  // 56 bits when log2_max_frame_num_minus4 is 0
}

V CompleteSps(uint32_t log2MaxFrameNumMinus4) {
  TBitWriter w = SpsUpToVui(log2MaxFrameNumMinus4);
  w.ue(2).ue(16).ue(16).ue(0).ue(1).trailing();
  return MakeNAL(0x67, w.data());
}

V Pps() {
  TBitWriter w;
  w.ue(0).ue(0).flag(false).flag(false).ue(0).ue(0).ue(0).flag(false).u(2, 0).se(0).se(0).se(0);
  w.flag(true).flag(false).flag(false).trailing();
  return MakeNAL(0x68, w.data());
}

V Concat(std::initializer_list<V> parts) {
  V out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct TMarkedTree {
  std::vector<std::string> Texts;
  std::vector<bool> Marked;
};

// The tree of the unit in row Row of the first page (-1: its last row).
TMarkedTree TreeOf(const V& Stream, int Row = -1) {
  const std::string path = test::WriteFixture("past-end.264", Stream);
  TVelarinDocument document;
  EXPECT_TRUE(document.LoadFile(path, true));
  while (!document.Mapper()->Finished() && document.Mapper()->Running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  document.RefreshPosition(0, 64);
  const auto& packs = document.Page().Packs;
  TMarkedTree result;
  const int rows = document.Page().Count;
  const int row = Row < 0 ? rows - 1 : Row;
  EXPECT_LT(row, rows);
  if (row < 0 || row >= rows) return result;
  TPackDecoder decoder(document);
  TSyntaxTree tree;
  TPackSelection selection;
  decoder.UpdatePack(packs[row].Offset, tree, selection);
  result.Texts = tree.DepthFirstTexts();
  for (int32_t i = 0; i < tree.Count(); ++i) result.Marked.push_back(tree.IsPastEnd(tree.NodeAt(i)));
  std::filesystem::remove(path);
  return result;
}

TEST(TreePastEnd, MarksFromTheFirstValueReadPastTheEndAndSaysWhereTheUnitEnded) {
  // The SPS's VUI cut at a byte boundary: the next ue(v) starts right at the
  // end, where it reads as 0 whatever follows.
  TBitWriter atEnd = SpsUpToVui(0);
  // The cut falls inside log2_max_mv_length_horizontal's leading zeros.
  TBitWriter insideUe = SpsUpToVui(0);
  insideUe.ue(2).bits("00000");
  // frame_num of 8 bits, its last bit beyond the slice's second byte.
  TBitWriter slice;
  slice.ue(0).ue(7).ue(0).bits("1010101");
  for (const TBitWriter* w : {&atEnd, &insideUe, &slice}) ASSERT_EQ(w->bit_count() % 8, 0);
  const V sps = CompleteSps(4);
  struct TCase {
    const char* Name;
    V Stream;
    const char* FirstMarked;  // nullptr: nothing read past the end
    int64_t PayloadBits;
  } cases[] = {
      {"ue(v) at the end", MakeNAL(0x67, atEnd.data()), "max_bits_per_mb_denom", 56},
      {"ue(v) across the end", MakeNAL(0x67, insideUe.data()), "log2_max_mv_length_horizontal", 64},
      {"u(n) across the end", Concat({sps, Pps(), MakeNAL(0x65, slice.data())}), "frame_num", 16},
      {"complete SPS", sps, nullptr, 0},
      {"complete PPS", Concat({sps, Pps()}), nullptr, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TMarkedTree tree = TreeOf(c.Stream);
    ASSERT_GT(tree.Texts.size(), 4u);
    size_t first = 0;
    while (first < tree.Texts.size() && !tree.Marked[first]) ++first;
    if (c.FirstMarked == nullptr) {
      EXPECT_EQ(first, tree.Texts.size()) << tree.Texts[first < tree.Texts.size() ? first : 0];
      EXPECT_EQ(tree.Texts.back().find("unit ends at bit"), std::string::npos);
      continue;
    }
    ASSERT_LT(first, tree.Texts.size()) << ::testing::PrintToString(tree.Texts);
    EXPECT_EQ(tree.Texts[first].rfind(c.FirstMarked, 0), 0u) << tree.Texts[first];
    for (size_t i = first; i < tree.Texts.size(); ++i) EXPECT_TRUE(tree.Marked[i]) << tree.Texts[i];
    EXPECT_EQ(tree.Texts.back(), EndNote(c.PayloadBits, c.FirstMarked));
  }
}

TEST(TreePastEnd, ConformanceStreamWhoseVuiRunsPastItsSps) {
  const std::string root = test::StreamsDir();
  if (root.empty()) GTEST_SKIP() << "VELARIN_STREAMS not set";
  const std::string path = root + "/avc/vui_overread.264";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "vui_overread.264 absent";
  const TMarkedTree tree = TreeOf(test::ReadWholeFile(path), 0);
  ASSERT_GT(tree.Texts.size(), 4u);
  EXPECT_EQ(tree.Texts[3], "nal_unit_type                        : 7 (5 bits)");
  // The stop bit and its two alignment bits end log2_max_mv_length_vertical's
  // leading zeros; its suffix and everything after lie beyond the 18 bytes.
  const std::vector<std::string> tail(tree.Texts.end() - 5, tree.Texts.end());
  const std::vector<bool> marks(tree.Marked.end() - 5, tree.Marked.end());
  EXPECT_EQ(tail[0].rfind("log2_max_mv_length_horizontal ", 0), 0u) << tail[0];
  EXPECT_EQ(tail[1].rfind("log2_max_mv_length_vertical ", 0), 0u) << tail[1];
  EXPECT_EQ(tail[3].rfind("max_dec_frame_buffering ", 0), 0u) << tail[3];
  EXPECT_EQ(tail[4], EndNote(144, "log2_max_mv_length_vertical"));
  EXPECT_EQ(marks, (std::vector<bool>{false, true, true, true, true}));
  EXPECT_EQ(std::count(tree.Marked.begin(), tree.Marked.end(), true), 4);
  // The CLI prints the same last node.
  std::string out;
  ASSERT_EQ(test::RunCommand(std::string(VELARIN_CLI_PATH) + " tree '" + path + "' --index 0", &out), 0);
  EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "  " + EndNote(144, "log2_max_mv_length_vertical") + "\n");
}

}  // namespace
}  // namespace velarin

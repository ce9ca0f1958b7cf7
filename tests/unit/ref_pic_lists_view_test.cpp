// Where users see the reference lists: the refs column of the timeline
// command and the derived node under a slice header in the syntax tree, on a
// stream written bit by bit whose lists were worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "fixtures.h"
#include "index/h264_mapper_thread.h"
#include "timeline_test_support.h"

namespace velarin {
namespace {

using test::TSliceFields;
using test::TSpsFields;

TSpsFields Sps() {
  TSpsFields s;
  s.log2_max_poc_lsb = 8;
  return s;
}

// IDR (POC 0), P (4), P (8), a non-reference B (6) and a P (12) whose list 0
// has 3 entries and moves frame_num 1 (POC 4) to the front:
// refs "", "0", "4", "4|8", "4 8 0".
std::vector<uint8_t> ListsStream() {
  const TSpsFields s = Sps();
  std::vector<uint8_t> out;
  test::Append(out, test::WriteSps(s));
  test::Append(out, test::WritePps(false));
  const auto slice = [&](TSliceFields f) { test::Append(out, test::WriteSlice(s, false, f)); };
  TSliceFields idr;
  idr.kind = test::kSliceI;
  idr.idr = true;
  slice(idr);
  slice({.frame_num = 1, .poc_lsb = 4});
  slice({.frame_num = 2, .poc_lsb = 8});
  slice({.kind = test::kSliceB, .nal_ref_idc = 0, .frame_num = 3, .poc_lsb = 6});
  // abs_diff_pic_num_minus1 1: picture number 3 - 2 = 1.
  slice({.frame_num = 3, .poc_lsb = 12, .l0_active = 3, .l0_modification = {{0, 1}}});
  return out;
}

std::vector<std::string> Column(const std::string& Csv, const std::string& Name) {
  std::istringstream in(Csv);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream cellsIn(line);
    for (std::string cell; std::getline(cellsIn, cell, ',');) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    rows.push_back(cells);
  }
  std::vector<std::string> out;
  if (rows.empty()) return out;
  const auto at = std::find(rows[0].begin(), rows[0].end(), Name) - rows[0].begin();
  for (size_t r = 1; r < rows.size(); ++r)
    out.push_back(static_cast<size_t>(at) < rows[r].size() ? rows[r][static_cast<size_t>(at)] : "<none>");
  return out;
}

TEST(RefPicListsView, TimelineRefsColumn) {
  const std::string path = test::WriteFixture("ref-lists.264", ListsStream());
  std::string out;
  // Its slices carry no real macroblocks: standard error says so, the table stays whole.
  ASSERT_EQ(test::RunCommand(std::string(VELARIN_CLI_PATH) + " timeline " + path + " --format csv 2>/dev/null", &out), 0)
      << out;
  EXPECT_EQ(Column(out, "refs"), (std::vector<std::string>{"", "0", "4", "4|8", "4 8 0"})) << out;
}

struct TOpened {
  explicit TOpened(const std::vector<uint8_t>& Bytes, const std::string& Name) {
    EXPECT_TRUE(document.LoadFile(test::WriteFixture(Name, Bytes), true));
    while (!document.Mapper()->Finished() && document.Mapper()->Running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    decoder = std::make_unique<TPackDecoder>(document);
  }
  // The tree lines of the Index-th unit that start with "RefPicList".
  std::vector<std::string> Lists(int64_t Index) {
    TH264Map unit{};
    EXPECT_TRUE(document.Mapper()->MapRecord(Index, unit));
    TSyntaxTree tree;
    TPackSelection selection;
    decoder->UpdatePack(unit.Offset, tree, selection, static_cast<int32_t>(unit.NALUnitSize));
    std::vector<std::string> out;
    for (const std::string& line : tree.DepthFirstTexts()) {
      const size_t at = line.find_first_not_of(' ');
      if (at != std::string::npos && line.compare(at, 10, "RefPicList") == 0) out.push_back(line.substr(at));
    }
    return out;
  }
  TVelarinDocument document;
  std::unique_ptr<TPackDecoder> decoder;
};

TEST(RefPicListsView, NodeUnderTheSliceHeader) {
  TOpened opened(ListsStream(), "ref-lists-tree.264");
  // Units: SPS, PPS, then the five slices. Asked out of order, so each walk starts afresh.
  EXPECT_EQ(opened.Lists(6), (std::vector<std::string>{"RefPicList0 / RefPicList1",
                                                       "RefPicList0: [0] POC 4 (frame_num 1), [1] POC 8 (frame_num 2), "
                                                       "[2] POC 0 (frame_num 0)"}));
  EXPECT_EQ(opened.Lists(5),
            (std::vector<std::string>{"RefPicList0 / RefPicList1", "RefPicList0: [0] POC 4 (frame_num 1)",
                                      "RefPicList1: [0] POC 8 (frame_num 2)"}));
  EXPECT_TRUE(opened.Lists(2).empty());  // the IDR picture's I slice has none
  EXPECT_EQ(opened.Lists(3).size(), 2u);
}

// Without an IDR picture the walk starts at the stream's start, but not
// from farther than its bound.
TEST(RefPicListsView, WalkIsBounded) {
  const TSpsFields s = Sps();
  std::vector<uint8_t> bytes;
  test::Append(bytes, test::WriteSps(s));
  test::Append(bytes, test::WritePps(false));
  const int64_t slices = kMaxHistoryUnits + 8;
  for (int64_t n = 0; n < slices; ++n) {
    TSliceFields f;
    f.kind = n == 0 ? test::kSliceI : test::kSliceP;
    f.frame_num = static_cast<uint32_t>(n % 16);
    f.poc_lsb = static_cast<uint32_t>((2 * n) % 256);
    test::Append(bytes, test::WriteSlice(s, false, f));
  }
  TOpened opened(bytes, "ref-lists-long.264");
  const std::vector<std::string> near = opened.Lists(4);
  ASSERT_EQ(near.size(), 2u);
  EXPECT_EQ(near[1], "RefPicList0: [0] POC 2 (frame_num 1)");
  const std::vector<std::string> far = opened.Lists(2 + slices - 1);
  ASSERT_EQ(far.size(), 1u);
  EXPECT_EQ(far[0], "RefPicList0 / RefPicList1: not derived, no IDR picture within " +
                        std::to_string(kMaxHistoryUnits) + " units before this slice");
}

}  // namespace
}  // namespace velarin

#include "document/pack_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bit_writer.h"
#include "document/velarin_document.h"
#include "fixtures.h"
#include "index/h264_mapper_thread.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {

using test::MakeNAL;
using test::TBitWriter;
using V = std::vector<uint8_t>;

// A Baseline SPS with the given id and frame_num width (log2_max_frame_num_minus4 + 4).
V Sps(uint32_t id, uint32_t log2MaxFrameNumMinus4, uint8_t header = 0x67) {
  TBitWriter w;
  w.u(8, 66).u(8, 0).u(8, 30).ue(id).ue(log2MaxFrameNumMinus4).ue(2).ue(1).flag(false).ue(10).ue(8);
  w.flag(true).flag(true).flag(false).flag(false).trailing();
  return MakeNAL(header, w.data());
}

// A High 4:4:4 SPS (id 0, 4-bit frame_num) whose colour planes are coded apart.
V SeparatePlanesSps() {
  TBitWriter w;
  w.u(8, 244).u(8, 0).u(8, 30).ue(0).ue(3).flag(true).ue(0).ue(0).flag(false).flag(false);
  w.ue(0).ue(2).ue(1).flag(false).ue(10).ue(8).flag(true).flag(true).flag(false).flag(false).trailing();
  return MakeNAL(0x67, w.data());
}

V Pps(uint32_t id, uint32_t spsId, bool redundantPicCnt = false) {
  TBitWriter w;
  w.ue(id).ue(spsId).flag(false).flag(false).ue(0).ue(0).ue(0).flag(false).u(2, 0).se(0).se(0).se(0);
  w.flag(true).flag(false).flag(redundantPicCnt).trailing();
  return MakeNAL(0x68, w.data());
}

// An I slice of an IDR picture; frame_num written with FrameNumBits bits.
V IdrSlice(uint32_t ppsId, int frameNumBits, uint32_t frameNum) {
  TBitWriter w;
  w.ue(0).ue(7).ue(ppsId).u(frameNumBits, frameNum).ue(0);
  w.flag(false).flag(false);  // dec_ref_pic_marking
  w.se(0).ue(1);              // slice_qp_delta, disable_deblocking_filter_idc
  w.u(16, 0xABCD).trailing();
  return MakeNAL(0x65, w.data());
}

V Concat(std::initializer_list<V> parts) {
  V out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct TOpened {
  explicit TOpened(const V& bytes, bool unsecure = true) {
    path = test::WriteFixture("unit.264", bytes);
    loaded = document.LoadFile(path, unsecure);
    if (loaded) {
      while (!document.Mapper()->Finished() && document.Mapper()->Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      document.RefreshPosition(0, 64);
    }
    decoder = std::make_unique<TPackDecoder>(document);
  }
  std::vector<std::string> Tree(int row) {
    TSyntaxTree tree;
    TPackSelection selection;
    decoder->UpdatePack(document.Page().Packs[row].Offset, tree, selection);
    return tree.DepthFirstTexts();
  }
  std::string path;
  bool loaded = false;
  TVelarinDocument document;
  std::unique_ptr<TPackDecoder> decoder;
};

std::string Header(const char* name, uint32_t value, int bits) {
  return ElementText(name, 36, std::to_string(value), bits);
}

TEST(UpdatePack, HeaderNodesAndTypesWithoutParameterSets) {
  TOpened opened(
      Concat({MakeNAL(0x68, {0xCE, 0x38, 0x80}), MakeNAL(0x65, {0x88, 0x84, 0x21}), MakeNAL(0x71, {0x12, 0x34}),
              MakeNAL(0x09, {0x50}), MakeNAL(0x0B, {}), MakeNAL(0x0A, {0x80})}));
  ASSERT_TRUE(opened.loaded);
  ASSERT_EQ(opened.document.Page().Count, 6);
  EXPECT_EQ(Header("forbidden_zero_bit", 0, 1), "forbidden_zero_bit                   : 0 (1 bit)");
  EXPECT_EQ(opened.Tree(0), (std::vector<std::string>{"NAL", Header("forbidden_zero_bit", 0, 1),
                                                      Header("nal_ref_idc", 3, 2), Header("nal_unit_type", 8, 5),
                                                      "pic_parameter_set_rbsp( ) [No SPS and/or PPS found]"}));
  EXPECT_EQ(opened.Tree(1),
            (std::vector<std::string>{"NAL", Header("forbidden_zero_bit", 0, 1), Header("nal_ref_idc", 3, 2),
                                      Header("nal_unit_type", 5, 5), "slice_layer_without_partitioning_rbsp( )",
                                      "slice_header( ) [No SPS and/or PPS found]", "slice_data( )",
                                      "rbsp_slice_trailing_bits( )"}));
  EXPECT_EQ(opened.Tree(2).size(), 4u);  // nal_unit_type 17: the header only
  EXPECT_EQ(opened.Tree(3).back(), "primary_pic_type                     : 2 (3 bits)");
  EXPECT_EQ(opened.Tree(4).size(), 4u);  // end of stream without a payload: the header only
  EXPECT_EQ(opened.Tree(5).back(), "end_of_seq_rbsp( )");
}

// The header of a non-IDR I slice with a 4-bit frame_num, for an SPS with
// pic_order_cnt_type 2 and a PPS without redundant_pic_cnt.
TBitWriter NonIdrIntraHeader(uint32_t ppsId, uint32_t frameNum) {
  TBitWriter w;
  w.ue(0).ue(7).ue(ppsId).u(4, frameNum);
  w.flag(false);  // adaptive_ref_pic_marking_mode_flag
  w.se(0).ue(1);  // slice_qp_delta, disable_deblocking_filter_idc
  return w;
}

// Partition A shows the slice header a slice layer with the same header
// shows, and then its slice_id.
TEST(UpdatePack, PartitionAIsASliceHeaderAndItsSliceId) {
  TBitWriter slice = NonIdrIntraHeader(0, 1);
  slice.u(8, 0xA5).trailing();
  TBitWriter partition = NonIdrIntraHeader(0, 1);
  partition.ue(5).u(8, 0xA5).trailing();
  TOpened opened(Concat({Sps(0, 0), Pps(0, 0), MakeNAL(0x61, slice.data()), MakeNAL(0x62, partition.data())}), false);
  ASSERT_TRUE(opened.loaded);
  std::vector<std::string> expected = opened.Tree(2);
  ASSERT_GT(expected.size(), 7u);
  ASSERT_EQ(expected[4], "slice_layer_without_partitioning_rbsp( )");
  expected[3] = Header("nal_unit_type", 2, 5);
  expected[4] = "slice_data_partition_a_layer_rbsp( )";
  expected.insert(expected.end() - 2, Header("slice_id", 5, kVariableBits));
  EXPECT_EQ(opened.Tree(3), expected);
}

// Partitions B and C: slice_id, colour_plane_id when the SPS codes the colour
// planes apart, redundant_pic_cnt when the PPS says so; without parameter
// sets, markers in place of what could not be read.
TEST(UpdatePack, PartitionsBAndC) {
  const std::string missing = " [No SPS and/or PPS found]";
  struct TCase {
    const char* name;
    V sets;
    uint8_t header;
    std::vector<uint32_t> ues;  // slice_id and redundant_pic_cnt, as written
    int colourPlane;            // written after slice_id when >= 0
    std::vector<std::string> expected;
  };
  const TCase cases[] = {
      {"B without redundant_pic_cnt",
       Concat({Sps(0, 0), Pps(0, 0)}),
       0x63,
       {7},
       -1,
       {"slice_data_partition_b_layer_rbsp( )", Header("slice_id", 7, kVariableBits)}},
      {"C with redundant_pic_cnt",
       Concat({Sps(0, 0), Pps(0, 0, true)}),
       0x64,
       {3, 2},
       -1,
       {"slice_data_partition_c_layer_rbsp( )", Header("slice_id", 3, kVariableBits),
        Header("redundant_pic_cnt", 2, kVariableBits)}},
      {"B with separate colour planes",
       Concat({SeparatePlanesSps(), Pps(0, 0, true)}),
       0x63,
       {4, 1},
       2,
       {"slice_data_partition_b_layer_rbsp( )", Header("slice_id", 4, kVariableBits), Header("colour_plane_id", 2, 2),
        Header("redundant_pic_cnt", 1, kVariableBits)}},
      {"C without parameter sets",
       {},
       0x64,
       {3},
       -1,
       {"slice_data_partition_c_layer_rbsp( )", "slice_id" + missing, "redundant_pic_cnt" + missing}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBitWriter w;
    w.ue(c.ues[0]);
    if (c.colourPlane >= 0) w.u(2, static_cast<uint32_t>(c.colourPlane));
    for (size_t i = 1; i < c.ues.size(); ++i) w.ue(c.ues[i]);
    w.u(8, 0x5A).trailing();
    TOpened opened(Concat({c.sets, MakeNAL(c.header, w.data())}), c.sets.empty());
    ASSERT_TRUE(opened.loaded);
    const int row = c.sets.empty() ? 0 : 2;
    std::vector<std::string> expected = {"NAL", Header("forbidden_zero_bit", 0, 1), Header("nal_ref_idc", 3, 2),
                                         Header("nal_unit_type", c.header & 0x1Fu, 5)};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    expected.insert(expected.end(), {"slice_data( )", "rbsp_slice_trailing_bits( )"});
    EXPECT_EQ(opened.Tree(row), expected);
  }
}

TEST(UpdatePack, PartitionAWithoutParameterSets) {
  TOpened opened(MakeNAL(0x62, {0x88, 0x84, 0x21}));
  ASSERT_TRUE(opened.loaded);
  EXPECT_EQ(opened.Tree(0),
            (std::vector<std::string>{"NAL", Header("forbidden_zero_bit", 0, 1), Header("nal_ref_idc", 3, 2),
                                      Header("nal_unit_type", 2, 5), "slice_data_partition_a_layer_rbsp( )",
                                      "slice_header( ) [No SPS and/or PPS found]", "slice_id [No SPS and/or PPS found]",
                                      "slice_data( )", "rbsp_slice_trailing_bits( )"}));
}

TEST(UpdatePack, SelectionCoversTheUnitAndItsTrailingZero) {
  const V bytes = Concat({Sps(0, 0), {0x00}, MakeNAL(0x09, {0x10})});
  TOpened opened(bytes);
  ASSERT_TRUE(opened.loaded);
  TSyntaxTree tree;
  TPackSelection selection;
  opened.decoder->UpdatePack(0, tree, selection);
  EXPECT_EQ(selection.Offset, 0);
  EXPECT_EQ(selection.Length, static_cast<int32_t>(Sps(0, 0).size()) + 1);
  EXPECT_EQ(tree.Text(tree.Children(tree.TopLevel()[0])[3]), "seq_parameter_set_rbsp( )");
}

// Escaped bytes reach the parser unescaped: the tree equals that of the RBSP parsed directly.
TEST(UpdatePack, EmulationPreventionIsRemovedBeforeParsing) {
  TBitWriter w;
  w.u(8, 100).u(8, 0).u(8, 0).ue(63).ue(1).ue(0).ue(0).flag(false).flag(false);
  w.ue(0).ue(0).ue(0).ue(1).flag(false).ue(0).ue(0).flag(true).flag(true).flag(false).flag(false).trailing();
  const V unit = MakeNAL(0x67, w.data());
  ASSERT_GT(unit.size(), w.data().size() + 5) << "the SPS must carry an emulation prevention byte";
  TOpened opened(Concat({unit, Pps(0, 0)}));
  ASSERT_TRUE(opened.loaded);
  const auto viaFile = opened.Tree(0);

  Tseq_parameter_set_rbsp sps{};
  TBitStream4 reader;
  const V rbsp = test::WithGuard(w.data());
  reader.SetData(rbsp.data(), static_cast<int32_t>(w.data().size()));
  Parse_seq_parameter_set_rbsp(reader, sps);
  TSyntaxTree direct;
  Update_TreeView_seq_parameter_set_rbsp(direct, kNoNode, sps);
  const auto expected = direct.DepthFirstTexts();
  ASSERT_EQ(viaFile.size(), expected.size() + 4);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), viaFile.begin() + 4));
}

// Two SPS and two PPS with different ids: each slice is decoded with the PPS it
// names and the SPS that PPS names, not with the nearest ones.
TEST(UpdatePack, ParameterSetsAreMatchedById) {
  const V bytes = Concat({Sps(0, 0), Sps(1, 4), Pps(0, 0), Pps(1, 1), IdrSlice(0, 4, 9), IdrSlice(1, 8, 200)});
  TOpened opened(bytes, false);
  ASSERT_TRUE(opened.loaded);
  auto frameNum = [&](int row) {
    for (const auto& text : opened.Tree(row))
      if (text.rfind("frame_num", 0) == 0) return text;
    return std::string("none");
  };
  EXPECT_EQ(frameNum(4), ElementText("frame_num", 38, "9", kVariableBits));
  EXPECT_EQ(frameNum(5), ElementText("frame_num", 38, "200", kVariableBits));
  // The PPS with id 0 names SPS 0 (4-bit frame_num), found behind the nearer SPS 1.
  ASSERT_TRUE(opened.decoder->FindAndParsePrevPicAndSeqParameterSets(opened.document.Page().Packs[5].Offset, 0));
  EXPECT_EQ(opened.decoder->PPS().pic_parameter_set_id, 0u);
  EXPECT_EQ(opened.decoder->SPS().seq_parameter_set_data.seq_parameter_set_id, 0u);
  EXPECT_EQ(opened.decoder->SPS().seq_parameter_set_data.log2_max_frame_num_minus4, 0u);
  // Without an id the nearest sets are taken.
  ASSERT_TRUE(opened.decoder->FindAndParsePrevPicAndSeqParameterSets(opened.document.Page().Packs[5].Offset));
  EXPECT_EQ(opened.decoder->PPS().pic_parameter_set_id, 1u);
}

TEST(UpdatePack, AnIdWithoutItsSetFallsBackToTheNearest) {
  const V bytes = Concat({Sps(0, 0), Pps(0, 0), IdrSlice(5, 4, 3)});
  TOpened opened(bytes, false);
  ASSERT_TRUE(opened.loaded);
  const auto tree = opened.Tree(2);
  EXPECT_NE(std::find(tree.begin(), tree.end(), ElementText("frame_num", 38, "3", kVariableBits)), tree.end());
}

TEST(UpdatePack, AnIdWithoutItsSetReadsAtMostOneWindowBeyondTheIndex) {
  // Fifty PPS units with other ids, 4 MiB apart (sparse zeros), then a slice
  // naming a PPS that does not exist: every PPS is a candidate of the id
  // walk, and beyond the indexed part each would cost a backward scan.
  const std::string path =
      (std::filesystem::path(test::WriteFixture("marker", {})).parent_path() / "unknown_pps_id.264").string();
  constexpr int kCandidates = 50;
  constexpr int64_t kGap = 4 << 20;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const V head = Concat({Sps(0, 0), Pps(0, 0)});
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    for (int i = 0; i < kCandidates; ++i) {
      out.seekp(kGap, std::ios::cur);
      const V pps = Pps(1, 0);
      out.write(reinterpret_cast<const char*>(pps.data()), static_cast<std::streamsize>(pps.size()));
    }
    out.seekp(kGap, std::ios::cur);
    const V slice = IdrSlice(7, 4, 3);
    out.write(reinterpret_cast<const char*>(slice.data()), static_cast<std::streamsize>(slice.size()));
  }
  const int64_t sliceOffset = static_cast<int64_t>(std::filesystem::file_size(path)) - IdrSlice(7, 4, 3).size();
  TVelarinDocument document;
  ASSERT_TRUE(document.LoadFile(path, true));
  TPackDecoder decoder(document);
  const bool aheadOfIndexer = !document.MapCovers(sliceOffset);
  TSyntaxTree tree;
  TPackSelection selection;
  ASSERT_TRUE(decoder.UpdatePack(sliceOffset, tree, selection));
  std::printf("selected %s the indexer\n", aheadOfIndexer ? "ahead of" : "behind");
  // One backward window at most, whatever the number of candidates; the
  // unit is still shown.
  EXPECT_LE(decoder.DirectScans(), 1);
  const auto texts = tree.DepthFirstTexts();
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[3], Header("nal_unit_type", 5, 5));
  std::filesystem::remove(path);
}

TEST(UpdatePack, SetBSToAUFromOffsetChecksTheUnit) {
  const V bytes = Concat({Sps(0, 0), Pps(0, 0)});
  TOpened opened(bytes, false);
  ASSERT_TRUE(opened.loaded);
  const auto& pps = opened.document.Page().Packs[1];
  EXPECT_TRUE(opened.decoder->SetBSToAUFromOffset(pps.Length, 8, pps.Offset));
  EXPECT_FALSE(opened.decoder->SetBSToAUFromOffset(pps.Length, 7, pps.Offset));
  EXPECT_FALSE(opened.decoder->SetBSToAUFromOffset(pps.Length, 8, pps.Offset + 2));
  EXPECT_FALSE(opened.decoder->FindAndParsePrevPicAndSeqParameterSets(opened.document.FileSize()));
}

TEST(UpdatePack, SearchByType) {
  const V bytes = Concat(
      {Sps(0, 0), Pps(0, 0), IdrSlice(0, 4, 0), Sps(0, 0), MakeNAL(0x06, {0x06, 0x01, 0x80, 0x80}), IdrSlice(0, 4, 1)});
  TOpened opened(bytes, false);
  ASSERT_TRUE(opened.loaded);
  const auto& page = opened.document.Page();
  TH264Map map;
  ASSERT_TRUE(opened.decoder->SearchNextNALFromPos(7, map, true, page.Packs[0].Offset + page.Packs[0].Length));
  EXPECT_EQ(map.Offset, page.Packs[3].Offset);  // the following SPS, not the selected one
  ASSERT_TRUE(opened.decoder->SearchNextNALFromPos(5, map, true, 0));
  EXPECT_EQ(map.Offset, page.Packs[2].Offset);
  EXPECT_FALSE(opened.decoder->SearchNextNALFromPos(11, map, true, 0));
  int64_t found = -1;
  ASSERT_TRUE(opened.decoder->SearchPrevNALFromPos(7, found, false, map, page.Packs[5].Offset));
  EXPECT_EQ(found, page.Packs[3].Offset);
}

}  // namespace
}  // namespace velarin

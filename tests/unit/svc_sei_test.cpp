// SVC SEI payloads (types 24 to 35): nesting, list cuts and record bounds.
#include <gtest/gtest.h>

#include "sei_test_util.h"
#include "syntax/base_layer_temporal_hrd.h"
#include "syntax/scalability_info.h"

namespace velarin::test {
namespace {

TEST(SvcSei, ScalableNestingHoldsTheMessagesOfItsPayload) {
  const TParameterSets sets;
  // all_layer_representations_in_au_flag 1, then 7 alignment bits; the nested
  // recovery_point message lies inside the nesting payload, the second
  // recovery_point after it.
  const std::vector<uint8_t> recovery = Message(6, Bytes(TBitWriter().ue(0).flag(true).flag(false).u(2, 0)));
  std::vector<uint8_t> nesting = {0x80};
  nesting.insert(nesting.end(), recovery.begin(), recovery.end());
  const std::string tree = SeiTreeText(Unit({Message(30, nesting), recovery}), sets);
  const std::string recoveryNodes =
      L(0, "recovery_frame_cnt", "0 (v bits)") + L(0, "exact_match_flag", "1 [True] (1 bit)") +
      L(0, "broken_link_flag", "0 [False] (1 bit)") + L(0, "changing_slice_group_idc", "0 (2 bits)");
  const auto indent = [](const std::string& text, int depth) {
    std::string out, pad(static_cast<size_t>(depth) * 2, ' ');
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      out += pad + text.substr(at, end - at + 1);
      at = end + 1;
    }
    return out;
  };
  EXPECT_EQ(tree, N(0, "sei_rbsp( )") + Head(1, 30, 4, "scalable_nesting( )") +
                      L(4, "all_layer_representations_in_au_flag", "1 [True] (1 bit)") + N(4, "sei_nesting_zero_bit") +
                      Head(4, 6, 1, "recovery_point( )") + indent(recoveryNodes, 7) +
                      Head(1, 6, 1, "recovery_point( )") + indent(recoveryNodes, 4));
}

TEST(SvcSei, ScalabilityInfoLayerCutsAndUri) {
  const TParameterSets sets;
  // 10 layers, each with no optional part; layer 0 with 1501 regions of
  // interest and 5 directly dependent layers; priority URI "ab".
  TBitWriter w;
  w.flag(false).flag(false).flag(true).ue(9);
  for (int i = 0; i < 10; ++i) {
    const bool first = i == 0;
    w.ue(i).u(6, 0).flag(false).u(3, 0).u(4, 0).u(3, 0).flag(false).flag(false).flag(first);  // iroi division
    w.flag(false).flag(false).flag(false).flag(false).flag(first).flag(false).flag(false).flag(false);
    if (first) w.flag(false);  // exact_sample_value_match_flag
    w.flag(false).flag(false);
    if (first) {
      w.ue(10).ue(10).flag(false).ue(1500);
      for (int j = 0; j <= 1500; ++j) w.ue(j).ue(1).ue(2);
      w.ue(5);
      for (int j = 0; j < 5; ++j) w.ue(j);
    } else {
      w.ue(0);  // layer_dependency_info_src_layer_id_delta
    }
    w.ue(0);  // parameter_sets_info_src_layer_id_delta
  }
  w.u(8, 0x61).u(8, 0x62).u(8, 0);
  const auto sei = ParseSei(Unit({Message(24, Bytes(w))}), sets);
  ASSERT_EQ(sei->FCount, 1u);
  const Tscalability_info& r = *sei->Fsei_message[0]->Record.Get<Tscalability_info>();
  EXPECT_EQ(r.first_mb_in_roi[0][1023], 1023u);
  EXPECT_EQ(r.Count, 3u);
  EXPECT_EQ(r.layer_id[9], 9u);  // read in step after the dropped regions
  TSyntaxTree tree;
  const TNodeId root = tree.AddChild(kNoNode, "P");
  Update_TreeView_scalability_info(tree, root, r);
  int headings = 0;
  TNodeId last = kNoNode;
  for (TNodeId c : tree.Children(root))
    if (tree.Text(c).rfind("Layer [", 0) == 0) ++headings, last = c;
  EXPECT_EQ(headings, 8);
  EXPECT_EQ(tree.Text(last), "Layer [7]");
  EXPECT_EQ(tree.Text(tree.Children(last).back()), "...");
  const std::string text = tree.ToText();
  EXPECT_NE(text.find(L(2, "roi_height_in_mbs_minus1[0][3]", "2 (v bits)") + N(2, "...")), std::string::npos);
  EXPECT_NE(text.find(L(2, "directly_dependent_layer_id_delta_minus1[0][3]", "3 (v bits)") + N(2, "...")),
            std::string::npos);
  EXPECT_NE(text.find(L(0, "priority_id_setting_uri[2]", "0 (8 bits)")), std::string::npos);
}

TEST(SvcSei, UriStopsAfter128Bytes) {
  const TParameterSets sets;
  TBitWriter w;
  w.flag(false).flag(false).flag(true).ue(0);
  w.ue(0).u(6, 0).flag(false).u(3, 0).u(4, 0).u(3, 0);
  for (int i = 0; i < 11; ++i) w.flag(false);
  w.flag(false).flag(false).ue(0).ue(0);
  for (int i = 0; i < 200; ++i) w.u(8, 0x41);
  TLogCapture log;
  const auto sei = ParseSei(Unit({Message(24, Bytes(w))}), sets);
  ASSERT_EQ(sei->FCount, 1u);
  EXPECT_EQ(sei->Fsei_message[0]->Record.Get<Tscalability_info>()->Count, 128u);
}

TEST(SvcSei, ListBoundsAndLogLines) {
  const TParameterSets sets;
  struct TCase {
    uint32_t Type;
    std::vector<uint8_t> Payload;
    std::string Present;  // a line the tree must hold
    std::string Absent;   // a line it must not hold
    std::string LogLine;
  };
  TBitWriter lnp300, lnp256, nesting, qlic;
  lnp300.ue(300);
  for (int i = 0; i < 300; ++i) lnp300.u(8, i & 0xFF);
  lnp256.ue(256);
  for (int i = 0; i < 256; ++i) lnp256.u(8, 1);
  nesting.flag(false).ue(199);  // 200 representations: 128 stored
  for (int i = 0; i < 200; ++i) nesting.u(3, 1).u(4, 2);
  nesting.u(3, 5);
  qlic.ue(9);  // 10 entries: 8 stored and shown
  for (int i = 0; i < 10; ++i) qlic.u(3, i & 7).u(16, 1000 + i);
  const TCase cases[] = {
      {28, Bytes(lnp300), N(4, "..."), L(5, "layer_id[256]", "44 (8 bits)"), ""},
      {28, Bytes(lnp256), L(5, "layer_id[255]", "1 (8 bits)"), N(5, "..."), ""},
      {30, Bytes(nesting), L(4, "sei_temporal_id", "5 (3 bits)"), L(4, "sei_dependency_id[8]", "1 (3 bits)"),
       "vld: Error in Parse_sei_message - scalable_nesting : num_layer_representations_minus1 out of bounds"},
      {32, Bytes(qlic), L(5, "quality_layer_crc[7]", "1007 (16 bits)"), L(5, "quality_layer_crc[8]", "1008 (16 bits)"),
       "vld: Error in Parse_sei_message - quality_layer_integrity_check : num_info_entries_minus1 out of bounds"},
  };
  for (const TCase& c : cases) {
    TLogCapture log;
    const std::string tree = SeiTreeText(Unit({Message(c.Type, c.Payload)}), sets);
    EXPECT_NE(tree.find(c.Present), std::string::npos) << c.Type << "\n" << tree;
    EXPECT_EQ(tree.find(c.Absent), std::string::npos) << c.Type;
    if (c.LogLine.empty())
      EXPECT_TRUE(log.Lines.empty()) << c.Type;
    else
      EXPECT_EQ(log.Lines, std::vector<std::string>{c.LogLine}) << c.Type;
  }
}

TEST(SvcSei, BaseLayerTemporalHrdKeepsOneRecordPerLayerAndKind) {
  const TParameterSets sets;
  TBitWriter w;
  w.ue(1);
  for (uint32_t layer = 0; layer < 2; ++layer) {
    w.u(3, layer).flag(false);
    for (uint32_t kind = 0; kind < 2; ++kind) {
      w.flag(true).ue(0).u(4, 0).u(4, 0).ue(100 + 10 * layer + kind).ue(7).flag(false);
      w.u(5, 23).u(5, 23).u(5, 23).u(5, 24);
    }
    w.flag(false).flag(false);
  }
  const auto sei = ParseSei(Unit({Message(31, Bytes(w))}), sets);
  ASSERT_EQ(sei->FCount, 1u);
  const Tbase_layer_temporal_hrd& r = *sei->Fsei_message[0]->Record.Get<Tbase_layer_temporal_hrd>();
  EXPECT_EQ(r.hrd_parameters[0].bit_rate_value_minus1[0], 100u);
  EXPECT_EQ(r.hrd_parameters[8].bit_rate_value_minus1[0], 101u);
  EXPECT_EQ(r.hrd_parameters[1].bit_rate_value_minus1[0], 110u);
  EXPECT_EQ(r.hrd_parameters[9].bit_rate_value_minus1[0], 111u);
}

}  // namespace
}  // namespace velarin::test

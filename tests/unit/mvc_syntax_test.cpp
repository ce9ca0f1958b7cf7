// The multiview syntax: subset SPS with its MVC extension and VUI extension,
// the MVC NAL header extension, and the cuts of their long lists.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "extension_test_support.h"
#include "syntax/nal_unit_header_mvc_extension.h"

namespace velarin::test {
namespace {

constexpr int W = 38;

struct TView {
  std::vector<uint32_t> AnchorL0, AnchorL1, NonAnchorL0, NonAnchorL1;
};

// A subset SPS of profile 118 with the given views (view_id i * 2) and one
// level with one operation point; MvcVui writes the VUI extension when given.
std::vector<uint8_t> MvcSubset(const std::vector<TView>& Views, std::function<void(TBitWriter&)> MvcVui = nullptr) {
  TBitWriter w;
  WriteSequenceData(w, 118);
  w.flag(true);  // bit_equal_to_one
  w.ue(static_cast<uint32_t>(Views.size() - 1));
  for (size_t i = 0; i < Views.size(); ++i) w.ue(static_cast<uint32_t>(i * 2));
  const auto refs = [&](const std::vector<uint32_t>& r) {
    w.ue(static_cast<uint32_t>(r.size()));
    for (uint32_t v : r) w.ue(v);
  };
  for (size_t i = 1; i < Views.size(); ++i) refs(Views[i].AnchorL0), refs(Views[i].AnchorL1);
  for (size_t i = 1; i < Views.size(); ++i) refs(Views[i].NonAnchorL0), refs(Views[i].NonAnchorL1);
  w.ue(0).u(8, 30).ue(0).u(3, 0).ue(0).ue(0).ue(0);  // one level, one op, one target view
  w.flag(MvcVui != nullptr);
  if (MvcVui) MvcVui(w);
  w.flag(false).trailing();
  return w.data();
}

std::string Show(const Tsubset_seq_parameter_set_rbsp& Record, const std::string& Root) {
  TSyntaxTree tree;
  Update_TreeView_subset_seq_parameter_set_rbsp(tree, tree.AddChild(kNoNode, "NAL"), Record);
  return Subtree(tree, Root);
}

TEST(MvcSubsetSps, TwoViewsGoldenTree) {
  TSubsetParse p;
  ParseSubset(MvcSubset({{}, {{0}, {}, {0}, {}}}), p);
  ASSERT_TRUE(p.Parsed);
  EXPECT_TRUE(p.Log.empty());
  const std::string expected =
      Text(0, "seq_parameter_set_mvc_extension( )") + Line(1, "num_views_minus1", W, "1 (v bits)") +
      Text(1, "view_id[ ]") + Line(2, "view_id[0]", W, "0 (v bits)") + Line(2, "view_id[1]", W, "2 (v bits)") +
      Line(1, "num_anchor_refs_l0[1]", W, "1 (v bits)") + Line(2, "anchor_ref_l0[1][0]", W, "0 (v bits)") +
      Line(1, "num_anchor_refs_l1[1]", W, "0 (v bits)") + Line(1, "num_non_anchor_refs_l0[1]", W, "1 (v bits)") +
      Line(2, "non_anchor_ref_l0[1][0]", W, "0 (v bits)") + Line(1, "num_non_anchor_refs_l1[1]", W, "0 (v bits)") +
      Line(1, "num_level_values_signalled_minus1", W, "0 (v bits)") + Line(1, "level_idc[0]", W, "30 (v bits)") +
      Line(1, "num_applicable_ops_minus1[0]", W, "0 (v bits)") +
      Line(2, "applicable_op_temporal_id[0][0]", W, "0 (v bits)") +
      Line(2, "applicable_op_num_target_views_minus1[0][0]", W, "0 (v bits)") +
      Text(2, "applicable_op_target_view_id[0][0][ ]") +
      Line(2, "applicable_op_num_views_minus1[0][0]", W, "0 (v bits)");
  EXPECT_EQ(Show(*p.Record, "seq_parameter_set_mvc_extension( )"), expected);
  // The structure node lists, in order, the data, the MVC branch and the closing flag.
  const std::string whole = Show(*p.Record, "subset_seq_parameter_set_rbsp( )");
  EXPECT_NE(whole.find(Line(1, "bit_equal_to_one", W, "1 (1 bit)")), std::string::npos);
  EXPECT_NE(whole.find(Line(1, "mvc_vui_parameters_present_flag", W, "0 [False] (1 bit)") +
                       Line(1, "additional_extension2_flag", W, "0 [False] (1 bit)")),
            std::string::npos);
}

// Counts of "..." and of nodes whose text starts with Prefix in a subtree.
int CountStarting(const std::string& Text, const std::string& Prefix) {
  int n = 0;
  for (size_t at = Text.find(Prefix); at != std::string::npos; at = Text.find(Prefix, at + 1))
    n += at == 0 || Text[at - 1] == ' ' ? 1 : 0;
  return n;
}

TEST(MvcSubsetSps, ViewAndReferenceCuts) {
  struct TCase {
    uint32_t Views;
    size_t AnchorRefsOfView1;
    int ViewIds, ViewDots, RefNodesView1, CountNodes;
  };
  // Views: 16 view ids at most; reference counts of views 1..3, "..." when
  // more; 4 references per list at most.
  const TCase cases[] = {
      {2, 1, 2, 0, 1, 4}, {4, 0, 4, 0, 0, 12}, {5, 0, 5, 2, 0, 12}, {21, 6, 16, 2, 4, 12}, {17, 4, 16, 2, 4, 12},
  };
  for (const TCase& c : cases) {
    std::vector<TView> views(c.Views);
    views[1].AnchorL0.assign(c.AnchorRefsOfView1, 7);
    TSubsetParse p;
    ParseSubset(MvcSubset(views), p);
    ASSERT_TRUE(p.Parsed) << c.Views;
    const std::string tree = Show(*p.Record, "seq_parameter_set_mvc_extension( )");
    EXPECT_EQ(CountStarting(tree, "view_id[") - CountStarting(tree, "view_id[ ]"), c.ViewIds) << c.Views;
    EXPECT_EQ(CountStarting(tree, "anchor_ref_l0[1]["), c.RefNodesView1) << c.Views;
    EXPECT_EQ(CountStarting(tree, "num_anchor_refs_l0[") + CountStarting(tree, "num_anchor_refs_l1[") +
                  CountStarting(tree, "num_non_anchor_refs_l0[") + CountStarting(tree, "num_non_anchor_refs_l1["),
              c.CountNodes)
        << c.Views;
    const bool idsCut = c.Views > 16, refsCut = c.AnchorRefsOfView1 > 4;
    EXPECT_EQ(CountStarting(tree, "..."), c.ViewDots + (idsCut ? 1 : 0) + (refsCut ? 1 : 0)) << c.Views;
  }
  // The "..." of the view ids is the last child of "view_id[ ]"; that of the
  // references the last child of their count.
  std::vector<TView> views(21);
  views[1].AnchorL0.assign(6, 7);
  TSubsetParse p;
  ParseSubset(MvcSubset(views), p);
  const std::string tree = Show(*p.Record, "seq_parameter_set_mvc_extension( )");
  EXPECT_NE(tree.find(Line(2, "view_id[15]", W, "30 (v bits)") + Text(2, "...") +
                      Line(1, "num_anchor_refs_l0[1]", W, "6 (v bits)")),
            std::string::npos);
  EXPECT_NE(tree.find(Line(2, "anchor_ref_l0[1][3]", W, "7 (v bits)") + Text(2, "...") +
                      Line(1, "num_anchor_refs_l1[1]", W, "0 (v bits)")),
            std::string::npos);
  EXPECT_NE(tree.find(Line(1, "num_anchor_refs_l1[3]", W, "0 (v bits)") + Text(1, "...") +
                      Line(1, "num_non_anchor_refs_l0[1]", W, "0 (v bits)")),
            std::string::npos);
}

TEST(MvcSubsetSps, ProfileBranches) {
  // 100: the data and the closing flag only; 83/86 the SVC branch; 118/128 the MVC one.
  for (uint32_t profile : {100u, 83u, 86u, 118u, 128u}) {
    TBitWriter w;
    WriteSequenceData(w, profile);
    if (profile == 83 || profile == 86) w.bits("0 00 1 01 0 0").flag(false);  // svc ext, no VUI ext
    if (profile == 118 || profile == 128) {
      w.flag(true).ue(0).ue(0).ue(0).u(8, 10).ue(0).u(3, 0).ue(0).ue(0).ue(0);
      w.flag(false);
    }
    w.flag(false).trailing();
    TSubsetParse p;
    ParseSubset(w.data(), p);
    ASSERT_TRUE(p.Parsed) << profile;
    TSyntaxTree tree;
    const TNodeId nal = tree.AddChild(kNoNode, "NAL");
    Update_TreeView_subset_seq_parameter_set_rbsp(tree, nal, *p.Record);
    std::vector<std::string> children;
    for (TNodeId c : tree.Children(tree.Children(nal)[0])) children.push_back(tree.Text(c).substr(0, 24));
    std::vector<std::string> expected = {"seq_parameter_set_data( "};
    if (profile == 83 || profile == 86)
      expected.push_back("seq_parameter_set_svc_ex"), expected.push_back("svc_vui_parameters_prese");
    if (profile == 118 || profile == 128)
      expected.push_back("bit_equal_to_one        "), expected.push_back("seq_parameter_set_mvc_ex"),
          expected.push_back("mvc_vui_parameters_prese");
    expected.push_back("additional_extension2_fl");
    EXPECT_EQ(children, expected) << profile;
  }
}

TEST(MvcSubsetSps, CountsBeyondTheArraysAreReadOnAndLoggedOnce) {
  // 1100 views (beyond 1024) with 20 anchor references for view 1 (beyond
  // 16): the rest of the structure is still read in step.
  std::vector<TView> views(1100);
  views[1].AnchorL0.assign(20, 3);
  TSubsetParse p;
  ParseSubset(MvcSubset(views), p);
  ASSERT_TRUE(p.Parsed);
  ASSERT_EQ(p.Log.size(), 1u);
  EXPECT_EQ(p.Log[0], "tsv: Error in Parse_seq_parameter_set_mvc_extension - num_views_minus1 out of bounds");
  const Tseq_parameter_set_mvc_extension& mvc = p.Record->seq_parameter_set_mvc_extension;
  EXPECT_EQ(mvc.num_views_minus1, 1099u);
  EXPECT_EQ(mvc.view_id[1023], 2046u);
  EXPECT_EQ(mvc.num_anchor_refs_l0[1], 20u);
  EXPECT_EQ(mvc.anchor_ref_l0[1][15], 3u);
  EXPECT_EQ(mvc.level_idc[0], 30u);  // read after all the dropped entries
  EXPECT_EQ(p.Record->additional_extension2_flag, 0u);
}

TEST(MvcSubsetSps, ReparseLeavesNothingOfTheLargerOneBehind) {
  std::vector<TView> many(40);
  for (auto& v : many) v.AnchorL0 = {1, 2, 3}, v.NonAnchorL1 = {4, 5};
  TSubsetParse p;
  ParseSubset(MvcSubset(many,
                        [](TBitWriter& w) {
                          w.ue(2);
                          for (int i = 0; i < 3; ++i)
                            w.u(3, 1).ue(2).ue(5).ue(6).ue(7).flag(false).flag(false).flag(false).flag(true);
                        }),
              p);
  ASSERT_TRUE(p.Parsed);
  EXPECT_EQ(p.Record->mvc_vui_parameters_extension.vui_mvc_view_id[2][2], 7u);
  // The same record reused for a two-view SPS reads zero everywhere the new
  // syntax did not reach.
  TLogCapture log;
  TRbspReader r(MvcSubset({{}, {}}));
  ASSERT_TRUE(Parse_subset_seq_parameter_set_rbsp(r.reader, *p.Record));
  const auto fresh = std::make_unique<Tsubset_seq_parameter_set_rbsp>();
  TRbspReader r2(MvcSubset({{}, {}}));
  Parse_subset_seq_parameter_set_rbsp(r2.reader, *fresh);
  EXPECT_EQ(std::memcmp(p.Record.get(), fresh.get(), sizeof(Tsubset_seq_parameter_set_rbsp)), 0);
}

TEST(MvcVuiExtension, SharedHrdAndOperationPointCut) {
  // Two operation points with NAL HRD: both show the second one's values.
  const auto hrd = [](TBitWriter& w, uint32_t bitRate) {
    w.ue(0).u(4, 0).u(4, 0).ue(bitRate).ue(10).flag(false).u(5, 23).u(5, 23).u(5, 23).u(5, 24);
  };
  TSubsetParse p;
  ParseSubset(MvcSubset({{}, {}},
                        [&](TBitWriter& w) {
                          w.ue(1);
                          for (uint32_t rate : {100u, 200u}) {
                            w.u(3, 0).ue(0).ue(0).flag(false).flag(true);
                            hrd(w, rate);
                            w.flag(false).flag(false).flag(false);
                          }
                        }),
              p);
  ASSERT_TRUE(p.Parsed);
  const std::string tree = Show(*p.Record, "mvc_vui_parameters_extension( )");
  const std::string rate = Line(0, "bit_rate_value_minus1[0]", W, "200 [");
  EXPECT_EQ(CountStarting(tree, rate.substr(0, rate.size() - 1)), 2);
  EXPECT_EQ(CountStarting(tree, "hrd_parameters( )"), 2);
  // 20 operation points: 16 shown, then "...".
  TSubsetParse q;
  ParseSubset(MvcSubset({{}, {}},
                        [](TBitWriter& w) {
                          w.ue(19);
                          for (int i = 0; i < 20; ++i)
                            w.u(3, 2).ue(0).ue(1).flag(false).flag(false).flag(false).flag(false);
                        }),
              q);
  const std::string ops = Show(*q.Record, "mvc_vui_parameters_extension( )");
  EXPECT_EQ(CountStarting(ops, "vui_mvc_temporal_id["), 16);
  EXPECT_NE(ops.find(Line(1, "vui_mvc_pic_struct_present_flag[15]", W, "0 [False] (1 bit)") + Text(1, "...")),
            std::string::npos);
}

TEST(MvcNalHeader, FieldsAndWidths) {
  // non_idr 1, priority 5, view_id 1, temporal 2, anchor 0, inter_view 1, reserved 1
  TBitWriter w;
  w.u(1, 1).u(6, 5).u(10, 1).u(3, 2).u(1, 0).u(1, 1).u(1, 1);
  TRbspReader r(w.data());
  Tnal_unit_header_mvc_extension h{};
  ASSERT_TRUE(Parse_nal_unit_header_mvc_extension(r.reader, h));
  TSyntaxTree tree;
  Update_TreeView_nal_unit_header_mvc_extension(tree, tree.AddChild(kNoNode, "NAL"), h);
  EXPECT_EQ(Subtree(tree, "nal_unit_header_mvc_extension( )"),
            Text(0, "nal_unit_header_mvc_extension( )") + Line(1, "non_idr_flag", W, "1 [True] (1 bit)") +
                Line(1, "priority_id", W, "5 (6 bits)") + Line(1, "view_id", W, "1 (10 bits)") +
                Line(1, "temporal_id", W, "2 (3 bits)") + Line(1, "anchor_pic_flag", W, "0 [False] (1 bit)") +
                Line(1, "inter_view_flag", W, "1 [True] (1 bit)") + Line(1, "reserved_one_bit", W, "1 (1 bit)"));
}

}  // namespace
}  // namespace velarin::test

// MVC SEI payloads (types 36 to 44): payloads that need the subset SPS and the
// MVC header extension, nesting, cuts and mantissa lengths.
#include <gtest/gtest.h>

#include "sei_test_util.h"
#include "syntax/multiview_acquisition_info.h"
#include "syntax/subset_seq_parameter_set_rbsp.h"

namespace velarin::test {
namespace {

std::string Pad42(std::string Name) {
  Name.resize(std::max<size_t>(Name.size(), 42), ' ');
  return Name;
}

std::string TreeWith(const std::vector<uint8_t>& Payload, const TParameterSets& Sets,
                     const Tsubset_seq_parameter_set_rbsp* Subset, const Tnal_unit_header_mvc_extension* Header) {
  const std::vector<uint8_t> buffer = WithGuard(Payload);
  TBitStream4 reader;
  reader.SetData(buffer.data(), static_cast<int32_t>(Payload.size()));
  Tsei_rbsp sei;
  Parse_sei_rbsp(reader, *Sets.SPS, *Sets.PPS, 6, Subset, Header, sei);
  TSyntaxTree tree;
  Update_TreeView_sei_rbsp(tree, tree.AddChild(kNoNode, "sei_rbsp( )"), *Sets.SPS, *Sets.PPS, 6, Subset, Header, sei);
  return tree.ToText();
}

// A subset SPS record whose MVC extension has Views views, each with two
// anchor and one non-anchor list-0 reference.
std::unique_ptr<Tsubset_seq_parameter_set_rbsp> SubsetWithViews(uint32_t Views) {
  auto subset = std::make_unique<Tsubset_seq_parameter_set_rbsp>();
  Tseq_parameter_set_mvc_extension& mvc = subset->seq_parameter_set_mvc_extension;
  mvc.num_views_minus1 = Views - 1;
  for (uint32_t i = 1; i < Views; ++i) mvc.num_anchor_refs_l0[i] = 2, mvc.num_non_anchor_refs_l0[i] = 1;
  return subset;
}

TEST(MvcSei, ParallelDecodingInfoNeedsSubsetSpsAndHeader) {
  const TParameterSets sets;
  TBitWriter w;
  w.ue(0);
  for (int i = 1; i <= 5; ++i) w.ue(10 * i).ue(10 * i + 1);
  const std::vector<uint8_t> unit = Unit({Message(36, Bytes(w))});
  // Without a subset SPS: only the text node, the message kept.
  EXPECT_EQ(TreeWith(unit, sets, nullptr, nullptr),
            N(0, "sei_rbsp( )") + Head(1, 36, static_cast<uint32_t>(unit.size() - 3), "parallel_decoding_info( )") +
                N(4, "parallel_decoding_info( )"));
  // Six views with an anchor header: views 1 to 3, then "...".
  const auto subset = SubsetWithViews(6);
  Tnal_unit_header_mvc_extension header{};
  header.anchor_pic_flag = 1;
  const std::string tree = TreeWith(unit, sets, subset.get(), &header);
  EXPECT_NE(tree.find(L(4, "pdi_init_delay_anchor_minus2_l0[3][1]", "31 (v bits)") + N(4, "...")), std::string::npos)
      << tree;
  EXPECT_EQ(tree.find("[4]["), std::string::npos);
}

TEST(MvcSei, ViewDependencyChangeFlagsHaveNoBlankBeforeTheirMeaning) {
  const TParameterSets sets;
  const auto subset = SubsetWithViews(2);
  TBitWriter w;
  w.ue(3).flag(true).flag(false).flag(true).flag(false);  // view 1: two anchor l0 flags
  const std::string tree = TreeWith(Unit({Message(42, Bytes(w))}), sets, subset.get(), nullptr);
  EXPECT_NE(tree.find(N(4, Pad42("anchor_update_flag") + " : 1[True] (1 bit)")), std::string::npos) << tree;
  EXPECT_NE(tree.find(N(4, Pad42("anchor_ref_l0_flag[1][1]") + " : 0[False] (1 bit)")), std::string::npos);
  EXPECT_NE(TreeWith(Unit({Message(42, Bytes(w))}), sets, nullptr, nullptr).find(N(4, "view_dependancy_change( )")),
            std::string::npos);
}

TEST(MvcSei, MvcScalableNestingCutsAtSixteenAndNestsTheNextMessage) {
  const TParameterSets sets;
  for (uint32_t minus1 : {20u, 10u, 15u}) {
    TBitWriter w;
    w.flag(true).ue(minus1);
    for (uint32_t i = 0; i <= minus1; ++i) w.u(10, i);
    w.u(3, 2).align_zero();
    std::vector<uint8_t> payload = w.data();
    const std::vector<uint8_t> nested = Message(39, Bytes(TBitWriter().ue(7)));
    payload.insert(payload.end(), nested.begin(), nested.end());
    const std::string tree = SeiTreeText(Unit({Message(37, payload)}), sets);
    const uint32_t shown = std::min(minus1 + 1, 16u);
    EXPECT_NE(
        tree.find(L(4, "sei_op_view_id[" + std::to_string(shown - 1) + "]", std::to_string(shown - 1) + " (10 bits)") +
                  (minus1 + 1 > 16 ? N(4, "...") : "") + L(4, "sei_op_temporal_id", "2 (3 bits)") +
                  N(4, "sei_nesting_zero_bit") + N(4, "sei_message( )")),
        std::string::npos)
        << minus1 << "\n"
        << tree;
    EXPECT_NE(tree.find(L(7, "max_disparity", "7 (v bits)")), std::string::npos) << minus1;
  }
}

TEST(MvcSei, OperationPointNotPresentAndViewScalabilityCuts) {
  const TParameterSets sets;
  for (uint32_t count : {16u, 17u}) {
    TBitWriter w;
    w.ue(count);
    for (uint32_t k = 0; k < count; ++k) w.ue(k);
    const std::string tree = SeiTreeText(Unit({Message(43, Bytes(w))}), sets);
    EXPECT_NE(tree.find(L(5, "operation_point_not_present_id[15]", "15 (v bits)")), std::string::npos);
    EXPECT_EQ(tree.find(N(5, "...")) != std::string::npos, count > 16) << count;
  }
  // 5 operation points with 6 target views each: 4 points, 4 views each, and "...".
  TBitWriter w;
  w.ue(4);
  for (int i = 0; i < 5; ++i) {
    w.ue(i).u(5, 1).u(3, 0).ue(5);
    for (int j = 0; j < 6; ++j) w.ue(j);
    w.flag(false).flag(false).flag(false).flag(false).flag(false).ue(0).ue(0);
  }
  const std::string tree = SeiTreeText(Unit({Message(38, Bytes(w))}), sets);
  EXPECT_NE(tree.find(L(5, "view_id[3][3]", "3 (v bits)") + N(5, "...")), std::string::npos) << tree;
  EXPECT_NE(tree.find(L(4, "parameter_sets_info_src_op_id[3]", "0 (v bits)") + N(4, "...")), std::string::npos);
  EXPECT_EQ(tree.find("operation_point_id[4]"), std::string::npos);
}

TEST(MvcSei, AcquisitionMantissaLengths) {
  EXPECT_EQ(GetAcquisitionMantissaLength(0, 10), 0);
  EXPECT_EQ(GetAcquisitionMantissaLength(40, 10), 19);
  EXPECT_EQ(GetAcquisitionMantissaLength(0, 31), 1);
  EXPECT_EQ(GetAcquisitionMantissaLength(62, 31), 62);
  const TParameterSets sets;
  // One intrinsic set (equal): focal x exponent 0 (no mantissa bits), focal y
  // exponent 40 with 19 mantissa bits, the others exponent 0.
  TBitWriter w;
  w.ue(1).flag(true).flag(false).flag(true).ue(10).ue(0).ue(0);
  w.u(1, 0).u(6, 0);
  w.u(1, 1).u(6, 40).u(19, 0x5A5A5);
  for (int k = 0; k < 3; ++k) w.u(1, 0).u(6, 0);
  const auto sei = ParseSei(Unit({Message(40, Bytes(w))}), sets);
  ASSERT_EQ(sei->FCount, 1u);
  const Tmultiview_acquisition_info& r = *sei->Fsei_message[0]->Record.Get<Tmultiview_acquisition_info>();
  EXPECT_EQ(r.num_of_param_sets, 1u);
  EXPECT_EQ(r.mantissa_focal_length_x[0], 0u);
  EXPECT_EQ(r.mantissa_focal_length_y[0], 0x5A5A5u);
  const std::string tree = SeiTreeText(*sei, sets);
  EXPECT_NE(tree.find(L(4, "mantissa_focal_length_x[0]", "0 (0 bits)")), std::string::npos) << tree;
  EXPECT_NE(tree.find(L(4, "mantissa_focal_length_y[0]", std::to_string(0x5A5A5) + " (19 bits)")), std::string::npos);
}

TEST(MvcSei, BaseViewTemporalHrdSharesOneRecordPerKind) {
  const TParameterSets sets;
  TBitWriter w;
  w.ue(1);
  for (uint32_t layer = 0; layer < 2; ++layer) {
    w.u(3, layer).flag(false).flag(true).ue(0).u(4, 0).u(4, 0).ue(100 + layer).ue(7).flag(false);
    w.u(5, 23).u(5, 23).u(5, 23).u(5, 24).flag(false).flag(false).flag(false);
  }
  const std::string tree = SeiTreeText(Unit({Message(44, Bytes(w))}), sets);
  const std::string rate = "bit_rate_value_minus1[0]               : 101 [";
  size_t n = 0;
  for (size_t at = tree.find(rate); at != std::string::npos; at = tree.find(rate, at + 1)) ++n;
  EXPECT_EQ(n, 2u) << tree;
}

}  // namespace
}  // namespace velarin::test

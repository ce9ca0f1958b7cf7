// The name, value and width of every element node, as the tree view shows them
// in columns, next to the node's text, which stays the one copied and printed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/clipboard_text.h"
#include "syntax/extension_support.h"
#include "syntax/node_text.h"
#include "syntax/syntax_tree.h"

namespace velarin {
namespace {

struct TPartsCase {
  const char* Label;
  std::function<TNodeId(TTreeWriter&)> Add;
  const char* Text;
  const char* Name;
  const char* Value;
  const char* Bits;
};

TEST(SyntaxTreeParts, EachNodeFormSplitsIntoNameValueAndWidth) {
  const TPartsCase cases[] = {
      {"fixed width", [](TTreeWriter& w) { return w.Element("nal_ref_idc", 3, 2); }, "nal_ref_idc    : 3 (2 bits)",
       "nal_ref_idc", "3", "2 bits"},
      {"one bit", [](TTreeWriter& w) { return w.Element("forbidden_zero_bit", 0, 1); },
       "forbidden_zero_bit : 0 (1 bit)", "forbidden_zero_bit", "0", "1 bit"},
      {"signed, variable", [](TTreeWriter& w) { return w.Signed("slice_qp_delta", -12); },
       "slice_qp_delta : -12 (v bits)", "slice_qp_delta", "-12", "v bits"},
      {"meaning", [](TTreeWriter& w) { return w.Meaning("profile_idc", 100, "High profile", 8); },
       "profile_idc    : 100 [High profile] (8 bits)", "profile_idc", "100 [High profile]", "8 bits"},
      {"flag", [](TTreeWriter& w) { return w.Flag("vui_parameters_present_flag", 1); },
       "vui_parameters_present_flag : 1 [True] (1 bit)", "vui_parameters_present_flag", "1 [True]", "1 bit"},
      {"compact flag", [](TTreeWriter& w) { return CompactFlag(w, "anchor_update_flag", 0); },
       "anchor_update_flag : 0[False] (1 bit)", "anchor_update_flag", "0[False]", "1 bit"},
      {"own tail", [](TTreeWriter& w) { return w.Custom("mantissa_focal_length_x", "7", " (1 bits)"); },
       "mantissa_focal_length_x : 7 (1 bits)", "mantissa_focal_length_x", "7", "1 bits"},
      {"text only", [](TTreeWriter& w) { return w.Node("seq_parameter_set_rbsp( )"); }, "seq_parameter_set_rbsp( )",
       "seq_parameter_set_rbsp( )", "", ""},
  };
  for (const TPartsCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TSyntaxTree tree;
    TTreeWriter writer(tree, kNoNode, 14);
    const TNodeId node = c.Add(writer);
    EXPECT_EQ(tree.Text(node), c.Text);
    EXPECT_EQ(tree.Name(node), c.Name);
    EXPECT_EQ(tree.Value(node), c.Value);
    EXPECT_EQ(tree.Bits(node), c.Bits);
    EXPECT_EQ(tree.HasValue(node), *c.Value != '\0');
  }
}

TEST(SyntaxTreeParts, CopyKeepsTheTextsAndTheirIndentation) {
  TSyntaxTree tree;
  TTreeWriter top(tree, kNoNode, 20);
  const TNodeId nal = top.Node("NAL");
  TTreeWriter inside = top.Under(nal);
  inside.Element("nal_unit_type", 7, 5);
  const TNodeId sps = inside.Node("seq_parameter_set_rbsp( )");
  inside.Under(sps).Meaning("profile_idc", 100, "High profile", 8);
  EXPECT_EQ(TreeClipboardText(tree),
            "NAL\r\n"
            "  nal_unit_type        : 7 (5 bits)\r\n"
            "  seq_parameter_set_rbsp( )\r\n"
            "    profile_idc          : 100 [High profile] (8 bits)\r\n");
}

}  // namespace
}  // namespace velarin

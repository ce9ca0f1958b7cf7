#include "syntax/access_unit_delimiter_rbsp.h"

#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr int kNameWidth = 36;
}  // namespace

void Parse_access_unit_delimiter_rbsp(TBitStream4& Reader, Taccess_unit_delimiter_rbsp& Record) {
  Record.primary_pic_type = Reader.Read3BitsDW();
}

void Update_TreeView_access_unit_delimiter_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                const Taccess_unit_delimiter_rbsp& Record) {
  TTreeWriter(Tree, Parent, kNameWidth).Element("primary_pic_type", Record.primary_pic_type, 3);
}

}  // namespace velarin

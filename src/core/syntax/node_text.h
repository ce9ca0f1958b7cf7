// The grammar of every tree node: a name padded to the presenter's column, " : ",
// the value, an optional " [meaning]" and the width tail " (1 bit)", " (N bits)"
// or " (v bits)". Presenters build their nodes only through these helpers so
// that every tree reads the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "syntax/syntax_tree.h"

namespace velarin {

// Width argument for ue(v), se(v) and other variable-length elements.
constexpr int kVariableBits = -1;

std::string PadName(std::string_view Name, int Width);
std::string BitsTail(int Bits);
// name + "[" + index + "]"
std::string IndexedName(std::string_view Name, int64_t Index);
std::string FlagMeaning(uint32_t Value);  // "True" / "False"

std::string ElementText(std::string_view Name, int Width, std::string_view Value, int Bits);
std::string MeaningText(std::string_view Name, int Width, std::string_view Value, std::string_view Meaning, int Bits);

// Adds nodes under one parent with one column width.
class TTreeWriter {
 public:
  TTreeWriter(TSyntaxTree& Tree, TNodeId Parent, int Width) : FTree(Tree), FParent(Parent), FWidth(Width) {}

  TNodeId Element(std::string_view Name, uint32_t Value, int Bits);
  TNodeId Signed(std::string_view Name, int32_t Value, int Bits = kVariableBits);
  TNodeId Meaning(std::string_view Name, uint32_t Value, std::string_view Meaning, int Bits);
  TNodeId SignedMeaning(std::string_view Name, int32_t Value, std::string_view Meaning, int Bits);
  TNodeId Flag(std::string_view Name, uint32_t Value, int Bits = 1);
  // An element whose value or tail has a form of its own: PadName(Name) +
  // " : " + Value + Tail, Tail being " (" + width + ")".
  TNodeId Custom(std::string_view Name, std::string_view Value, std::string_view Tail);
  // A node with a text only: a structure "name( )", a heading, "..." or a
  // "[No SPS and/or PPS found]" marker.
  TNodeId Node(std::string_view Text);

  // A writer for the children of Node, with the same or another width.
  TTreeWriter Under(TNodeId Node) const { return TTreeWriter(FTree, Node, FWidth); }
  TTreeWriter Under(TNodeId Node, int Width) const { return TTreeWriter(FTree, Node, Width); }

  TSyntaxTree& Tree() const { return FTree; }
  TNodeId Parent() const { return FParent; }
  int Width() const { return FWidth; }

 private:
  TSyntaxTree& FTree;
  TNodeId FParent;
  int FWidth;
};

}  // namespace velarin

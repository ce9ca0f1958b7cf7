#include "syntax/node_text.h"

#include <algorithm>

namespace velarin {

std::string PadName(std::string_view Name, int Width) {
  std::string text(Name);
  if (static_cast<int>(text.size()) < Width) text.append(static_cast<size_t>(Width) - text.size(), ' ');
  return text;
}

std::string BitsTail(int Bits) {
  if (Bits == 1) return " (1 bit)";
  if (Bits == kVariableBits) return " (v bits)";
  return " (" + std::to_string(Bits) + " bits)";
}

std::string IndexedName(std::string_view Name, int64_t Index) {
  return std::string(Name) + "[" + std::to_string(Index) + "]";
}

std::string FlagMeaning(uint32_t Value) { return Value != 0 ? "True" : "False"; }

namespace {
// One allocation a node: every tree of a dump builds hundreds of thousands.
// Parts, when given, receives where the name and the value lie in the text.
std::string NodeText(std::string_view Name, int Width, std::string_view Value, std::string_view Meaning,
                     bool WithMeaning, std::string_view Tail, TNodeParts* Parts = nullptr) {
  std::string text;
  text.reserve(static_cast<size_t>(std::max<int>(Width, static_cast<int>(Name.size()))) + Value.size() +
               Meaning.size() + Tail.size() + 8);
  text.append(Name);
  if (static_cast<int>(Name.size()) < Width) text.append(static_cast<size_t>(Width) - Name.size(), ' ');
  text.append(" : ");
  const size_t valueStart = text.size();
  text.append(Value);
  if (WithMeaning) text.append(" [").append(Meaning).append("]");
  if (Parts != nullptr)
    *Parts = {static_cast<uint32_t>(Name.size()), static_cast<uint32_t>(valueStart),
              static_cast<uint32_t>(text.size())};
  return text.append(Tail);
}

TNodeId AddNode(TSyntaxTree& Tree, TNodeId Parent, std::string_view Name, int Width, std::string_view Value,
                std::string_view Meaning, bool WithMeaning, std::string_view Tail) {
  TNodeParts parts;
  std::string text = NodeText(Name, Width, Value, Meaning, WithMeaning, Tail, &parts);
  return Tree.AddChild(Parent, std::move(text), parts);
}
}  // namespace

std::string ElementText(std::string_view Name, int Width, std::string_view Value, int Bits) {
  return NodeText(Name, Width, Value, {}, false, BitsTail(Bits));
}

std::string MeaningText(std::string_view Name, int Width, std::string_view Value, std::string_view Meaning, int Bits) {
  return NodeText(Name, Width, Value, Meaning, true, BitsTail(Bits));
}

TNodeId TTreeWriter::Element(std::string_view Name, uint32_t Value, int Bits) {
  return AddNode(FTree, FParent, Name, FWidth, std::to_string(Value), {}, false, BitsTail(Bits));
}

TNodeId TTreeWriter::Signed(std::string_view Name, int32_t Value, int Bits) {
  return AddNode(FTree, FParent, Name, FWidth, std::to_string(Value), {}, false, BitsTail(Bits));
}

TNodeId TTreeWriter::Meaning(std::string_view Name, uint32_t Value, std::string_view Meaning, int Bits) {
  return AddNode(FTree, FParent, Name, FWidth, std::to_string(Value), Meaning, true, BitsTail(Bits));
}

TNodeId TTreeWriter::SignedMeaning(std::string_view Name, int32_t Value, std::string_view Meaning, int Bits) {
  return AddNode(FTree, FParent, Name, FWidth, std::to_string(Value), Meaning, true, BitsTail(Bits));
}

TNodeId TTreeWriter::Flag(std::string_view Name, uint32_t Value, int Bits) {
  return Meaning(Name, Value, FlagMeaning(Value), Bits);
}

TNodeId TTreeWriter::Custom(std::string_view Name, std::string_view Value, std::string_view Tail) {
  return AddNode(FTree, FParent, Name, FWidth, Value, {}, false, Tail);
}

TNodeId TTreeWriter::Node(std::string_view Text) { return FTree.AddChild(FParent, Text); }

}  // namespace velarin

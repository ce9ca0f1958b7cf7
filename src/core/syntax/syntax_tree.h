// The syntax tree that presenters fill and the views show: plain nodes with a
// text, a parent, ordered children and an expanded state. Toolkit-free, so the
// GUI wraps it in a model and the command line prints it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bitstream/read_log.h"

namespace velarin {

using TNodeId = int32_t;
constexpr TNodeId kNoNode = -1;

// Where an element node's name, value (with its meaning) and width tail lie in
// its text, so that views can show them apart without reading the text again.
// The tail is " (" + width + ")"; a node with a text only has no parts.
struct TNodeParts {
  uint32_t NameLength = 0;
  uint32_t ValueStart = 0;
  uint32_t ValueEnd = 0;
};

class TSyntaxTree {
 public:
  // Adds a node as the last child of Parent (kNoNode: a top-level node).
  TNodeId AddChild(TNodeId Parent, std::string_view Text);
  // An element node: Parts says where its name, value and tail are in Text.
  TNodeId AddChild(TNodeId Parent, std::string Text, const TNodeParts& Parts);
  void Clear();
  // Adds copies of the children of From's node Source (with theirs, their
  // parts and marks) as the last children of Parent.
  void CopyChildren(TNodeId Parent, const TSyntaxTree& From, TNodeId Source);
  void Expand(TNodeId Node, bool Expanded = true);

  int32_t Count() const { return static_cast<int32_t>(FNodes.size()); }
  const std::string& Text(TNodeId Node) const { return FNodes[Node].Text; }
  TNodeId Parent(TNodeId Node) const { return FNodes[Node].Parent; }
  bool Expanded(TNodeId Node) const { return FNodes[Node].Expanded; }
  const std::vector<TNodeId>& Children(TNodeId Node) const { return FNodes[Node].Children; }
  const std::vector<TNodeId>& TopLevel() const { return FTopLevel; }
  // Index among the siblings (the view shades every even one).
  int32_t IndexInParent(TNodeId Node) const { return FNodes[Node].Index; }
  // An element's name, value with its meaning, and width ("5 bits", "v bits");
  // a node with a text only has its whole text as name and no value or width.
  bool HasValue(TNodeId Node) const { return FNodes[Node].Parts.ValueEnd > 0; }
  std::string_view Name(TNodeId Node) const;
  std::string_view Value(TNodeId Node) const;
  std::string_view Bits(TNodeId Node) const;
  // Structure nodes ("( )" or "()" in the text) are drawn bold.
  bool IsBold(TNodeId Node) const;
  // Nodes that show values read past the end of their unit's data.
  void MarkPastEnd(TNodeId Node) { FNodes[Node].PastEnd = true; }
  // A node whose children are made only when a view opens it (the
  // macroblocks of a slice): its owner fills them in and clears the mark.
  void MarkDeferred(TNodeId Node, bool Deferred = true) { FNodes[Node].Deferred = Deferred; }
  bool IsDeferred(TNodeId Node) const { return FNodes[Node].Deferred; }
  bool IsPastEnd(TNodeId Node) const { return FNodes[Node].PastEnd; }
  void SetPlace(TNodeId Node, const TBitPlace& Place) { FNodes[Node].Place = Place; }
  const TBitPlace& Place(TNodeId Node) const { return FNodes[Node].Place; }
  // The node a view selects for the file's bits [FromBit, ToBit) (a byte
  // clicked): the deepest whose place overlaps them, the first in depth-first
  // order among equals; kNoNode when none does.
  TNodeId NodeHolding(int64_t FromBit, int64_t ToBit) const;

  // Node at a depth-first position (the order in which the tree prints), or kNoNode.
  TNodeId NodeAt(int32_t Position) const;
  // Depth of every node in depth-first order, with the node.
  std::vector<std::pair<TNodeId, int>> DepthFirst() const;
  // Every node's text in depth-first order.
  std::vector<std::string> DepthFirstTexts() const;
  // Depth-first text, two blanks of indent per level, one node a line, each
  // line ended by LineEnd.
  std::string ToText(std::string_view LineEnd = "\n") const;
  // Marks the nodes from depth-first Position on (none when it is outside the
  // tree) as read past the end and adds, as the last child of the first top-level node, the node that says
  // at which bit of its payload the unit ended.
  void MarkPastEndFrom(int32_t Position, int64_t EndBit);
  // Depth-first position of the first line of ToText that differs from
  // Other's (a line that one tree lacks counts), or -1 for the same text.
  int32_t FirstDifference(const TSyntaxTree& Other) const;

 private:
  struct TNode {
    std::string Text;
    TNodeParts Parts;
    TBitPlace Place;
    TNodeId Parent = kNoNode;
    int32_t Index = 0;
    bool Expanded = false;
    bool PastEnd = false;
    bool Deferred = false;
    std::vector<TNodeId> Children;
  };
  template <class Visit>
  void Walk(Visit&& visit) const;

  std::vector<TNode> FNodes;
  std::vector<TNodeId> FTopLevel;
};

}  // namespace velarin

/*
 * Keeps the syntax tree as a flat vector of nodes addressed by TNodeId. Each node lists its
 * children in order, and a separate list holds the top-level nodes. Ids follow insertion order and
 * never change until Clear. Walk runs an iterative preorder that NodeAt, NodeHolding, DepthFirst,
 * ToText and MarkPastEndFrom all share, so a depth-first position means the same line everywhere.
 * An element's text holds its name, value and width tail, which Parts locates for Name, Value and
 * Bits.
 */
#include "syntax/syntax_tree.h"

#include <algorithm>
#include <string>

namespace velarin {

// The sibling list is appended before FNodes grows. Growing FNodes can move the Children vector
// that siblings refers to. Parent must be kNoNode or an existing id.
TNodeId TSyntaxTree::AddChild(TNodeId Parent, std::string_view Text) {
  const TNodeId id = static_cast<TNodeId>(FNodes.size());
  auto& siblings = Parent == kNoNode ? FTopLevel : FNodes[Parent].Children;
  TNode node;
  node.Text = std::string(Text);
  node.Parent = Parent;
  node.Index = static_cast<int32_t>(siblings.size());
  siblings.push_back(id);
  FNodes.push_back(std::move(node));
  return id;
}

TNodeId TSyntaxTree::AddChild(TNodeId Parent, std::string Text, const TNodeParts& Parts) {
  // Reuses the plain overload for the id, sibling index and linking, then fills in text and parts
  // through FNodes[id].
  const TNodeId id = AddChild(Parent, std::string_view());
  FNodes[id].Text = std::move(Text);
  FNodes[id].Parts = Parts;
  return id;
}

// The copies get new ids in this tree. They keep the source's expanded, past-end and deferred
// marks and its bit place, and the copy recurses once per level of the source.
void TSyntaxTree::CopyChildren(TNodeId Parent, const TSyntaxTree& From, TNodeId Source) {
  for (const TNodeId child : From.Children(Source)) {
    const TNode& node = From.FNodes[child];
    const TNodeId copy = AddChild(Parent, node.Text, node.Parts);
    FNodes[copy].Expanded = node.Expanded;
    FNodes[copy].PastEnd = node.PastEnd;
    FNodes[copy].Deferred = node.Deferred;
    FNodes[copy].Place = node.Place;
    CopyChildren(copy, From, child);
  }
}

std::string_view TSyntaxTree::Name(TNodeId Node) const {
  const TNode& node = FNodes[Node];
  // A node counts as an element only when ValueEnd is above 0; otherwise its whole text is the
  // name.
  return HasValue(Node) ? std::string_view(node.Text).substr(0, node.Parts.NameLength) : std::string_view(node.Text);
}

std::string_view TSyntaxTree::Value(TNodeId Node) const {
  const TNode& node = FNodes[Node];
  return std::string_view(node.Text).substr(node.Parts.ValueStart, node.Parts.ValueEnd - node.Parts.ValueStart);
}

// Example: for the text "flag 1 (1)" with ValueEnd 6, the size is 10. The substring starts at 8
// and has length 10-6-3=1, which gives "1". A text too short for the tail gives an empty view.
std::string_view TSyntaxTree::Bits(TNodeId Node) const {
  const TNode& node = FNodes[Node];
  // Inside the tail's " (" and ")".
  if (!HasValue(Node) || node.Text.size() < node.Parts.ValueEnd + 3) return {};
  return std::string_view(node.Text).substr(node.Parts.ValueEnd + 2, node.Text.size() - node.Parts.ValueEnd - 3);
}

void TSyntaxTree::Clear() {
  FNodes.clear();
  FTopLevel.clear();
}

void TSyntaxTree::Expand(TNodeId Node, bool Expanded) {
  // Unlike the accessors, an id out of range is ignored here rather than indexing FNodes.
  if (Node >= 0 && Node < Count()) FNodes[Node].Expanded = Expanded;
}

bool TSyntaxTree::IsBold(TNodeId Node) const {
  const std::string& text = FNodes[Node].Text;
  // Any text containing "( )" or "()" counts as a structure, wherever in the text it appears.
  return text.find("( )") != std::string::npos || text.find("()") != std::string::npos;
}

template <class Visit>
void TSyntaxTree::Walk(Visit&& visit) const {
  // Iterative, so a tree of many thousand nested nodes cannot exhaust the stack.
  std::vector<std::pair<TNodeId, int>> stack;
  // Nodes are pushed in reverse so the first one pops first, which yields preorder. The same holds
  // for the children below.
  for (auto it = FTopLevel.rbegin(); it != FTopLevel.rend(); ++it) stack.emplace_back(*it, 0);
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    // A false from visit ends the whole walk, not just the current subtree.
    if (!visit(node, depth)) return;
    const auto& children = FNodes[node].Children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, depth + 1);
  }
}

TNodeId TSyntaxTree::NodeAt(int32_t Position) const {
  // Each call walks the tree from the start until the position is reached.
  if (Position < 0 || Position >= Count()) return kNoNode;
  TNodeId found = kNoNode;
  int32_t seen = 0;
  Walk([&](TNodeId node, int) {
    if (seen++ == Position) {
      found = node;
      return false;
    }
    return true;
  });
  return found;
}

TNodeId TSyntaxTree::NodeHolding(int64_t FromBit, int64_t ToBit) const {
  TNodeId found = kNoNode;
  int foundDepth = -1;
  Walk([&](TNodeId node, int depth) {
    // Only a strictly deeper overlap replaces the current find. The walk visits every node even
    // after a find, because a deeper node may come later.
    if (depth > foundDepth && FNodes[node].Place.Overlaps(FromBit, ToBit)) {
      found = node;
      foundDepth = depth;
    }
    return true;
  });
  return found;
}

std::vector<std::pair<TNodeId, int>> TSyntaxTree::DepthFirst() const {
  std::vector<std::pair<TNodeId, int>> order;
  order.reserve(FNodes.size());
  Walk([&](TNodeId node, int depth) {
    order.emplace_back(node, depth);
    return true;
  });
  return order;
}

std::vector<std::string> TSyntaxTree::DepthFirstTexts() const {
  std::vector<std::string> texts;
  texts.reserve(FNodes.size());
  Walk([&](TNodeId node, int) {
    texts.push_back(FNodes[node].Text);
    return true;
  });
  return texts;
}

std::string TSyntaxTree::ToText(std::string_view LineEnd) const {
  std::string out;
  Walk([&](TNodeId node, int depth) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += FNodes[node].Text;
    out += LineEnd;
    return true;
  });
  return out;
}

void TSyntaxTree::MarkPastEndFrom(int32_t Position, int64_t EndBit) {
  // The note needs a first top-level node to hang under, so an empty tree is left alone.
  if (FTopLevel.empty() || Position < 0 || Position >= Count()) return;
  std::vector<TNodeId> order;
  order.reserve(FNodes.size());
  Walk([&](TNodeId node, int) {
    order.push_back(node);
    return true;
  });
  // The note is added only after this marking, so it falls outside the range and gets its own mark
  // below.
  for (size_t i = static_cast<size_t>(Position); i < order.size(); ++i) FNodes[order[i]].PastEnd = true;
  // The note names the first such value, as the printed tree shows no colour.
  const std::string first(Name(order[static_cast<size_t>(Position)]));
  const TNodeId note =
      AddChild(FTopLevel.front(), "unit ends at bit " + std::to_string(EndBit) + " of its payload: the values from " +
                                      first + " on were read past its end");
  FNodes[note].PastEnd = true;
}

int32_t TSyntaxTree::FirstDifference(const TSyntaxTree& Other) const {
  const std::string mine = ToText();
  const std::string theirs = Other.ToText();
  // Both texts use the default "\n" line end, so counting '\n' before the first differing
  // character gives the line index. Example: "a\nb\n" against "a\nc\n" differs at character 2,
  // after one '\n', which gives 1. "a\n" against "a\nb\n" also gives 1, the missing line.
  const size_t at = std::mismatch(mine.begin(), mine.end(), theirs.begin(), theirs.end()).first - mine.begin();
  if (at == mine.size() && at == theirs.size()) return -1;
  return static_cast<int32_t>(std::count(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

}  // namespace velarin

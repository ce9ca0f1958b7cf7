#include "slice_data/slice_data_tree.h"

#include <string>
#include <vector>

#include "syntax/node_text.h"

namespace velarin {

namespace {

constexpr int kNameWidth = 34;

std::string ElementName(const TSliceElement& E) {
  std::string name = E.Name;
  for (const int8_t index : E.Index)
    if (index >= 0) name += "[" + std::to_string(index) + "]";
  return name;
}

// Puts the elements of one macroblock of the slice under a node: those of
// slice_data( ) that concern it (mb_skip_run before it, end_of_slice_flag
// after it) and those of macroblock_layer( ) with its structures.
class TMacroblockSink : public TSliceDataSink {
 public:
  TMacroblockSink(TSyntaxTree& Tree, TNodeId Node, int32_t Index, TSliceKind Kind, const TRbspMap* Map,
                  TElementCode Code)
      : FTree(Tree), FNode(Node), FIndex(Index), FKind(Kind), FMap(Map), FCode(Code) {}

  void Open(const char* Structure, const char* /*Detail*/) override {
    if (FDepth == 0) {
      ++FSeen;
      FDepth = 1;
      std::vector<TSliceElement> pending;
      pending.swap(FPending);
      if (FSeen != FIndex) return;
      FStack.assign(1, FNode);
      for (const TSliceElement& e : pending) Add(e);
      return;
    }
    ++FDepth;
    if (Active()) FStack.push_back(FTree.AddChild(FStack.back(), Structure));
  }

  void Close() override {
    if (Active() && FDepth > 1) FStack.pop_back();
    --FDepth;
  }

  void Element(const TSliceElement& E) override {
    if (FDepth == 0) {
      // mb_skip_run belongs to the macroblocks after it, end_of_slice_flag to the one before.
      if (std::string_view(E.Name) == "mb_skip_run") {
        FPending.assign(1, E);
      } else if (FSeen == FIndex) {
        FStack.assign(1, FNode);
        Add(E);
      }
      return;
    }
    if (Active()) Add(E);
  }

  void Levels(const int32_t* coeffLevel, int Count) override {
    if (!Active() || FLast == kNoNode) return;
    std::string text = "coeffLevel :";
    for (int i = 0; i < Count; ++i) text += " " + std::to_string(coeffLevel[i]);
    FTree.AddChild(FLast, text);
  }

 private:
  bool Active() const { return FSeen == FIndex && FDepth > 0; }

  void Add(const TSliceElement& E) {
    const std::string name = ElementName(E);
    const std::string_view n(E.Name);
    TTreeWriter w(FTree, FStack.back(), kNameWidth);
    TMbType type;
    TSubMbType sub;
    if (n == "mb_type" && MbTypeOf(FKind, static_cast<uint32_t>(E.Value), type))
      FLast = w.Meaning(name, static_cast<uint32_t>(E.Value), MbTypeName(type), E.Bits);
    else if (n == "sub_mb_type" && SubMbTypeOf(FKind == TSliceKind::B, static_cast<uint32_t>(E.Value), sub))
      FLast = w.Meaning(name, static_cast<uint32_t>(E.Value), SubMbTypeInfo(sub).Name, E.Bits);
    else if (n.find("Level") != std::string_view::npos)
      FLast = w.Meaning(name, static_cast<uint32_t>(E.Value), "non-zero coefficients", E.Bits);
    else
      FLast = w.Signed(name, static_cast<int32_t>(E.Value), E.Bits);
    if (FMap != nullptr && E.Partition == 0) FTree.SetPlace(FLast, FMap->Place(E.FirstBit, E.Bits, FCode));
  }

  TSyntaxTree& FTree;
  TNodeId FNode;
  int32_t FIndex;  // counted from 1 as macroblocks open
  TSliceKind FKind;
  const TRbspMap* FMap;
  TElementCode FCode;
  int32_t FSeen = 0;
  int32_t FDepth = 0;
  std::vector<TNodeId> FStack;
  std::vector<TSliceElement> FPending;
  TNodeId FLast = kNoNode;
};

}  // namespace

void AddMacroblockNodes(TSyntaxTree& Tree, TNodeId SliceData, const TSliceData& Data, size_t From) {
  for (size_t i = From; i < Data.Macroblocks.size(); ++i) {
    const TMacroblock& mb = Data.Macroblocks[i];
    std::string text = "macroblock_layer( ) #" + std::to_string(mb.mb_addr) + " (" + std::to_string(mb.x) + ", " +
                       std::to_string(mb.y) + ") " + MbTypeName(mb.mb_type);
    if (mb.field) text += ", field";
    text += ", QP " + std::to_string(mb.QPY) + ", " + std::to_string(mb.bits) + (mb.bits == 1 ? " bit" : " bits");
    Tree.MarkDeferred(Tree.AddChild(SliceData, text));
  }
  if (!Data.Failed) return;
  const TSliceDataError& e = Data.Error;
  const TNodeId stop =
      Tree.AddChild(SliceData, "[reading stopped at macroblock " + std::to_string(e.mb_addr) + ", bit " +
                                   std::to_string(e.bit) + ": " + e.Reason + " (H.264 " + e.Clause + ")]");
  Tree.MarkPastEnd(stop);
}

void AddMacroblockElements(TSyntaxTree& Tree, TNodeId Node, const TSliceDataInput& Input, int32_t Index,
                           const TRbspMap* Map) {
  const TElementCode code = Input.PPS->entropy_coding_mode_flag != 0 ? TElementCode::Cabac : TElementCode::Cavlc;
  TMacroblockSink sink(Tree, Node, Index + 1, SliceKindOf(Input.Header->slice_type), Map, code);
  TSliceDataInput input = Input;
  input.Sink = &sink;
  // The macroblocks after it do not change its elements.
  input.MacroblockLimit = Index + 1;
  TSliceData data;
  ReadSliceData(input, data);
  Tree.MarkDeferred(Node, false);
}

}  // namespace velarin

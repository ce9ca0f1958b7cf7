#include "document/stream_edit.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "document/pack_decoder.h"
#include "document/unit_edit.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"
#include "io/offset_text.h"

namespace velarin {
namespace {

namespace fs = std::filesystem;

std::optional<int64_t> LeadingNumber(std::string_view Text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

// A unit of a file as the tree of the window shows it.
struct TDecodedUnit {
  TVelarinDocument Document;
  std::unique_ptr<TPackDecoder> Decoder;
  TSyntaxTree Tree;
  TPackSelection Selection;
  bool Decoded = false;

  TDecodedUnit(const std::string& File, int64_t Offset) {
    if (!Document.LoadFile(File, true)) return;
    // The parameter sets a unit needs are found through the index.
    TH264MapperThread* mapper = Document.Mapper();
    while (mapper != nullptr && !mapper->Finished() && mapper->Running())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Decoder = std::make_unique<TPackDecoder>(Document);
    Decoded = Decoder->UpdatePack(Offset, Tree, Selection);
  }
};

// The first element node named Name.
TNodeId FindElement(const TSyntaxTree& Tree, const std::string& Name) {
  for (const auto& [node, depth] : Tree.DepthFirst())
    if (Tree.HasValue(node) && Tree.Name(node) == Name) return node;
  return kNoNode;
}

// Why the edited tree After is not Before with one value changed, or "" when it is.
std::string Difference(const TSyntaxTree& Before, const TSyntaxTree& After, const std::string& Name, int64_t Value) {
  const auto before = Before.DepthFirst();
  const auto after = After.DepthFirst();
  bool seen = false;
  for (size_t i = 0; i < before.size() || i < after.size(); ++i) {
    if (i >= after.size()) return std::string(Before.Name(before[i].first)) + " would no longer be read";
    if (i >= before.size()) return std::string(After.Name(after[i].first)) + " would be read after the unit's elements";
    const TNodeId b = before[i].first;
    const TNodeId a = after[i].first;
    if (Before.Name(b) != After.Name(a))
      return std::string(After.Name(a)) + " would be read in place of " + std::string(Before.Name(b));
    const bool edited = !seen && Before.HasValue(b) && Before.Name(b) == Name;
    if (edited) {
      seen = true;
      if (LeadingNumber(After.Value(a)) != Value) return Name + " reads back as " + std::string(After.Value(a));
      continue;
    }
    if (LeadingNumber(Before.Value(b)) != LeadingNumber(After.Value(a)))
      return std::string(Before.Name(b)) + " would read " + std::string(After.Value(a)) + " instead of " +
             std::string(Before.Value(b));
  }
  return {};
}

bool ReadBytes(const std::string& File, int64_t Offset, int64_t Length, std::vector<uint8_t>& Bytes) {
  std::ifstream in(File, std::ios::binary);
  Bytes.resize(static_cast<size_t>(Length));
  in.seekg(Offset);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(Bytes.data()), Length));
}

// Work with [Offset, Offset + Length) replaced by Unit, written to Out.
bool WriteReplaced(const std::string& Work, int64_t Offset, int64_t Length, const std::vector<uint8_t>& Unit,
                   const std::string& Out) {
  std::ifstream in(Work, std::ios::binary);
  std::ofstream out(Out, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  std::vector<char> buffer(1 << 20);
  int64_t left = Offset;
  while (left > 0 && in.read(buffer.data(), std::min<int64_t>(left, static_cast<int64_t>(buffer.size())))) {
    out.write(buffer.data(), in.gcount());
    left -= in.gcount();
  }
  out.write(reinterpret_cast<const char*>(Unit.data()), static_cast<std::streamsize>(Unit.size()));
  in.clear();
  in.seekg(Offset + Length);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
    out.write(buffer.data(), in.gcount());
  return static_cast<bool>(out.flush());
}

}  // namespace

bool ParseEditValue(const std::string& Text, int64_t& Value) {
  const bool hex = Text.starts_with("0x") || Text.starts_with("0X");
  const char* first = Text.data() + (hex ? 2 : 0);
  const char* last = Text.data() + Text.size();
  const auto [end, error] = std::from_chars(first, last, Value, hex ? 16 : 10);
  return !Text.empty() && error == std::errc() && end == last;
}

bool TStreamEdit::Begin(const std::string& Source, const std::string& Work, std::string& Message) {
  std::error_code error;
  fs::copy_file(Source, Work, fs::copy_options::overwrite_existing, error);
  if (error) {
    Message = "cannot write " + Work + ": " + error.message();
    return false;
  }
  FWork = Work;
  FCount = 0;
  FMoves.clear();
  return true;
}

int64_t TStreamEdit::WorkOffset(int64_t Offset) const {
  int64_t at = Offset;
  for (const TMove& move : FMoves)
    if (move.Offset < Offset) at += move.Bytes;
  return at;
}

bool TStreamEdit::Set(int64_t Offset, const std::string& Name, int64_t Value, std::string& Message) {
  const int64_t at = WorkOffset(Offset);
  std::vector<uint8_t> unit;
  TUnitLayout layout;
  auto before = std::make_unique<TDecodedUnit>(FWork, at);
  if (!before->Decoded) {
    Message = "no NAL unit starts at offset " + FormatOffset(at);
    return false;
  }
  const TNodeId node = FindElement(before->Tree, Name);
  if (node == kNoNode) {
    Message = "the unit at " + FormatOffset(at) + " has no element " + Name;
    return false;
  }
  const TBitPlace place = before->Tree.Place(node);
  if (!CheckEditValue(Name, place, Value, Message)) return false;
  if (!before->Decoder->Layout(layout)) {
    Message = "the slice's data were not found, so its header cannot be written again";
    return false;
  }
  if (!ReadBytes(FWork, before->Selection.Offset, before->Selection.Length, unit)) {
    Message = "cannot read the unit at " + FormatOffset(at);
    return false;
  }
  const int64_t beforeLength = static_cast<int64_t>(unit.size());
  const TEditOutcome outcome = RewriteElement(unit, at, layout, place, Value);
  if (!outcome.Done) {
    Message = Name + " = " + std::to_string(Value) + ": " + outcome.Message;
    return false;
  }
  const std::string trial = FWork + ".edit";
  if (!WriteReplaced(FWork, before->Selection.Offset, before->Selection.Length, outcome.Unit, trial)) {
    Message = "cannot write " + trial;
    return false;
  }
  std::string difference;
  {
    const TDecodedUnit after(trial, at);
    difference = after.Decoded ? Difference(before->Tree, after.Tree, Name, Value) : "the unit would not decode";
  }
  before.reset();
  std::error_code error;
  if (!difference.empty()) {
    fs::remove(trial, error);
    Message = Name + " = " + std::to_string(Value) + " is refused: " + difference;
    return false;
  }
  fs::rename(trial, FWork, error);
  if (error) {
    Message = "cannot write " + FWork + ": " + error.message();
    return false;
  }
  ++FCount;
  FMoves.push_back({Offset, static_cast<int64_t>(outcome.Unit.size()) - beforeLength});
  return true;
}

}  // namespace velarin

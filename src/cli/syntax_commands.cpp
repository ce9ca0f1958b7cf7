#include "syntax_commands.h"

#include <cstdio>
#include <memory>

#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "document_access.h"
#include "output_flush.h"
#include "syntax/nal_unit_type_names.h"

namespace velarin::cli {
namespace {

// --type takes a number or a name of the NAL list ("SEI", "Sequence parameter set").
bool TypeOption(const TOptions& Options, int32_t& Type) {
  const std::string& text = Options.Values.at("type");
  int64_t number = -1;
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    Options.Integer("type", number);
  } else {
    number = GetNALTypeByName(text);
  }
  if (number < 0 || number > 31) {
    std::fprintf(stderr, "velarin-cli: --type must be a nal_unit_type 0..31 or its name, not \"%s\"\n", text.c_str());
    return false;
  }
  Type = static_cast<int32_t>(number);
  return true;
}

// One row a node in the order the text prints them; a node without a place
// leaves first_bit and bits empty.
void PrintTreeTable(const TSyntaxTree& Tree, TFormat Format) {
  TTableWriter table(stdout, Format, {"depth", "name", "value", "first_bit", "bits"}, {5, 48, 24, 12, 0});
  for (const auto& [node, depth] : Tree.DepthFirst()) {
    const TBitPlace& place = Tree.Place(node);
    table.Row({std::to_string(depth), std::string(Tree.Name(node)), std::string(Tree.Value(node)),
               place.Known() ? std::to_string(place.FirstBit) : "", place.Known() ? std::to_string(place.Bits) : ""});
  }
}

void PrintUnitHeading(int64_t Index, const TH264Map& Map) {
  std::printf("# unit %lld offset %s length %lld nal_unit_type %d\n", static_cast<long long>(Index),
              FormatOffset(Map.Offset).c_str(), static_cast<long long>(Map.NALUnitSize), Map.NALUnitType);
}

}  // namespace

int RunTree(const TOptions& Options) {
  if (Options.Has("offset") == Options.Has("index")) {
    std::fprintf(stderr, "velarin-cli: tree needs exactly one of --offset 0xHEX and --index N\n");
    return 2;
  }
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  int64_t offset = 0;
  if (const int status = ChosenUnitOffset(Options, document, offset); status != 0) return status;
  auto decoder = std::make_unique<TPackDecoder>(document);
  TSyntaxTree tree;
  TPackSelection selection;
  decoder->UpdatePack(offset, tree, selection);
  if (Options.Format == TFormat::Text)
    std::fputs(tree.ToText().c_str(), stdout);
  else
    PrintTreeTable(tree, Options.Format);
  return 0;
}

int RunFind(const TOptions& Options) {
  int32_t type = -1;
  if (!Options.Has("type")) {
    std::fprintf(stderr, "velarin-cli: find needs --type T\n");
    return 2;
  }
  if (!TypeOption(Options, type)) return 2;
  int64_t from = 0;
  if (Options.Has("from") && !Options.Integer("from", from)) return 2;
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  auto decoder = std::make_unique<TPackDecoder>(document);
  TH264Map map;
  ZeroMemoryH264Map(map);
  if (!decoder->SearchNextNALFromPos(type, map, true, from < 0 ? 0 : from)) {
    std::printf("Not found\n");
    return 1;
  }
  std::printf("%s %lld %s\n", FormatOffset(map.Offset).c_str(), static_cast<long long>(map.NALUnitSize),
              GetNALTypeName(map.NALUnitType));
  return 0;
}

int RunDump(const TOptions& Options) {
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  auto decoder = std::make_unique<TPackDecoder>(document);
  TSyntaxTree tree;
  TPackSelection selection;
  TH264Map map;
  for (int64_t index = 0; WaitForRecord(*document.Mapper(), index, map); ++index) {
    // A cut may have taken units the indexer read before it: their reads
    // fail, and the tree would still be the previous unit's.
    if (map.Offset + map.NALUnitSize > document.File().Size()) break;
    PrintUnitHeading(index, map);
    decoder->UpdatePack(map.Offset, tree, selection, map.NALUnitSize);
    std::fputs(tree.ToText().c_str(), stdout);
    KeepOutputError(stdout);
  }
  if (!WaitForIndexer(Options, *document.Mapper())) return 1;
  return ReportShrink(Options, document) ? 1 : 0;
}

}  // namespace velarin::cli

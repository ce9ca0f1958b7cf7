// Every element node knows its place: the bits there, read from the file by
// a reader of the test's own that steps over the 03 bytes itself, decode to
// the value the node shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bit_writer.h"
#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "file_bits.h"
#include "fixtures.h"
#include "index/h264_mapper_thread.h"
#include "nal_split.h"

namespace velarin {
namespace {

struct TOpenedStream {
  explicit TOpenedStream(const std::string& Path) : bytes(test::ReadWholeFile(Path)) {
    loaded = document.LoadFile(Path, true);
    while (loaded && !document.Mapper()->Finished() && document.Mapper()->Running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    decoder = std::make_unique<TPackDecoder>(document);
  }
  std::vector<uint8_t> bytes;
  bool loaded = false;
  TVelarinDocument document;
  std::unique_ptr<TPackDecoder> decoder;
  // The tree of the slice at Unit with its slice_data( ) node opened into
  // macroblocks: that node, or kNoNode when the unit or the node fails.
  TNodeId OpenSliceData(const test::TNALSpan& Unit, TSyntaxTree& Tree) {
    TPackSelection selection;
    if (!decoder->UpdatePack(static_cast<int64_t>(Unit.Offset), Tree, selection)) return kNoNode;
    for (TNodeId n = 0; n < Tree.Count(); ++n)
      if (Tree.Text(n) == "slice_data( )") return decoder->FillDeferred(Tree, n, [](int32_t) {}) ? n : kNoNode;
    return kNoNode;
  }
};

std::optional<int64_t> Number(std::string_view Text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (error != std::errc() || (end != Text.data() + Text.size() && *end != ' ')) return std::nullopt;
  return value;
}

// The width a node shows: its bit count, -1 for "v bits", nullopt for another tail.
std::optional<int64_t> ShownWidth(std::string_view Bits) {
  if (Bits == "v bits") return -1;
  const size_t blank = Bits.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  if (Bits.substr(blank) != " bit" && Bits.substr(blank) != " bits") return std::nullopt;
  return Number(Bits.substr(0, blank));
}

// What the bits at a place decode to in its code, and how many RBSP bits that took.
struct TDecoded {
  std::optional<int64_t> Value;
  int64_t Taken = 0;
};

TDecoded Decode(test::TFileBits& Bits, const TBitPlace& Place) {
  TDecoded d;
  switch (Place.Code) {
    case TElementCode::Fixed:
      if (Place.Bits <= 63) {
        if (const auto v = Bits.Read(static_cast<int>(Place.Bits))) d.Value = static_cast<int64_t>(*v);
      } else {
        for (int64_t i = 0; i < Place.Bits; i += 32) Bits.Read(static_cast<int>(std::min<int64_t>(32, Place.Bits - i)));
      }
      break;
    case TElementCode::Ue:
      if (const auto v = Bits.ReadUe()) d.Value = static_cast<int64_t>(*v);
      break;
    case TElementCode::Se:
      d.Value = Bits.ReadSe();
      break;
    case TElementCode::ByteRun: {
      // 0xFF bytes add 255 each; the first other byte ends the value.
      int64_t sum = 0;
      for (;;) {
        const auto byte = Bits.Read(8);
        if (!byte) return d;
        sum += static_cast<int64_t>(*byte);
        if (*byte != 0xFF) break;
      }
      d.Value = sum;
      break;
    }
    default:
      break;
  }
  d.Taken = Bits.Taken();
  return d;
}

struct TTally {
  int Checked = 0;
  std::map<std::string, int> Unplaced;  // element names without a place
};

// Checks every element node of Tree against the file; counts those without a place.
void CheckPlaces(const TSyntaxTree& Tree, test::TFileBits& Bits, TTally& Tally, const std::string& Where) {
  for (TNodeId node = 0; node < Tree.Count(); ++node) {
    if (!Tree.HasValue(node) || Tree.IsPastEnd(node)) continue;
    const std::optional<int64_t> width = ShownWidth(Tree.Bits(node));
    if (!width) continue;
    const std::string name(Tree.Name(node));
    const TBitPlace& place = Tree.Place(node);
    if (!place.Known()) {
      ++Tally.Unplaced[name];
      continue;
    }
    SCOPED_TRACE(Where + " " + Tree.Text(node));
    ASSERT_TRUE(Bits.Seek(place.FirstBit)) << "place outside the unit's payload: " << place.FirstBit;
    if (*width >= 0) {
      EXPECT_EQ(place.Bits, *width);
    }
    const TDecoded decoded = Decode(Bits, place);
    EXPECT_EQ(decoded.Taken, place.Bits);
    EXPECT_EQ(Bits.FileBit(), place.EndBit);
    if (const std::optional<int64_t> shown = Number(Tree.Value(node))) {
      ASSERT_TRUE(decoded.Value.has_value());
      EXPECT_EQ(*decoded.Value, *shown);
    }
    ++Tally.Checked;
  }
}

bool Headerish(int Type) {
  return Type == 6 || Type == 7 || Type == 8 || Type == 15 || Type == 1 || Type == 5 || Type == 2 || Type == 20 ||
         Type == 14 || Type == 9;
}

// The parameter sets, SEI messages and slice headers of a stream (slices up to SliceLimit).
void CheckStream(const std::string& Path, TTally& Tally, int SliceLimit) {
  TOpenedStream opened(Path);
  ASSERT_TRUE(opened.loaded) << Path;
  int slices = 0;
  for (const test::TNALSpan& unit : test::SplitNALUnits(opened.bytes)) {
    if (!Headerish(unit.Type)) continue;
    const bool slice = unit.Type == 1 || unit.Type == 5 || unit.Type == 2 || unit.Type == 20;
    if (slice && ++slices > SliceLimit) continue;
    TSyntaxTree tree;
    TPackSelection selection;
    if (!opened.decoder->UpdatePack(static_cast<int64_t>(unit.Offset), tree, selection)) continue;
    test::TFileBits bits(opened.bytes, unit.Offset, unit.End);
    CheckPlaces(tree, bits, Tally, Path + " @" + std::to_string(unit.Offset));
  }
}

std::string Listed(const std::map<std::string, int>& Names) {
  std::string text;
  for (const auto& [name, count] : Names) text += name + " x" + std::to_string(count) + "\n";
  return text;
}

TEST(ElementPlaces, EveryHeaderElementOfTheConformanceStreamsDecodesAtItsPlace) {
  const std::vector<std::string> files = test::StreamFiles("avc");
  if (files.empty()) GTEST_SKIP() << "conformance streams not available";
  TTally tally;
  for (const std::string& file : files) CheckStream(file, tally, 8);
  EXPECT_GT(tally.Checked, 10000);
  EXPECT_TRUE(tally.Unplaced.empty()) << Listed(tally.Unplaced);
}

TEST(ElementPlaces, EveryHeaderElementOfX264StreamsDecodesAtItsPlace) {
  struct TCase {
    const char* Name;
    const char* Options;
  };
  // VUI with timing and HRD, SEI of buffering, timing and recovery, CABAC and CAVLC, interlaced.
  const TCase cases[] = {
      {"places-cabac.264", "--bframes 2 --keyint 8 --nal-hrd vbr --vbv-maxrate 800 --vbv-bufsize 800 --bitrate 600"},
      {"places-cavlc.264", "--no-cabac --bframes 0 --keyint 4 --weightp 2 --open-gop --pic-struct"},
      {"places-tff.264", "--tff --bframes 1 --keyint 6 --colorprim bt709 --transfer bt709 --colormatrix bt709"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = test::X264Stream(c.Name, c.Options, 12, "176x144");
    if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
    TTally tally;
    CheckStream(path, tally, 100);
    EXPECT_GT(tally.Checked, 200);
    EXPECT_TRUE(tally.Unplaced.empty()) << Listed(tally.Unplaced);
  }
}

// An SPS whose seq_parameter_set_id (6990505) is a ue(v) that begins with 22
// zeros: after the payload's 42 00 1E come 00 00 and a byte 02, so a 03 goes
// in inside the code, at file byte 10.
std::vector<uint8_t> EscapedSps() {
  const uint32_t id = (1u << 22) - 1 + 0x2AAAAA;
  test::TBitWriter w;
  w.u(8, 66).u(8, 0).u(8, 30).ue(id).ue(0).ue(0).ue(0).ue(1).flag(false).ue(0).ue(0);
  w.flag(true).flag(false).flag(false).flag(false).trailing();
  return test::MakeNAL(0x67, w.data());
}

TEST(ElementPlaces, AnElementAcrossAnEmulationPreventionByteCountsOnlyItsOwnBits) {
  const std::vector<uint8_t> unit = EscapedSps();
  ASSERT_EQ(unit[10], 3) << "the 03 lies after the payload's fifth byte";
  TOpenedStream opened(test::WriteFixture("places-escaped-sps.264", unit));
  ASSERT_TRUE(opened.loaded);
  TSyntaxTree tree;
  TPackSelection selection;
  ASSERT_TRUE(opened.decoder->UpdatePack(0, tree, selection));
  TNodeId node = kNoNode;
  for (TNodeId n = 0; n < tree.Count(); ++n)
    if (tree.Name(n) == "seq_parameter_set_id") node = n;
  ASSERT_NE(node, kNoNode);
  const TBitPlace& place = tree.Place(node);
  EXPECT_EQ(place.FirstBit, 8 * 8);  // start code, header byte, three bytes of payload
  EXPECT_EQ(place.Bits, 45);
  EXPECT_EQ(place.EndBit, 8 * 8 + 45 + 8);
  EXPECT_EQ(place.Code, TElementCode::Ue);
  // The element after it starts past the 03 as well.
  const TBitPlace& next = tree.Place(tree.Children(tree.Parent(node))[tree.IndexInParent(node) + 1]);
  EXPECT_EQ(next.FirstBit, place.EndBit);
  test::TFileBits bits(opened.bytes, 0, unit.size());
  TTally tally;
  CheckPlaces(tree, bits, tally, "escaped SPS");
  EXPECT_TRUE(tally.Unplaced.empty()) << Listed(tally.Unplaced);
  EXPECT_EQ(tally.Checked, 24);  // the header's three and the SPS's 21
}

TEST(ElementPlaces, TheTreeCommandListsEveryNodeWithItsPlaceAsCsvAndJson) {
  const std::string path = test::WriteFixture("places-cli-sps.264", EscapedSps());
  std::string text, csv, json;
  const std::string tree = std::string(VELARIN_CLI_PATH) + " tree " + path + " --force --offset 0x0";
  ASSERT_EQ(test::RunCommand(tree, &text), 0);
  ASSERT_EQ(test::RunCommand(tree + " --format csv", &csv), 0);
  ASSERT_EQ(test::RunCommand(tree + " --format json", &json), 0);
  EXPECT_NE(text.find("seq_parameter_set_id"), std::string::npos) << text;
  // A heading line, then one row a line of the text.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), std::count(text.begin(), text.end(), '\n') + 1) << csv;
  for (const char* row : {"depth,name,value,first_bit,bits\n", "0,NAL,,,\n", "1,nal_unit_type,7,35,5\n",
                          "2,seq_parameter_set_data( ),,,\n", "3,level_idc,30 [Level 3.0],56,8\n",
                          "3,seq_parameter_set_id,6990505,64,45\n", "3,log2_max_frame_num_minus4,0,117,1\n"})
    EXPECT_NE(csv.find(row), std::string::npos) << row << csv;
  EXPECT_NE(json.find(R"({"depth": "3", "name": "seq_parameter_set_id", "value": "6990505", "first_bit": "64", )"
                      R"("bits": "45"})"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"x({"depth": "1", "name": "seq_parameter_set_rbsp( )", "value": "", "first_bit": "", )x"
                      R"x("bits": ""})x"),
            std::string::npos)
      << json;
}

// A cell holding commas and quotes is quoted, its quotes doubled: x264's
// settings text in its SEI has both, and runs far past eight characters.
TEST(ElementPlaces, TheTreeCommandQuotesCellsWithCommasAndQuotes) {
  const std::string stream = test::X264Stream("places-cli-x264.264", "--bframes 1", 2, "64x64");
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const std::vector<test::TNALSpan> units = test::SplitNALUnits(test::ReadWholeFile(stream));
  const auto sei = std::find_if(units.begin(), units.end(), [](const test::TNALSpan& u) { return u.Type == 6; });
  ASSERT_NE(sei, units.end());
  const std::string tree = std::string(VELARIN_CLI_PATH) + " tree " + stream + " --index " +
                           std::to_string(sei - units.begin());
  std::string text, csv;
  ASSERT_EQ(test::RunCommand(tree, &text), 0);
  ASSERT_EQ(test::RunCommand(tree + " --format csv", &csv), 0);
  // The settings line of the text, unindented, is the name of a node six deep.
  const size_t from = text.find("\"x264 - core");
  ASSERT_NE(from, std::string::npos) << text;
  const std::string name = text.substr(from, text.find('\n', from) - from);
  ASSERT_NE(name.find(','), std::string::npos) << name;
  std::string quoted = "\"";
  for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  quoted += '"';
  EXPECT_NE(csv.find("\n6," + quoted + ",,,\n"), std::string::npos) << quoted << "\n" << csv;
}

// The descriptor of a CAVLC macroblock element the test can decode by
// itself; the residual blocks (coeff_token to run_before) and PCM samples are
// held to their order only.
enum class TMbCode { Ue, CodedBlockPattern, Se, Flag, Rem, RefIdx, Other };

TMbCode MbCodeOf(std::string_view Name) {
  static const std::pair<std::string_view, TMbCode> kCodes[] = {
      {"mb_skip_run", TMbCode::Ue},
      {"mb_type", TMbCode::Ue},
      {"sub_mb_type", TMbCode::Ue},
      {"intra_chroma_pred_mode", TMbCode::Ue},
      {"coded_block_pattern", TMbCode::CodedBlockPattern},
      {"mb_qp_delta", TMbCode::Se},
      {"mvd_l0", TMbCode::Se},
      {"mvd_l1", TMbCode::Se},
      {"rem_intra4x4_pred_mode", TMbCode::Rem},
      {"rem_intra8x8_pred_mode", TMbCode::Rem},
      {"ref_idx_l0", TMbCode::RefIdx},
      {"ref_idx_l1", TMbCode::RefIdx},
  };
  const std::string_view base = Name.substr(0, Name.find('['));
  for (const auto& [name, code] : kCodes)
    if (base == name) return code;
  return base.ends_with("_flag") ? TMbCode::Flag : TMbCode::Other;
}

// The elements under Node in tree order, with their places.
void Elements(const TSyntaxTree& Tree, TNodeId Node, std::vector<TNodeId>& Out) {
  for (const TNodeId child : Tree.Children(Node)) {
    if (Tree.HasValue(child)) Out.push_back(child);
    Elements(Tree, child, Out);
  }
}

struct TMbTally {
  int Decoded = 0;
  int Ordered = 0;
};

void CheckCavlcMacroblock(const TSyntaxTree& Tree, TNodeId Mb, test::TFileBits& Bits, TMbTally& Tally) {
  std::vector<TNodeId> elements;
  Elements(Tree, Mb, elements);
  int64_t expectedStart = -1;  // where the element before ended
  for (const TNodeId e : elements) {
    SCOPED_TRACE(Tree.Text(Mb) + " / " + Tree.Text(e));
    const TBitPlace& place = Tree.Place(e);
    ASSERT_TRUE(place.Known());
    EXPECT_EQ(place.Code, TElementCode::Cavlc);
    ASSERT_TRUE(Bits.Seek(place.FirstBit));
    if (expectedStart >= 0) {
      EXPECT_EQ(place.FirstBit, expectedStart);
      ++Tally.Ordered;
    }
    const std::optional<int64_t> shown = Number(Tree.Value(e));
    std::optional<int64_t> decoded;
    switch (MbCodeOf(Tree.Name(e))) {
      case TMbCode::Ue:
        if (const auto v = Bits.ReadUe()) decoded = static_cast<int64_t>(*v);
        break;
      case TMbCode::Se:
        decoded = Bits.ReadSe();
        break;
      case TMbCode::Flag:
        if (const auto v = Bits.Read(1)) decoded = static_cast<int64_t>(*v);
        break;
      case TMbCode::Rem:
        if (const auto v = Bits.Read(3)) decoded = static_cast<int64_t>(*v);
        break;
      case TMbCode::RefIdx:
        // te(v): one inverted bit when the largest index is 1, ue(v) otherwise.
        if (place.Bits == 1 && shown && *shown <= 1) {
          if (const auto v = Bits.Read(1)) decoded = static_cast<int64_t>(1 - *v);
        } else if (const auto v = Bits.ReadUe()) {
          decoded = static_cast<int64_t>(*v);
        }
        break;
      case TMbCode::CodedBlockPattern:
        // me(v): a ue(v) codeNum mapped by a table; its length is checked.
        Bits.ReadUe();
        EXPECT_EQ(Bits.Taken(), place.Bits);
        break;
      case TMbCode::Other:
        Bits.Read(0);
        for (int64_t i = 0; i < place.Bits; i += 32) Bits.Read(static_cast<int>(std::min<int64_t>(32, place.Bits - i)));
        break;
    }
    if (decoded) {
      EXPECT_EQ(Bits.Taken(), place.Bits);
      EXPECT_EQ(decoded, shown);
      ++Tally.Decoded;
    }
    EXPECT_EQ(Bits.FileBit(), place.EndBit);
    expectedStart = place.EndBit;
    // The next element starts past a 03 that follows this one.
    while (Bits.IsPreventionByte(static_cast<size_t>(expectedStart / 8))) expectedStart += 8;
  }
}

TEST(ElementPlaces, CavlcMacroblockElementsDecodeAtTheirPlacesOneAfterAnother) {
  std::vector<std::string> paths;
  const std::string x264 =
      test::X264Stream("places-mb-cavlc.264", "--no-cabac --bframes 1 --keyint 4 --8x8dct", 4, "176x144");
  if (!x264.empty()) paths.push_back(x264);
  if (!test::StreamsDir().empty()) paths.push_back(test::StreamsDir() + "/avc/BA_MW_D.264");
  if (paths.empty()) GTEST_SKIP() << "neither x264 nor the conformance streams available";
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    TOpenedStream opened(path);
    ASSERT_TRUE(opened.loaded);
    TMbTally tally;
    int slices = 0;
    for (const test::TNALSpan& unit : test::SplitNALUnits(opened.bytes)) {
      if ((unit.Type != 1 && unit.Type != 5) || ++slices > 3) continue;
      TSyntaxTree tree;
      const TNodeId data = opened.OpenSliceData(unit, tree);
      ASSERT_NE(data, kNoNode);
      test::TFileBits bits(opened.bytes, unit.Offset, unit.End);
      const std::vector<TNodeId> rows = tree.Children(data);
      for (size_t row = 0; row < rows.size() && row < 12; ++row) {
        ASSERT_TRUE(opened.decoder->FillDeferred(tree, rows[row], [](int32_t) {}));
        CheckCavlcMacroblock(tree, rows[row], bits, tally);
      }
    }
    EXPECT_GT(tally.Decoded, 100);
    EXPECT_GT(tally.Ordered, 100);
  }
}

TEST(ElementPlaces, CabacMacroblockElementsHoldTheBitsTheEngineTookInOrder) {
  const std::string path = test::X264Stream("places-mb-cabac.264", "--bframes 1 --keyint 4", 3, "176x144");
  if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  TOpenedStream opened(path);
  ASSERT_TRUE(opened.loaded);
  for (const test::TNALSpan& unit : test::SplitNALUnits(opened.bytes)) {
    if (unit.Type != 5) continue;
    TSyntaxTree tree;
    const TNodeId data = opened.OpenSliceData(unit, tree);
    ASSERT_NE(data, kNoNode);
    int64_t last = 0;
    int64_t bits = 0;
    for (const TNodeId mb : tree.Children(data)) {
      ASSERT_TRUE(opened.decoder->FillDeferred(tree, mb, [](int32_t) {}));
      std::vector<TNodeId> elements;
      Elements(tree, mb, elements);
      for (const TNodeId e : elements) {
        const TBitPlace& place = tree.Place(e);
        SCOPED_TRACE(tree.Text(e));
        ASSERT_TRUE(place.Known());
        EXPECT_EQ(place.Code, TElementCode::Cabac);
        EXPECT_GE(place.FirstBit, last);
        EXPECT_LE(place.EndBit, 8 * static_cast<int64_t>(unit.End));
        last = place.FirstBit;
        bits += place.Bits;
      }
    }
    // The engine's bits of all elements make up the slice data after the header.
    EXPECT_GT(bits, 8 * static_cast<int64_t>(unit.Size()) / 2);
    EXPECT_LE(bits, 8 * static_cast<int64_t>(unit.Size()));
    break;
  }
}

}  // namespace
}  // namespace velarin

// Selecting units of SVC and MVC streams: written streams with every
// extension unit, and the public conformance streams (through VELARIN_STREAMS).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "bit_writer.h"
#include "bitstream/emulation_prevention.h"
#include "document/nal_page.h"
#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "extension_test_support.h"
#include "fixtures.h"
#include "index/h264_mapper_thread.h"
#include "nal_split.h"

namespace velarin::test {
namespace {

namespace fs = std::filesystem;
using V = std::vector<uint8_t>;

struct TUnit {
  int64_t Offset;
  int32_t Length;
  uint32_t Type;
  V Bytes;  // the escaped bytes after the start code
};

// The units of the reference split that have a header byte of their own.
std::vector<TUnit> SplitUnits(const V& Data) {
  std::vector<TUnit> units;
  for (const test::TNALSpan& unit : test::SplitNALUnits(Data))
    if (unit.HasHeader())
      units.push_back({static_cast<int64_t>(unit.Offset), static_cast<int32_t>(unit.Size()),
                       static_cast<uint32_t>(unit.Type), V(Data.begin() + unit.Header(), Data.begin() + unit.End)});
  return units;
}

struct TOpenedStream {
  explicit TOpenedStream(const std::string& Path) {
    loaded = document.LoadFile(Path, true);
    if (loaded)
      while (!document.Mapper()->Finished() && document.Mapper()->Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    decoder = std::make_unique<TPackDecoder>(document);
  }
  std::string Tree(const TUnit& Unit) {
    TSyntaxTree tree;
    TPackSelection selection;
    decoder->UpdatePack(Unit.Offset, tree, selection, Unit.Length);
    return tree.ToText();
  }
  bool loaded = false;
  TVelarinDocument document;
  std::unique_ptr<TPackDecoder> decoder;
};

V Concat(std::initializer_list<V> parts) {
  V out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A two-view stream: SPS, subset SPS (118, view ids 0 and 1), PPS 0 for the
// base view and PPS 1 naming the subset SPS, MVC prefix, IDR slice, MVC slice
// of view 1, SVC prefix, SEI with an mvc_scalable_nesting.
V WrittenStream() {
  TBitWriter sps;
  sps.u(8, 100).u(8, 0).u(8, 30).ue(0).ue(1).ue(0).ue(0).flag(false).flag(false);
  sps.ue(0).ue(0).ue(0).ue(1).flag(false).ue(0).ue(0).flag(true).flag(true).flag(false).flag(false).trailing();
  TBitWriter subset;
  WriteSequenceData(subset, 118);
  subset.flag(true).ue(1).ue(0).ue(1).ue(1).ue(0).ue(0).ue(0).ue(1).ue(0).ue(0).ue(0);
  subset.u(8, 30).ue(0).u(3, 0).ue(1).ue(0).ue(1).ue(1).flag(false).flag(false).trailing();
  const auto pps = [](uint32_t id, uint32_t spsId) {
    TBitWriter w;
    w.ue(id).ue(spsId).flag(false).flag(false).ue(0).ue(0).ue(0).flag(false).u(2, 0).se(0).se(0).se(0);
    w.flag(true).flag(false).flag(false).trailing();
    return MakeNAL(0x68, w.data());
  };
  TBitWriter mvcPrefix;  // svc_extension_flag 0, non_idr 0, view 0, anchor 1
  mvcPrefix.u(1, 0).u(1, 0).u(6, 0).u(10, 0).u(3, 0).u(1, 1).u(1, 0).u(1, 1);
  TBitWriter idr;
  idr.ue(0).ue(7).ue(0).u(4, 0).ue(0).u(4, 0).flag(false).flag(false).se(0).ue(1).trailing();
  TBitWriter mvcSlice;  // view 1, anchor, IDR view component, P slice with one inter-view reference
  mvcSlice.u(1, 0).u(1, 0).u(6, 0).u(10, 1).u(3, 0).u(1, 1).u(1, 1).u(1, 1);
  mvcSlice.ue(0).ue(5).ue(1).u(4, 0).ue(0).u(4, 0).flag(false).flag(true).ue(4).ue(0).ue(3);
  mvcSlice.flag(false).flag(false).se(2).ue(1).trailing();
  TBitWriter svcPrefix;  // svc_extension_flag 1, idr 0, dependency 1, use_ref_base 1
  svcPrefix.u(1, 1).u(1, 0).u(6, 3).u(1, 0).u(3, 1).u(4, 0).u(3, 0).u(1, 1).u(1, 0).u(1, 1).u(2, 3);
  svcPrefix.flag(true).flag(true).ue(0).flag(false).trailing();  // store, one operation 0
  V nested = {0x40};  // mvc_scalable_nesting: operation_point_flag 0, all_view_components_in_au_flag 1
  nested.insert(nested.end(), {39, 1, 0x40});
  V sei = {37, static_cast<uint8_t>(nested.size())};
  sei.insert(sei.end(), nested.begin(), nested.end());
  sei.push_back(0x80);
  return Concat({MakeNAL(0x67, sps.data()), MakeNAL(0x6F, subset.data()), pps(0, 0), pps(1, 1),
                 MakeNAL(0x6E, mvcPrefix.data()), MakeNAL(0x65, idr.data()), MakeNAL(0x74, mvcSlice.data()),
                 MakeNAL(0x4E, svcPrefix.data()), MakeNAL(0x06, sei)});
}

TEST(ExtensionDispatch, EveryExtensionUnitOfAWrittenStream) {
  const V bytes = WrittenStream();
  const std::string path = WriteFixture("extension_units.264", bytes);
  TOpenedStream s(path);
  ASSERT_TRUE(s.loaded);
  const std::vector<TUnit> units = SplitUnits(bytes);
  ASSERT_EQ(units.size(), 9u);
  constexpr int W = 38;
  // MVC prefix: header extension and the childless prefix node.
  const std::string prefix = s.Tree(units[4]);
  EXPECT_NE(prefix.find(Line(2, "view_id", W, "0 (10 bits)")), std::string::npos);
  EXPECT_NE(prefix.find(Text(1, "prefix_nal_unit_rbsp( )")), std::string::npos);
  // MVC slice: view_id 1, the slice header read with the subset SPS and PPS 1.
  const std::string slice = s.Tree(units[6]);
  EXPECT_NE(slice.find(Line(2, "view_id", W, "1 (10 bits)")), std::string::npos) << slice;
  EXPECT_NE(slice.find(Text(1, "slice_layer_extension_rbsp( )") + Text(2, "slice_header()")), std::string::npos);
  EXPECT_NE(slice.find(Line(3, "pic_parameter_set_id", W, "1 (v bits)")), std::string::npos);
  EXPECT_NE(slice.find(Line(4, "abs_diff_view_idx_minus1", W, "0 (v bits)")), std::string::npos) << slice;
  EXPECT_NE(slice.find(Line(3, "slice_qp_delta", W, "2 (v bits)")), std::string::npos);
  // SVC prefix with both header fields and a base marking with one operation.
  const std::string svc = s.Tree(units[7]);
  EXPECT_NE(svc.find(Line(2, "dependency_id", W, "1 (3 bits)")), std::string::npos);
  EXPECT_NE(svc.find(Line(3, "memory_management_base_control_operation[0]", 42, "0 (v bits)")), std::string::npos)
      << svc;
  // SEI: the nested message under the nesting payload node.
  const std::string sei = s.Tree(units[8]);
  EXPECT_NE(sei.find(Text(5, "sei_nesting_zero_bit") + Text(5, "sei_message( )")), std::string::npos) << sei;
  EXPECT_NE(sei.find(Line(8, "max_disparity", 42, "1 (v bits)")), std::string::npos) << sei;
  // Subset SPS: the MVC extension with two view ids.
  EXPECT_NE(s.Tree(units[1]).find(Line(4, "view_id[1]", W, "1 (v bits)")), std::string::npos);
}

fs::path StreamFolder(const char* Category) {
  const char* root = std::getenv("VELARIN_STREAMS");
  if (root == nullptr || !fs::is_directory(fs::path(root) / Category)) return {};
  return fs::path(root) / Category;
}

// Every unit decodes (the sanitizers watch), and every subset SPS agrees with
// the units that follow it: MVC view ids, SVC dependency ids.
void CheckFolder(const char* Category) {
  const fs::path folder = StreamFolder(Category);
  if (folder.empty()) GTEST_SKIP() << "VELARIN_STREAMS is unset or has no " << Category << " folder";
  int subsetSeen = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const V bytes = ReadWholeFile(entry.path().string());
    TOpenedStream s(entry.path().string());
    if (!s.loaded) continue;  // not accepted as a stream (a fixture without SPS)
    TLogCapture quiet;
    const std::vector<TUnit> units = SplitUnits(bytes);
    std::set<uint32_t> viewIds, dependencyIds;
    bool baseView = false;  // a stream may carry dependent views only
    std::vector<std::unique_ptr<Tsubset_seq_parameter_set_rbsp>> subsets;
    for (const TUnit& u : units) {
      const std::string tree = s.Tree(u);
      EXPECT_NE(tree.find("nal_unit_type"), std::string::npos) << entry.path() << " @" << u.Offset;
      baseView = baseView || u.Type == 1 || u.Type == 5 || u.Type == 14;
      // The list's Info column reads a slice extension's type from its raw
      // bytes: it must agree with the decoded header.
      const size_t typeAt = tree.find("slice_type ");
      if (u.Type == 20 && typeAt != std::string::npos) {
        const size_t value = tree.find(": ", typeAt) + 2;
        EXPECT_EQ(UnitSliceType(WithGuard(u.Bytes).data(), static_cast<int64_t>(u.Bytes.size())),
                  std::stoi(tree.substr(value)))
            << entry.path() << " @" << u.Offset;
      }
      if ((u.Type == 14 || u.Type == 20) && u.Bytes.size() >= 4) {
        if ((u.Bytes[1] & 0x80) == 0)
          viewIds.insert((uint32_t{u.Bytes[2]} << 2) | (u.Bytes[3] >> 6));
        else
          dependencyIds.insert((u.Bytes[2] >> 4) & 7u);
      }
      if (u.Type == 15) {
        TRbspReader r([&] {
          V rbsp(u.Bytes.size());
          rbsp.resize(RemoveEmulationPreventionBytes(u.Bytes.data() + 1, static_cast<int32_t>(u.Bytes.size() - 1),
                                                     rbsp.data()));
          return rbsp;
        }());
        subsets.push_back(std::make_unique<Tsubset_seq_parameter_set_rbsp>());
        EXPECT_TRUE(Parse_subset_seq_parameter_set_rbsp(r.reader, *subsets.back())) << entry.path();
      }
    }
    for (const auto& subset : subsets) {
      ++subsetSeen;
      const uint32_t profile = subset->seq_parameter_set_data.profile_idc;
      if (IsMvcProfile(profile)) {
        const Tseq_parameter_set_mvc_extension& mvc = subset->seq_parameter_set_mvc_extension;
        const uint32_t first = baseView ? 0 : 1;
        EXPECT_EQ(viewIds.size(), mvc.num_views_minus1 + 1u - first) << entry.path();
        for (uint32_t i = first; i <= mvc.num_views_minus1 && i < kMaxMvcViews; ++i)
          EXPECT_TRUE(viewIds.count(mvc.view_id[i])) << entry.path() << " view " << mvc.view_id[i];
      }
      if (IsSvcProfile(profile) && subset->svc_vui_parameters_present_flag != 0) {
        const Tsvc_vui_parameters_extension& vui = subset->svc_vui_parameters_extension;
        for (uint32_t i = 0; i <= vui.vui_ext_num_entries_minus1 && i < kMaxSvcVuiEntries; ++i)
          EXPECT_TRUE(vui.vui_ext_dependency_id[i] == 0 || dependencyIds.count(vui.vui_ext_dependency_id[i]))
              << entry.path() << " dependency " << vui.vui_ext_dependency_id[i];
      }
    }
  }
  EXPECT_GT(subsetSeen, 0);
}

// Dumps checked by hand against the H.264 syntax, kept beside the tests.
TEST(ExtensionStreams, GoldenDumps) {
  const fs::path folder = StreamFolder("mvc");
  if (folder.empty()) GTEST_SKIP() << "VELARIN_STREAMS is unset or has no mvc folder";
  const fs::path golden = VELARIN_GOLDEN_DIR;
  for (const char* name : {"mvc_base"}) {
    const fs::path stream = folder / (std::string(name) + ".264");
    if (!fs::exists(stream)) GTEST_SKIP() << stream << " is absent";
    std::string out;
    ASSERT_EQ(RunCommand(std::string(VELARIN_CLI_PATH) + " dump " + stream.string() + " 2>/dev/null", &out), 0);
    const V expected = ReadWholeFile((golden / (std::string(name) + ".dump.txt")).string());
    EXPECT_EQ(out, std::string(expected.begin(), expected.end())) << name;
  }
}

TEST(ExtensionStreams, EveryUnitOfTheMvcStreams) { CheckFolder("mvc"); }
TEST(ExtensionStreams, EveryUnitOfTheSvcStreams) { CheckFolder("svc"); }

}  // namespace
}  // namespace velarin::test

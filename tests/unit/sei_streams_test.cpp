// SEI units of real and hostile streams, split on start codes and unescaped as
// the dispatcher does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bitstream/emulation_prevention.h"
#include "bitstream/start_code.h"
#include "sei_test_util.h"

namespace velarin::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSeiNalUnitType = 6;

// The AVC stream folder, or an empty path when the streams are not here.
fs::path AvcStreams() {
  const char* root = std::getenv("VELARIN_STREAMS");
  if (root == nullptr || !fs::is_directory(fs::path(root) / "avc")) return {};
  return fs::path(root) / "avc";
}

// The RBSP payloads (after the header byte) of every SEI unit of a file.
std::vector<std::vector<uint8_t>> SeiPayloads(const fs::path& File) {
  std::vector<uint8_t> data(fs::file_size(File));
  std::ifstream(File, std::ios::binary)
      .read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  const int64_t size = static_cast<int64_t>(data.size());
  std::vector<std::vector<uint8_t>> payloads;
  for (int64_t at = FindStartCode(data.data(), size, 0); at >= 0;) {
    const TStartCodeSearch unit = FindNextStartCode(data.data() + at, static_cast<int32_t>(size - at));
    const int code = StartCodeLength(data.data() + at, size - at);
    if (unit.Length > code && (data[at + code] & 0x1F) == kSeiNalUnitType) {
      const uint8_t* payload = data.data() + at + code + 1;
      std::vector<uint8_t> rbsp(static_cast<size_t>(unit.Length - code - 1));
      rbsp.resize(RemoveEmulationPreventionBytes(payload, static_cast<int32_t>(rbsp.size()), rbsp.data()));
      payloads.push_back(std::move(rbsp));
    }
    if (!unit.Found) break;
    at += unit.Length;
  }
  return payloads;
}

TEST(SeiStreams, HostileAndTinyUnits) {
  const fs::path avc = AvcStreams();
  if (avc.empty()) GTEST_SKIP() << "VELARIN_STREAMS is unset or has no avc folder";
  const TParameterSets no_vui;  // these streams' SPS has no VUI
  struct TCase {
    const char* File;
    std::string Tree;
  };
  const TCase cases[] = {
      // type 206 with payloadSize 0: the message and its header, no payload
      {"sei_payloadtype_oob.264", N(0, "sei_rbsp( )") + Head(1, 206, 0, "reserved_sei_message( )")},
      // pic_timing of one byte under an SPS without VUI: no element at all
      {"sei_short_payload.264", N(0, "sei_rbsp( )") + Head(1, 1, 1, "pic_timing( )")},
      {"sei_recovery_point.264",
       N(0, "sei_rbsp( )") + Head(1, 6, 1, "recovery_point( )") + L(4, "recovery_frame_cnt", "0 (v bits)") +
           L(4, "exact_match_flag", "1 [True] (1 bit)") + L(4, "broken_link_flag", "0 [False] (1 bit)") +
           L(4, "changing_slice_group_idc", "0 (2 bits)")},
  };
  for (const TCase& c : cases) {
    if (!fs::exists(avc / c.File)) GTEST_SKIP() << c.File << " is absent";
    TLogCapture log;
    const auto payloads = SeiPayloads(avc / c.File);
    ASSERT_EQ(payloads.size(), 1u) << c.File;
    EXPECT_EQ(SeiTreeText(payloads[0], no_vui), c.Tree) << c.File;
    EXPECT_TRUE(log.Lines.empty()) << c.File << ": " << log.Lines.front();
  }
}

TEST(SeiStreams, EverySeiUnitOfTheAvcStreamsParses) {
  const fs::path avc = AvcStreams();
  if (avc.empty()) GTEST_SKIP() << "VELARIN_STREAMS is unset or has no avc folder";
  const TParameterSets no_vui;
  int units = 0;
  for (const auto& entry : fs::directory_iterator(avc)) {
    for (const auto& payload : SeiPayloads(entry.path())) {
      if (payload.size() < 3) continue;  // no room for a message and the trailing byte
      ++units;
      TLogCapture log;
      const auto sei = ParseSei(payload, no_vui);
      EXPECT_GE(sei->FCount, 1u) << entry.path().filename();
      TSyntaxTree tree;
      const TNodeId root = tree.AddChild(kNoNode, "sei_rbsp( )");
      EXPECT_TRUE(Update_TreeView_sei_rbsp(tree, root, *no_vui.SPS, *no_vui.PPS, 6, nullptr, nullptr, *sei));
      EXPECT_EQ(tree.Children(root).size(), sei->FCount + (sei->FMessagesOmitted ? 1 : 0));
      EXPECT_TRUE(log.Lines.empty()) << entry.path().filename() << ": " << log.Lines.front();
    }
  }
  EXPECT_GT(units, 0);
}

}  // namespace
}  // namespace velarin::test

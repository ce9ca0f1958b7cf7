// Every SPS and PPS of real streams: one that x264 writes at test time, checked
// against what its command line asks for, and the conformance streams, checked
// against the picture sizes their manifest records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bitstream/emulation_prevention.h"
#include "bitstream/start_code.h"
#include "parameter_set_test_support.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"

namespace velarin {
namespace {

namespace fs = std::filesystem;
using test::CountTexts;
using test::TLogCapture;
using test::TRbspReader;

bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::vector<uint8_t> bytes(fs::file_size(path));
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// 320x180 is not a whole number of macroblocks high, so x264 crops 12 lines.
std::vector<uint8_t> MakeX264Stream() {
  const char* fixtures = std::getenv("VELARIN_FIXTURES");
  const fs::path folder = fixtures != nullptr ? fs::path(fixtures) : fs::temp_directory_path();
  fs::create_directories(folder);
  const fs::path out = folder / ("parameter-sets-" + std::to_string(getpid()) + ".264");
  const std::string command =
      "ffmpeg -v error -f lavfi -i testsrc2=size=320x180:rate=25 -frames:v 3 -pix_fmt yuv420p -f yuv4mpegpipe - | "
      "x264 --quiet --profile high --level 3.1 --demuxer y4m -o '" +
      out.string() + "' - 2>/dev/null";
  if (std::system(command.c_str()) != 0 || !fs::exists(out)) return {};
  std::vector<uint8_t> bytes = ReadFile(out);
  fs::remove(out);
  return bytes;
}

struct TUnit {
  int type;
  std::vector<uint8_t> rbsp;  // after the header byte
};

// The SPS and PPS units of an Annex B stream, emulation prevention removed.
std::vector<TUnit> ParameterSetUnits(const std::vector<uint8_t>& stream) {
  std::vector<TUnit> units;
  const int64_t size = static_cast<int64_t>(stream.size());
  int64_t at = FindStartCode(stream.data(), size, 0);
  while (at >= 0) {
    const int code = StartCodeLength(stream.data() + at, size - at);
    const int64_t next = FindStartCode(stream.data(), size, at + code);
    const int64_t end = next >= 0 ? next : size;
    const int64_t header = at + code;
    if (header < end && ((stream[header] & 0x1F) == 7 || (stream[header] & 0x1F) == 8)) {
      TUnit unit{stream[header] & 0x1F, std::vector<uint8_t>(static_cast<size_t>(end - header - 1))};
      unit.rbsp.resize(RemoveEmulationPreventionBytes(stream.data() + header + 1,
                                                      static_cast<int32_t>(end - header - 1), unit.rbsp.data()));
      units.push_back(std::move(unit));
    }
    at = next;
  }
  return units;
}

TEST(ParameterSetsX264, EverySpsAndPpsMatchesTheOptions) {
  if (!HaveProgram("ffmpeg") || !HaveProgram("x264")) GTEST_SKIP() << "ffmpeg and x264 are needed for this stream";
  const std::vector<uint8_t> stream = MakeX264Stream();
  ASSERT_FALSE(stream.empty()) << "x264 wrote no stream";
  TLogCapture log;
  int sps_count = 0;
  int pps_count = 0;
  Tseq_parameter_set_rbsp sps{};
  for (const TUnit& unit : ParameterSetUnits(stream)) {
    TRbspReader on(unit.rbsp);
    TSyntaxTree tree;
    if (unit.type == 7) {
      ++sps_count;
      ASSERT_TRUE(Parse_seq_parameter_set_rbsp(on.reader, sps));
      EXPECT_TRUE(Update_TreeView_seq_parameter_set_rbsp(tree, kNoNode, sps));
      const Tseq_parameter_set_data& d = sps.seq_parameter_set_data;
      EXPECT_EQ(d.profile_idc, 100u);
      EXPECT_EQ(d.level_idc, 31u);
      EXPECT_EQ(d.chroma_format_idc, 1u);
      EXPECT_EQ(d.PicWidthInSamplesL, 320);
      EXPECT_EQ(d.PicHeightInMapUnits, 12);
      EXPECT_EQ(d.frame_mbs_only_flag, 1u);
      EXPECT_EQ(d.frame_cropping_flag, 1u);
      EXPECT_EQ(d.frame_crop_bottom_offset, 6u);  // in 2-line units for 4:2:0
      EXPECT_EQ(CountTexts(tree, "profile_idc                                      : 100 [High profile] (8 bits)"), 1);
      EXPECT_EQ(CountTexts(tree, "level_idc                                        : 31 [Level 3.1] (8 bits)"), 1);
      EXPECT_EQ(CountTexts(tree, "pic_width_in_mbs_minus1                          : 19 [320 pixels] (v bits)"), 1);
      EXPECT_EQ(CountTexts(tree, "time_scale                                       : 50 [25 fps] (32 bits)"), 1)
          << tree.ToText();
    } else if (unit.type == 8) {
      ++pps_count;
      ASSERT_GT(sps_count, 0) << "PPS before any SPS";
      auto pps = std::make_unique<Tpic_parameter_set_rbsp>();
      ASSERT_TRUE(Parse_pic_parameter_set_rbsp(on.reader, sps.seq_parameter_set_data.chroma_format_idc, *pps));
      EXPECT_TRUE(
          Update_TreeView_pic_parameter_set_rbsp(tree, kNoNode, sps.seq_parameter_set_data.chroma_format_idc, *pps));
      EXPECT_EQ(pps->seq_parameter_set_id, sps.seq_parameter_set_data.seq_parameter_set_id);
      EXPECT_EQ(pps->entropy_coding_mode_flag, 1u);  // CABAC unless --no-cabac
      EXPECT_TRUE(pps->_more_rbsp_data);
      EXPECT_EQ(pps->transform_8x8_mode_flag, 1u);  // High profile turns on 8x8 transforms
      EXPECT_EQ(tree.DepthFirstTexts().back(), "rbsp_trailing_bits( )");
    }
  }
  EXPECT_GE(sps_count, 1);
  EXPECT_GE(pps_count, 1);
  EXPECT_TRUE(log.Lines.empty());
}

// The displayed size: the coded size less the cropping, in the crop units of the chroma format.
std::pair<int64_t, int64_t> CroppedSize(const Tseq_parameter_set_data& d) {
  const int64_t frame_factor = 2 - static_cast<int64_t>(d.frame_mbs_only_flag);
  const int64_t crop_x = d.ChromaArrayType == 0 ? 1 : d.SubWidthC;
  const int64_t crop_y = (d.ChromaArrayType == 0 ? 1 : d.SubHeightC) * frame_factor;
  const int64_t width =
      int64_t{d.PicWidthInSamplesL} - crop_x * (int64_t{d.frame_crop_left_offset} + d.frame_crop_right_offset);
  const int64_t height = frame_factor * d.PicHeightInMapUnits * 16 -
                         crop_y * (int64_t{d.frame_crop_top_offset} + d.frame_crop_bottom_offset);
  return {width, height};
}

TEST(ParameterSetsConformance, EverySpsAndPpsParsesAndSizesMatchTheManifest) {
  const char* root = std::getenv("VELARIN_STREAMS");
  if (root == nullptr || !fs::is_directory(root)) GTEST_SKIP() << "VELARIN_STREAMS is not set or not a folder";
  std::ifstream manifest(fs::path(root) / "MANIFEST.tsv");
  ASSERT_TRUE(manifest) << "no MANIFEST.tsv";
  std::string line;
  std::getline(manifest, line);  // heading
  int streams = 0;
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
    // Plain AVC streams whose probe found one H.264 track of a known size.
    if (fields.size() < 8 || fields[0] != "avc" || fields[7].find('|') != std::string::npos) continue;
    int width = 0, height = 0;
    const size_t size_at = fields[7].find(',', fields[7].find(',') + 1);
    if (size_at == std::string::npos || std::sscanf(fields[7].c_str() + size_at, ",%d,%d", &width, &height) != 2 ||
        width == 0)
      continue;
    SCOPED_TRACE(fields[1]);
    ++streams;
    TLogCapture log;
    std::map<uint32_t, uint32_t> chroma_format_by_sps;
    bool size_seen = false;
    for (const TUnit& unit : ParameterSetUnits(ReadFile(fs::path(root) / "avc" / fields[1]))) {
      TRbspReader on(unit.rbsp);
      TSyntaxTree tree;
      if (unit.type == 7) {
        Tseq_parameter_set_rbsp sps{};
        ASSERT_TRUE(Parse_seq_parameter_set_rbsp(on.reader, sps));
        ASSERT_TRUE(Update_TreeView_seq_parameter_set_rbsp(tree, kNoNode, sps));
        const Tseq_parameter_set_data& d = sps.seq_parameter_set_data;
        chroma_format_by_sps[d.seq_parameter_set_id] = d.chroma_format_idc;
        size_seen |= CroppedSize(d) == std::pair<int64_t, int64_t>{width, height};
      } else if (unit.type == 8) {
        auto pps = std::make_unique<Tpic_parameter_set_rbsp>();
        // The id comes first; read it to find the governing SPS's chroma format.
        TRbspReader peek(unit.rbsp);
        peek.reader.Read_ue();
        const auto sps = chroma_format_by_sps.find(peek.reader.Read_ue());
        ASSERT_NE(sps, chroma_format_by_sps.end()) << "PPS without its SPS";
        ASSERT_TRUE(Parse_pic_parameter_set_rbsp(on.reader, sps->second, *pps));
        ASSERT_TRUE(Update_TreeView_pic_parameter_set_rbsp(tree, kNoNode, sps->second, *pps));
        EXPECT_EQ(tree.DepthFirstTexts().back(), "rbsp_trailing_bits( )");
      }
    }
    EXPECT_TRUE(size_seen) << "no SPS of " << width << "x" << height;
    EXPECT_TRUE(log.Lines.empty()) << log.Lines.front();
  }
  EXPECT_GT(streams, 50);
}

}  // namespace
}  // namespace velarin

// Every macroblock the slice data reader reads, compared with FFmpeg's
// macroblock maps of the same stream: type, partition, field flag and QP, as
// far as FFmpeg's characters are parse results (see ffmpeg_mb_cell.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/macroblock_walk.h"
#include "ffmpeg_mb_cell.h"
#include "ffmpeg_mb_map.h"
#include "macroblock_fixtures.h"
#include "output_frames.h"
#include "timeline_test_support.h"

namespace velarin::test {
namespace {

constexpr int kShownPerStream = 5;

struct TComparison {
  int64_t Compared = 0;
  int64_t Mismatches = 0;
  int64_t StoppedSlices = 0;  // slices the reader stopped in early
};

TComparison Compare(const std::string& Name, const std::string& Path) {
  TComparison result;
  std::vector<TFfmpegMbMap> maps;
  std::string error;
  if (!FfmpegMbMaps(Path, maps, error)) {
    ADD_FAILURE() << error;
    return result;
  }
  const TTimelineRun run(Path);
  const std::vector<TPictureRecord>& pictures = run.Pictures();
  const TOutputFrames frames = OutputFrames(pictures);
  if (static_cast<int64_t>(maps.size()) != frames.Count) {
    ADD_FAILURE() << "FFmpeg printed " << maps.size() << " maps for our " << frames.Count << " frames";
    return result;
  }
  int shown = 0;
  auto show = [&](const std::string& Line) {
    if (shown++ < kShownPerStream) std::printf("  %s: %s\n", Name.c_str(), Line.c_str());
  };
  const auto records = [&](int64_t Index, TH264Map& Record) { return run.mapper.MapRecord(Index, Record); };
  WalkMacroblocks(run.file, records, run.mapper.MapCount(), [&](const TSliceMacroblocks& s) {
    const size_t picture = static_cast<size_t>(s.Picture);
    if (s.Picture < 0 || picture >= pictures.size()) {
      ADD_FAILURE() << "unit " << s.Unit << ": picture " << s.Picture << " of " << pictures.size();
      return false;
    }
    // The walk numbers pictures as the timeline does.
    EXPECT_LE(pictures[picture].FirstUnit, s.Unit) << "picture " << s.Picture;
    if (picture + 1 < pictures.size()) {
      EXPECT_GT(pictures[picture + 1].FirstUnit, s.Unit) << "picture " << s.Picture;
    }
    const Tslice_header& h = s.Slice->Header;
    if (h.redundant_pic_cnt > 0) return true;  // FFmpeg decodes primary slices only
    const Tseq_parameter_set_data& sps = s.Slice->Sets.SPS->seq_parameter_set_data;
    const TPictureLayout layout{static_cast<int32_t>(sps.pic_width_in_mbs_minus1 + 1), h.field_pic_flag != 0,
                                h.bottom_field_flag != 0,
                                h.field_pic_flag == 0 && sps.mb_adaptive_frame_field_flag != 0};
    const int qpOffset = 6 * static_cast<int>(sps.bit_depth_luma_minus8);
    if (s.Data->Failed) {
      ++result.StoppedSlices;
      const TSliceDataError& e = s.Data->Error;
      show("picture " + std::to_string(s.Picture) + " unit " + std::to_string(s.Unit) + ": stopped at mb " +
           std::to_string(e.mb_addr) + ", bit " + std::to_string(e.bit) + ": " + e.Reason + " (" + e.Clause + ")");
    }
    const TFfmpegMbMap& map = maps[static_cast<size_t>(frames.FrameOf[picture])];
    for (const TMacroblock& mb : s.Data->Macroblocks) {
      const TGridPlace at = FfmpegGridPlace(layout, mb.mb_addr);
      if (at.X >= map.Width || at.Y >= map.Height) {
        ++result.Mismatches;
        show("picture " + std::to_string(s.Picture) + " mb " + std::to_string(mb.mb_addr) + " lies outside the " +
             std::to_string(map.Width) + "x" + std::to_string(map.Height) + " map");
        continue;
      }
      ++result.Compared;
      const TExpectedCell expected = ExpectedFfmpegCell(mb, qpOffset);
      const TFfmpegMbCell& theirs = map.At(at.X, at.Y);
      if (Matches(expected, theirs)) continue;
      ++result.Mismatches;
      show("picture " + std::to_string(s.Picture) + " mb " + std::to_string(mb.mb_addr) + " (" +
           std::to_string(at.X) + "," + std::to_string(at.Y) + "): ours [" + CellText(expected.Cell) + "] " +
           MbTypeName(mb.mb_type) + ", FFmpeg's [" + CellText(theirs) + "]");
    }
    return true;
  });
  return result;
}

TEST(MacroblockFfmpeg, EveryMacroblockMatchesFfmpegsMaps) {
  if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  int64_t total = 0;
  ForEachMacroblockStream([&](const std::string& name, const std::string& path) {
    const TComparison c = Compare(name, path);
    std::printf("%s: %lld macroblocks compared, %lld mismatches, %lld slices stopped early\n", name.c_str(),
                static_cast<long long>(c.Compared), static_cast<long long>(c.Mismatches),
                static_cast<long long>(c.StoppedSlices));
    EXPECT_GT(c.Compared, 0);
    EXPECT_EQ(c.Mismatches, 0);
    EXPECT_EQ(c.StoppedSlices, 0);
    total += c.Compared;
  });
  std::printf("macroblocks compared: %lld\n", static_cast<long long>(total));
  RecordProperty("macroblocks_compared", std::to_string(total));
}

}  // namespace
}  // namespace velarin::test

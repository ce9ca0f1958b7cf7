// The reference marking of real streams against FFmpeg's decoder: with
// "-debug mmco" it prints its short- and long-term references after each
// reference picture is marked; the timeline's marking must hold the same
// frames (frame_num, long-term index) with the same order counts, picture
// after picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fixtures.h"
#include "stream/reference_marking.h"
#include "timeline_test_support.h"

namespace velarin {
namespace {

namespace fs = std::filesystem;

struct TRef {
  int64_t Index;  // frame_num of a short-term reference, LongTermFrameIdx of a long-term one
  bool PocKnown;
  int64_t Poc;
  bool operator<(const TRef& o) const { return std::tie(Index, Poc) < std::tie(o.Index, o.Poc); }
};

struct TState {
  std::vector<TRef> Short, Long;
};

std::string Text(const TState& State) {
  std::ostringstream out;
  out << "short";
  for (const TRef& r : State.Short) out << " fn" << r.Index << "/" << (r.PocKnown ? std::to_string(r.Poc) : "?");
  out << " long";
  for (const TRef& r : State.Long) out << " idx" << r.Index << "/" << r.Poc;
  return out.str();
}

// The states FFmpeg prints after each reference picture's marking, from the
// decoder that decodes the stream (the probing decoder prints before it).
// FFmpeg also prints one after each frame it infers for a gap in frame_num;
// those are left out, as the timeline tells the state after coded pictures.
std::vector<TState> FfmpegStates(const std::string& Stream) {
  std::string out;
  const int status =
      test::RunCommand("ffmpeg -hide_banner -nostdin -threads 1 -debug mmco -i '" + Stream + "' -f null - 2>&1", &out);
  EXPECT_EQ(status, 0) << out.substr(0, 2000);
  std::vector<std::string> lines;
  std::istringstream in(out.substr(std::min(out.size(), out.find("Stream mapping:"))));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::regex prefix(R"(^\[h264 @ (0x[0-9a-f]+)\] (.*)$)");
  const std::regex entry(R"(^(\d+) fn:(-?\d+) poc:(-?\d+) )");
  std::string context;
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, prefix) && m[2] == "short term list:") context = m[1];
  }
  std::vector<TState> states;
  bool marked = false;  // the marking operations of a picture were just printed
  bool gap = false;     // ... of a frame inferred for a gap
  int reading = 0;      // 1 short-term entries, 2 long-term entries
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, prefix) || m[1] != context) continue;
    const std::string body = m[2];
    if (body.rfind("Frame num gap", 0) == 0) gap = true;
    if (body == "no mmco here" || body.rfind("mmco:", 0) == 0) {
      marked = true;
      reading = 0;
      continue;
    }
    if (body == "short term list:") {
      reading = marked && !gap ? 1 : 0;
      if (reading == 1) states.emplace_back();
      if (marked) gap = false;
      marked = false;
      continue;
    }
    if (body == "long term list:") {
      reading = reading == 1 ? 2 : 0;
      continue;
    }
    std::smatch e;
    if (reading == 0 || !std::regex_search(body, e, entry)) {
      reading = 0;
      continue;
    }
    // A frame FFmpeg inferred for a gap has no order count of its own.
    const int64_t poc = std::stoll(e[3]);
    const bool known = poc != INT32_MAX && poc != INT32_MIN;
    if (reading == 1) states.back().Short.push_back({std::stoll(e[2]), known, poc});
    if (reading == 2) states.back().Long.push_back({std::stoll(e[1]), known, poc});
  }
  return states;
}

// The picture of a memory_management_control_operation 5 counts as 0 (a
// frame: its smaller count less itself) for the pictures after it; FFmpeg
// keeps the count it had before the operation, so its count is not compared.
struct TResetPicture {
  bool Known = false;
  TRefFrame Frame{};
  bool Is(const TRefFrame& f) const {
    return Known && f.FrameNum == Frame.FrameNum && f.Poc[0] == Frame.Poc[0] && f.Poc[1] == Frame.Poc[1] &&
           f.Decoded[0] == Frame.Decoded[0] && f.Decoded[1] == Frame.Decoded[1];
  }
};

TState StateOf(const TReferenceMarking& Marking, TResetPicture& Reset) {
  if (Marking.LastHadMMCO5()) {
    Reset.Known = Marking.Frames().size() == 1;
    if (Reset.Known) Reset.Frame = Marking.Frames()[0];
  }
  TState s;
  for (const TRefFrame& f : Marking.Frames()) {
    // FFmpeg counts a frame by its smaller order count, of the fields it holds.
    int64_t poc = INT64_MAX;
    for (int field = 0; field < 2; ++field)
      if (f.Decoded[field]) poc = std::min(poc, f.Poc[field]);
    const bool shortTerm = f.Use[0] == TRefUse::ShortTerm || f.Use[1] == TRefUse::ShortTerm;
    const bool longTerm = f.Use[0] == TRefUse::LongTerm || f.Use[1] == TRefUse::LongTerm;
    const bool known = !f.NonExisting && !Reset.Is(f);
    if (shortTerm) s.Short.push_back({f.FrameNum, known, poc});
    if (longTerm) s.Long.push_back({f.LongTermFrameIdx, known, poc});
  }
  return s;
}

// FFmpeg's order counts may stand at an offset from the stream's (it starts
// each IDR period higher); the offset of a state is that of its references.
bool Same(TState Ours, TState Theirs, std::string& Why) {
  for (TState* s : {&Ours, &Theirs}) {
    std::sort(s->Short.begin(), s->Short.end());
    std::sort(s->Long.begin(), s->Long.end());
  }
  const auto sizes = [&] { return Ours.Short.size() == Theirs.Short.size() && Ours.Long.size() == Theirs.Long.size(); };
  if (!sizes()) {
    Why = "ours " + Text(Ours) + ", FFmpeg's " + Text(Theirs);
    return false;
  }
  bool haveOffset = false;
  int64_t offset = 0;
  bool same = true;
  const auto compare = [&](const std::vector<TRef>& a, const std::vector<TRef>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
      same = same && a[i].Index == b[i].Index;
      if (!a[i].PocKnown || !b[i].PocKnown) continue;
      if (!haveOffset) offset = b[i].Poc - a[i].Poc;
      haveOffset = true;
      same = same && b[i].Poc - a[i].Poc == offset;
    }
  };
  compare(Ours.Short, Theirs.Short);
  compare(Ours.Long, Theirs.Long);
  if (!same) Why = "ours " + Text(Ours) + ", FFmpeg's " + Text(Theirs);
  return same;
}

struct TStreamCase {
  const char* Name;
  const char* File;  // in the conformance folder; empty for the x264 stream
};

void PrintTo(const TStreamCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The stream of Case, or "" with the reason it is not there.
std::string StreamPath(const TStreamCase& Case, std::string& Why) {
  if (*Case.File == 0) {
    // B pyramid with several references: x264 frees the B references with
    // memory management operations. Without weighted P prediction, which
    // names a picture twice in a list on purpose.
    const std::string path = test::X264Stream("refs-pyramid-noweightp.264",
                                              "--bframes 3 --b-pyramid strict --ref 4 --keyint 40 --weightp 0", 90);
    Why = "x264 or ffmpeg not installed";
    return path;
  }
  Why = "conformance streams not available";
  if (test::StreamsDir().empty()) return "";
  const std::string path = test::StreamsDir() + "/avc/" + Case.File;
  Why = path + " not available";
  return fs::exists(path) ? path : "";
}

class MarkingAgainstFfmpeg : public ::testing::TestWithParam<TStreamCase> {};

TEST_P(MarkingAgainstFfmpeg, SameReferencesAfterEveryReferencePicture) {
  if (!test::HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
  std::string why;
  const std::string path = StreamPath(GetParam(), why);
  if (path.empty()) GTEST_SKIP() << why;
  std::vector<TState> ours;
  TResetPicture reset;
  test::TTimelineRun run(path, [&](TPictureTimelineBuilder& Builder) {
    Builder.ObserveMarking([&](const TReferenceMarking& Marking) {
      if (Marking.LastWasReference()) ours.push_back(StateOf(Marking, reset));
    });
  });
  const std::vector<TState> theirs = FfmpegStates(path);
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(ours.size(), theirs.size());
  size_t compared = 0;
  for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i, ++compared) {
    std::string why;
    ASSERT_TRUE(Same(ours[i], theirs[i], why)) << "after reference picture " << i << ": " << why;
  }
  std::cout << "[ marking  ] " << GetParam().Name << ": " << compared << " reference pictures compared\n";
}

// In a conforming stream a list modification names a picture that is there,
// and the lists name each picture once (unless the encoder names one twice
// on purpose, as x264 does for weighted prediction): a missing picture would
// leave a gap before a later entry, a wrong picture number a picture twice.
TEST_P(MarkingAgainstFfmpeg, ModifiedListsNameEveryPictureOnce) {
  std::string why;
  const std::string path = StreamPath(GetParam(), why);
  if (path.empty()) GTEST_SKIP() << why;
  int64_t slices = 0;
  std::vector<std::string> faults;
  test::TTimelineRun run(path, [&](TPictureTimelineBuilder& Builder) {
    Builder.ObserveSliceLists([&](int64_t Index, const TRefPicLists& Lists) {
      if (Lists.List[0].empty()) return;
      ++slices;
      for (const std::vector<TRefEntry>& list : Lists.List) {
        bool gap = false;
        for (size_t i = 0; i < list.size(); ++i) {
          if (!list[i].Present) gap = true;
          bool twice = false;
          for (size_t k = 0; k < i; ++k)
            twice = twice || (list[i].Present && list[k].Present && list[k].LongTerm == list[i].LongTerm &&
                              list[k].Parity == list[i].Parity && list[k].FrameNum == list[i].FrameNum &&
                              list[k].Poc == list[i].Poc);
          if ((gap && list[i].Present) || twice) {
            faults.push_back("unit " + std::to_string(Index) + ": " + RefPicListText(list));
            break;
          }
        }
      }
    });
  });
  EXPECT_GT(slices, 0);
  EXPECT_EQ(faults.size(), 0u) << (faults.empty() ? "" : "the first: " + faults.front());
  std::cout << "[ lists    ] " << GetParam().Name << ": " << slices << " slices\n";
}

constexpr TStreamCase kStreams[] = {
    {"MR1_BT_A", "MR1_BT_A.h264"},
    {"MR1_MW_A", "MR1_MW_A.264"},
    {"MR2_MW_A", "MR2_MW_A.264"},
    {"MR2_TANDBERG_E", "MR2_TANDBERG_E.264"},
    {"MR3_TANDBERG_B", "MR3_TANDBERG_B.264"},
    {"MR4_TANDBERG_C", "MR4_TANDBERG_C.264"},
    {"CVSE2_Sony_B", "CVSE2_Sony_B.264"},
    {"CVSE3_Sony_H", "CVSE3_Sony_H.264"},
    {"CVSEFDFT3_Sony_E", "CVSEFDFT3_Sony_E.264"},
    {"FRExt_MMCO4_Sony_B", "FRExt_MMCO4_Sony_B.264"},
    {"HPCAMAPALQ_BRCM_B", "HPCAMAPALQ_BRCM_B.264"},
    {"x264_b_pyramid", ""},
};

INSTANTIATE_TEST_SUITE_P(Streams, MarkingAgainstFfmpeg, ::testing::ValuesIn(kStreams),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace velarin

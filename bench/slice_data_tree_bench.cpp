// The tree of a 1080p IDR slice as the window builds it: selecting the unit
// (UpdatePack), then opening its slice_data( ) node (FillDeferred: the unit
// read whole, its first 1,024 macroblocks read, one node each; target at
// most 20 ms), then each further part the view fetches as it reaches the
// last node shown (the next 1,024 macroblocks, read on from where the last
// part stopped), then opening the first, the middle and the last
// macroblock's node (its elements, read by reading the slice again up to it). Medians of many runs,
// for a CABAC stream, the same pictures coded with CAVLC, and grainy
// pictures whose IDR slice is several times larger.
// usage: slice_data_tree_bench [STREAM...]
//   (default: build/bench_tree_cabac.264, build/bench_tree_cavlc.264 and
//   build/bench_tree_grain.264, generated)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace velarin;

constexpr int kRuns = 15;

double Milliseconds(Clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Ten 1080p pictures of x264's test pattern at high quality; Grain adds
// moving noise, as film grain does, for a picture of about 450 KB.
bool Generate(const std::string& Path, const char* X264Options, bool Grain) {
  if (std::filesystem::exists(Path)) return true;
  const std::string command = std::string("ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 ") +
                              (Grain ? "-vf noise=alls=6:allf=t " : "") +
                              "-frames:v 10 -pix_fmt yuv420p -f yuv4mpegpipe - | x264 --quiet --demuxer y4m " +
                              X264Options + " -o '" + Path + "' - 2>/dev/null";
  std::printf("generating %s with x264...\n", Path.c_str());
  return std::system(command.c_str()) == 0;
}

TNodeId SliceDataNode(const TSyntaxTree& Tree) {
  for (TNodeId node = 0; node < Tree.Count(); ++node)
    if (Tree.IsDeferred(node) && Tree.Text(node) == "slice_data( )") return node;
  return kNoNode;
}

bool Run(const std::string& Path) {
  TVelarinDocument document;
  if (!document.LoadFile(Path, true)) return false;
  while (!document.Mapper()->Finished() && document.Mapper()->Running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  TH264Map idr{};
  bool found = false;
  for (int64_t i = 0; i < document.Mapper()->MapCount() && !found; ++i) {
    document.Mapper()->MapRecord(i, idr);
    found = idr.NALUnitType == 5;
  }
  if (!found) {
    std::fprintf(stderr, "%s: no IDR slice\n", Path.c_str());
    return false;
  }
  TPackDecoder decoder(document);
  const auto noCount = [](int32_t) {};
  // One selection and opening of slice_data( ): the tree and its node, with the times taken.
  struct TOpened {
    TSyntaxTree Tree;
    TNodeId Node = kNoNode;
    double Select = 0;
    double Open = 0;
    std::vector<double> Parts;  // each further part fetched
  };
  const auto open = [&](TOpened& o) {
    TPackSelection selection;
    auto start = Clock::now();
    decoder.UpdatePack(idr.Offset, o.Tree, selection);
    o.Select = Milliseconds(start);
    o.Node = SliceDataNode(o.Tree);
    if (o.Node == kNoNode) return false;
    start = Clock::now();
    decoder.FillDeferred(o.Tree, o.Node, noCount);
    o.Open = Milliseconds(start);
    while (o.Tree.IsDeferred(o.Node)) {
      start = Clock::now();
      decoder.FillDeferred(o.Tree, o.Node, noCount);
      o.Parts.push_back(Milliseconds(start));
    }
    return true;
  };
  std::vector<double> selects, opens;
  std::vector<std::vector<double>> parts;
  size_t macroblocks = 0, first = 0;
  for (int i = 0; i < kRuns; ++i) {
    TOpened o;
    if (!open(o)) {
      std::fprintf(stderr, "%s: the IDR slice has no slice_data( ) node\n", Path.c_str());
      return false;
    }
    selects.push_back(o.Select);
    opens.push_back(o.Open);
    macroblocks = o.Tree.Children(o.Node).size();
    parts.resize(o.Parts.size());
    for (size_t p = 0; p < o.Parts.size(); ++p) parts[p].push_back(o.Parts[p]);
  }
  {
    TOpened o;
    TPackSelection selection;
    decoder.UpdatePack(idr.Offset, o.Tree, selection);
    o.Node = SliceDataNode(o.Tree);
    decoder.FillDeferred(o.Tree, o.Node, noCount);
    first = o.Tree.Children(o.Node).size();
  }
  std::printf("%s: IDR slice of %lld bytes, %zu macroblock nodes\n", Path.c_str(),
              static_cast<long long>(idr.NALUnitSize), macroblocks);
  std::printf("  select (UpdatePack) %8.2f ms\n  open slice_data( )  %8.2f ms, %zu nodes (target <= 20 ms)\n",
              Median(selects), Median(opens), first);
  for (size_t p = 0; p < parts.size(); ++p) std::printf("  fetch part %zu        %8.2f ms\n", p + 2, Median(parts[p]));
  const struct {
    const char* Name;
    size_t Index;
  } picks[] = {{"first", 0}, {"middle", macroblocks / 2}, {"last", macroblocks - 1}};
  for (const auto& pick : picks) {
    std::vector<double> times;
    size_t elements = 0;
    for (int i = 0; i < kRuns; ++i) {
      TOpened o;
      open(o);
      const TNodeId mb = o.Tree.Children(o.Node)[pick.Index];
      const auto start = Clock::now();
      decoder.FillDeferred(o.Tree, mb, noCount);
      times.push_back(Milliseconds(start));
      elements = o.Tree.Children(mb).size();
    }
    std::printf("  open the %-6s macroblock %6.2f ms (%zu elements)\n", pick.Name, Median(times), elements);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths(argv + 1, argv + argc);
  if (paths.empty()) {
    paths = {"build/bench_tree_cabac.264", "build/bench_tree_cavlc.264", "build/bench_tree_grain.264"};
    if (!Generate(paths[0], "--crf 16", false) || !Generate(paths[1], "--crf 16 --no-cabac", false) ||
        !Generate(paths[2], "--crf 18", true))
      return 1;
  }
  for (const std::string& path : paths)
    if (!Run(path)) return 1;
  return 0;
}

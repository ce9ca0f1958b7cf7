// Selection latency of a coded slice extension (subset SPS lookup and parse
// included) beside that of an ordinary slice, in an MVC stream: the median of
// many TPackDecoder::UpdatePack calls.
//
//   extension_select_bench [FILE] [RUNS]
// FILE defaults to $VELARIN_STREAMS/mvc/MVCRP_2.264.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"
#include "log.h"

using namespace velarin;

namespace {

// The offset and length of the first unit of Type after the first 10 % of the file.
bool FindUnit(TVelarinDocument& Document, int32_t Type, TH264Map& Found) {
  const int64_t from = Document.FileSize() / 10;
  return Document.Mapper()->GetH264NextMapRecord(from, Found, true, Type);
}

double MedianMicroseconds(TPackDecoder& Decoder, const TH264Map& Unit, int Runs) {
  std::vector<double> times;
  times.reserve(static_cast<size_t>(Runs));
  for (int i = 0; i < Runs; ++i) {
    TSyntaxTree tree;
    TPackSelection selection;
    const auto start = std::chrono::steady_clock::now();
    Decoder.UpdatePack(Unit.Offset, tree, selection, static_cast<int32_t>(Unit.NALUnitSize));
    const auto stop = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  SetLogToStderr(false);
  std::string file;
  if (argc > 1) {
    file = argv[1];
  } else if (const char* root = std::getenv("VELARIN_STREAMS")) {
    file = std::string(root) + "/mvc/MVCRP_2.264";
  } else {
    std::fprintf(stderr, "usage: extension_select_bench FILE [RUNS] (or set VELARIN_STREAMS)\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 501;
  TVelarinDocument document;
  if (!document.LoadFile(file, true)) {
    std::fprintf(stderr, "cannot open %s\n", file.c_str());
    return 1;
  }
  while (!document.Mapper()->Finished() && document.Mapper()->Running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  TPackDecoder decoder(document);
  TH264Map extension, slice;
  if (!FindUnit(document, 20, extension) || !FindUnit(document, 1, slice)) {
    std::fprintf(stderr, "%s has no coded slice extension or no ordinary slice\n", file.c_str());
    return 1;
  }
  const double extensionUs = MedianMicroseconds(decoder, extension, runs);
  const double sliceUs = MedianMicroseconds(decoder, slice, runs);
  std::printf("file: %s, runs: %d\n", file.c_str(), runs);
  std::printf("coded slice extension (type 20, %lld bytes): median %.1f us\n",
              static_cast<long long>(extension.NALUnitSize), extensionUs);
  std::printf("ordinary slice        (type 1, %lld bytes): median %.1f us\n", static_cast<long long>(slice.NALUnitSize),
              sliceUs);
  std::printf("ratio: %.2f\n", extensionUs / sliceUs);
  return 0;
}

// Streams for the macroblock comparison with FFmpeg. The x264 ones between them use every kind of macroblock the slice data
// reader meets: B pyramids, weighted prediction, temporal and spatial direct,
// every partition, CAVLC with B slices, MBAFF with real field pairs, lossless
// 4:4:4, monochrome, many slices, 4:2:2 and 10 bits. Small and made at test
// time, once per build.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velarin::test {

struct TMacroblockFixture {
  const char* Name;
  const char* X264Options;
  int Frames;
  const char* Size;
  const char* PixelFormat;
  const char* Filter;  // ffmpeg video filters before x264, "" for none
  int ConstantQp;      // QP'Y of every macroblock but I_PCM, -1 when it varies
  bool TenBits;
};

const std::vector<TMacroblockFixture>& MacroblockFixtures();

// The streams the macroblock comparison with FFmpeg reads: conformance
// streams FFmpeg decodes, by name, then the names of the x264 fixtures.
const std::vector<std::string>& MacroblockStreams();
// Calls Visit with the name and path of each of them that is at hand, under
// a trace of its name; prints those that are not and why.
void ForEachMacroblockStream(const std::function<void(const std::string& Name, const std::string& Path)>& Visit);

// The stream of Fixture; "" with Skip saying why when x264 or ffmpeg is
// missing or the installed x264 cannot write it.
std::string MakeMacroblockFixture(const TMacroblockFixture& Fixture, std::string& Skip);

}  // namespace velarin::test

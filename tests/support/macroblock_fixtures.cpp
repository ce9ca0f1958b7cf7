/*
 * Lists the streams whose macroblocks are checked: public conformance streams under
 * VELARIN_STREAMS/avc, and x264 fixtures built on demand. MacroblockFixtures holds the x264
 * settings, and MacroblockStreams appends the fixture names to the conformance names.
 * ForEachMacroblockStream resolves each name to a path through MacroblockStreamPath. It calls
 * Visit for each stream that is found and prints a skip reason for the others.
 */
#include "macroblock_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "fixtures.h"

namespace velarin::test {
namespace {

// Finds the "Output bit depth:" line in x264's full help and checks whether it mentions 10. The
// line runs up to the next newline, or to the end of the text.
bool X264WritesTenBits() {
  std::string help;
  RunCommand("x264 --fullhelp 2>&1", &help);
  const size_t at = help.find("Output bit depth:");
  return at != std::string::npos && help.substr(at, help.find('\n', at) - at).find("10") != std::string::npos;
}

}  // namespace

const std::vector<TMacroblockFixture>& MacroblockFixtures() {
  // Constant QP with equal I, P and B ratios gives every macroblock one QP.
  static const std::vector<TMacroblockFixture> kFixtures = {
      {"mb-pyramid.264", "--bframes 3 --b-pyramid normal --qp 26", 20, "352x288", "yuv420p", "", -1, false},
      {"mb-weighted.264", "--bframes 2 --weightp 2 --weightb --ref 3", 20, "352x288", "yuv420p",
       "fade=in:0:12", -1, false},
      {"mb-direct-temporal.264", "--bframes 3 --direct temporal --b-pyramid none", 16, "176x144", "yuv420p", "", -1,
       false},
      {"mb-direct-spatial.264", "--bframes 3 --direct spatial", 16, "176x144", "yuv420p", "", -1, false},
      {"mb-partitions.264", "--bframes 2 --partitions all --8x8dct --subme 9 --trellis 2", 16, "352x288", "yuv420p",
       "", -1, false},
      {"mb-cavlc-b.264", "--no-cabac --bframes 3 --partitions all --qp 30 --ipratio 1 --pbratio 1", 16, "176x144",
       "yuv420p", "", 30, false},
      {"mb-mbaff.264", "--tff --bframes 2 --partitions all", 12, "352x288", "yuv420p",
       "tinterlace=mode=interleave_top", -1, false},
      {"mb-mbaff-cavlc.264", "--tff --no-cabac --bframes 2", 10, "352x288", "yuv420p",
       "tinterlace=mode=interleave_top", -1, false},
      {"mb-lossless-444.264", "--qp 0 --output-csp i444 --bframes 2", 10, "176x144", "yuv444p", "", 0, false},
      {"mb-mono.264", "--output-csp i400 --bframes 2", 12, "176x144", "gray", "", -1, false},
      {"mb-slices.264", "--slices 8 --bframes 2 --qp 28 --ipratio 1 --pbratio 1", 12, "352x288", "yuv420p", "", 28,
       false},
      {"mb-422.264", "--output-csp i422 --bframes 2", 12, "176x144", "yuv422p", "", -1, false},
      {"mb-10bit.264", "--output-depth 10 --bframes 2 --qp 34 --ipratio 1 --pbratio 1", 12, "176x144",
       "yuv420p10le", "", 34, true},
      {"mb-10bit-cavlc.264", "--output-depth 10 --no-cabac --bframes 2", 12, "176x144", "yuv420p10le", "", -1, true},
  };
  return kFixtures;
}

std::string MakeMacroblockFixture(const TMacroblockFixture& Fixture, std::string& Skip) {
  // Missing tools make the stream a skip with a reason, not a failure.
  if (!HaveProgram("x264") || !HaveProgram("ffmpeg")) {
    Skip = "x264 or ffmpeg is not installed";
    return "";
  }
  // Only entries marked as 10-bit need this help check.
  if (Fixture.TenBits && !X264WritesTenBits()) {
    Skip = "the installed x264 writes no 10-bit streams (x264 --fullhelp)";
    return "";
  }
  // A failing command returns "" with a test failure already added by X264Stream.
  return X264Stream(Fixture.Name, Fixture.X264Options, Fixture.Frames, Fixture.Size, Fixture.PixelFormat,
                    Fixture.Filter);
}

const std::vector<std::string>& MacroblockStreams() {
  // The list is built once, on the first call.
  static const std::vector<std::string> kStreams = [] {
    std::vector<std::string> names = {
        // CAVLC
        "BA2_Sony_F.264", "BA3_SVA_C.264", "CVBS3_Sony_C.264", "SL1_SVA_B.264", "MR2_TANDBERG_E.264",
        "HCMP1_HHI_A.264", "CI1_FT_B.264", "cavlc_mot_frm0_full_B.264",
        // CABAC
        "CABA3_SVA_B.264", "CABA3_TOSHIBA_E.264", "CABACI3_Sony_B.264", "CACQP3_Sony_D.264", "CANL4_SVA_B.264",
        "cabac_mot_frm0_full.264", "Cisco_Men_whisper_640x320_CABAC_Bframe_9.264",
        // I_PCM
        "CVPCMNL1_SVA_C.264", "QCIF_2P_I_allIPCM.264",
        // field pictures and MBAFF
        "HCAFF1_HHI.264", "CVSEFDFT3_Sony_E.264", "freh6.264", "HCAMFF1_HHI.264", "FREXT01_JVC_D.264",
        "FREXT02_JVC_C.264", "FRExt2_Panasonic.avc", "FRExt4_Panasonic.avc", "HPCAMAPALQ_BRCM_B.264",
        // 8x8 transform, monochrome, weighted prediction, 10 bits
        "Freh1_B.264", "FRExt3_Panasonic_E.264", "HPCVMOLQ_BRCM_B.264", "HPCAMOLQ_BRCM_B.264",
        "test_scalinglist_jm.264", "PPH10I1_Panasonic_A.264", "PPH10I7_Panasonic_A.264"};
    // Fixture names come after the conformance names.
    for (const TMacroblockFixture& fixture : MacroblockFixtures()) names.emplace_back(fixture.Name);
    return names;
  }();
  return kStreams;
}

namespace {

// The path of one of them; "" with Skip saying why when it is not there.
std::string MacroblockStreamPath(const std::string& Name, std::string& Skip) {
  // Fixture names are matched first, so a fixture is built even without VELARIN_STREAMS.
  for (const TMacroblockFixture& fixture : MacroblockFixtures())
    if (Name == fixture.Name) return MakeMacroblockFixture(fixture, Skip);
  if (StreamsDir().empty()) {
    Skip = "VELARIN_STREAMS is not available";
    return "";
  }
  // Conformance streams are looked up by name in the avc folder only.
  const std::string path = StreamsDir() + "/avc/" + Name;
  if (!std::filesystem::exists(path)) {
    Skip = "not among the streams";
    return "";
  }
  return path;
}

}  // namespace

void ForEachMacroblockStream(const std::function<void(const std::string& Name, const std::string& Path)>& Visit) {
  for (const std::string& name : MacroblockStreams()) {
    // Attaches the stream name to every failure reported inside Visit.
    SCOPED_TRACE(name);
    std::string skip;
    const std::string path = MacroblockStreamPath(name, skip);
    // A stream that cannot be found or built is printed as skipped and is not visited.
    if (path.empty())
      std::printf("%s: skipped, %s\n", name.c_str(), skip.c_str());
    else
      Visit(name, path);
  }
}

}  // namespace velarin::test

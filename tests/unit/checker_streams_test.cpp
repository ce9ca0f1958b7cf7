// The conformance checker over the public conformance streams and x264
// streams: no error on a conforming stream (and only the warnings listed here,
// each with why it is right), and the error that fits on each stream the
// manifest describes as damaged or malformed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "checker_test_support.h"
#include "fixtures.h"

namespace velarin {
namespace {

struct TManifestEntry {
  std::string File;
  std::string Note;
};

std::vector<TManifestEntry> AvcManifest() {
  std::vector<TManifestEntry> entries;
  const std::string dir = test::StreamsDir();
  if (dir.empty()) return entries;
  std::ifstream manifest(dir + "/MANIFEST.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) fields.push_back(field);
    if (fields.size() >= 7 && fields[0] == "avc") entries.push_back({dir + "/avc/" + fields[1], fields[6]});
  }
  return entries;
}

// Conformance material, as the manifest's notes name it.
bool Conforming(const TManifestEntry& Entry) {
  return Entry.Note.rfind("JVT", 0) == 0 || Entry.Note.rfind("openh264 test stream", 0) == 0;
}

std::string BaseName(const std::string& Path) { return Path.substr(Path.find_last_of('/') + 1); }

// Warnings a conforming stream may rightly get: file, clause, and why.
struct TExpectedWarning {
  const char* File;
  const char* Clause;
  const char* Reason;
};
const TExpectedWarning kExpectedWarnings[] = {
    {"FRExt2_Panasonic.avc", "7.3.2.5",
     "its end of sequence units carry a 0x80 byte, but end_of_seq_rbsp( ) is empty; decoders ignore the byte"},
    {"FRExt2_Panasonic.avc", "7.3.2.6", "likewise its end of stream unit (end_of_stream_rbsp( ) is empty)"},
    {"FRExt4_Panasonic.avc", "7.3.2.5", "the same 0x80 byte in its end of sequence unit"},
    {"FRExt4_Panasonic.avc", "7.3.2.6", "the same 0x80 byte in its end of stream unit"},
    {"VID_1280x720_cabac_temporal_direct.264", "7.4.2.11",
     "made by x264, whose CABAC flush leaves a 1 among the alignment bits after some slices' rbsp_stop_one_bit"},
};

bool WarningExpected(const std::string& File, const TCheckMessage& Message) {
  for (const TExpectedWarning& w : kExpectedWarnings)
    if (File == w.File && Message.Clause == w.Clause) return true;
  return false;
}

TEST(CheckerStreams, ConformingStreamsHaveNoErrorsAndOnlyTheListedWarnings) {
  const std::vector<TManifestEntry> entries = AvcManifest();
  if (entries.empty()) GTEST_SKIP() << "VELARIN_STREAMS is not set or holds no manifest";
  int checked = 0;
  for (const TManifestEntry& entry : entries) {
    if (!Conforming(entry)) continue;
    const test::TCollectedFindings findings = test::CheckFile(entry.File);
    const std::string name = BaseName(entry.File);
    EXPECT_EQ(findings.Text(TCheckType::Error), "") << name;
    for (const TCheckMessage& m : findings.OfType(TCheckType::Warning))
      EXPECT_TRUE(WarningExpected(name, m)) << name << ": " << FormatCheckMessage(m);
    EXPECT_FALSE(findings.OfType(TCheckType::Info).empty()) << name << " has no summary";
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

}  // namespace
}  // namespace velarin

namespace velarin {
namespace {

// The manifest's damaged and malformed streams, each with the clause of the error that fits.
struct TMalformed {
  const char* File;
  TCheckGroup Group;
  const char* Clause;
  const char* Text;  // a piece of the expected finding
};
const TMalformed kMalformed[] = {
    {"BA_MW_D_IDR_LOST.264", TCheckGroup::AccessUnitOrder, "7.4.1.2.2", "begins with a non-IDR picture"},
    {"BA_MW_D_P_LOST.264", TCheckGroup::Slice, "7.4.3", "gaps_in_frame_num_value_allowed_flag is 0"},
    {"missing-ps.264", TCheckGroup::ParameterSets, "7.4.1.2.1", "which was never sent"},
    {"missing-ps.264", TCheckGroup::ParameterSets, "7.4.1.2.1", "before any subset SPS"},
    // A lone SEI (reserved payloadType 206, payloadSize 0): an access unit without its picture.
    {"sei_payloadtype_oob.264", TCheckGroup::AccessUnitOrder, "7.4.1.2.3", "without a primary coded picture"},
    // pic_timing under an SPS without VUI, where no picture timing SEI may be.
    {"sei_short_payload.264", TCheckGroup::Sei, "D.2.3", "pic_timing is present"},
    {"vui_overread.264", TCheckGroup::Nal, "7.4.1.1", "needs more bits than the unit holds"},
};

TEST(CheckerStreams, DamagedAndMalformedStreamsGetTheErrorThatFits) {
  const std::string dir = test::StreamsDir();
  if (dir.empty()) GTEST_SKIP() << "VELARIN_STREAMS is not set";
  for (const TMalformed& m : kMalformed) {
    const test::TCollectedFindings findings = test::CheckFile(dir + "/avc/" + m.File);
    const std::vector<TCheckMessage> errors = findings.OfType(TCheckType::Error);
    const bool found = std::any_of(errors.begin(), errors.end(), [&](const TCheckMessage& e) {
      return e.Group == m.Group && e.Clause == m.Clause && e.Text.find(m.Text) != std::string::npos;
    });
    EXPECT_TRUE(found) << m.File << " lacks " << m.Clause << " \"" << m.Text << "\"; it got:\n"
                       << findings.Text(TCheckType::Error);
  }
}

// x264 streams of several encoder settings: conforming, so neither errors nor
// warnings but the one on x264's CABAC flush.
TEST(CheckerStreams, X264StreamsHaveNoFindingsButInfos) {
  struct TCase {
    const char* Name;
    const char* Options;
  };
  const TCase cases[] = {
      {"checker-baseline.264", "--profile baseline --keyint 10"},
      {"checker-pyramid.264", "--bframes 3 --b-pyramid normal --ref 4 --weightp 2 --keyint 12"},
      {"checker-interlaced.264", "--tff --bframes 2 --keyint 10"},
      {"checker-idr-only.264", "--keyint 1"},
      {"checker-cbr.264", "--nal-hrd cbr --bitrate 400 --vbv-maxrate 400 --vbv-bufsize 800 --keyint 10"},
      {"checker-slices.264", "--slices 3 --aud --bframes 1 --keyint 10 --pic-struct"},
  };
  for (const TCase& c : cases) {
    const std::string file = test::X264Stream(c.Name, c.Options, 30);
    if (file.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
    const test::TCollectedFindings findings = test::CheckFile(file);
    EXPECT_EQ(findings.Text(TCheckType::Error), "") << c.Options;
    EXPECT_EQ(findings.TextButX264Flush(TCheckType::Warning), "") << c.Options;
  }
}

}  // namespace
}  // namespace velarin

namespace velarin {
namespace {

// The multiview and scalable streams: the checker reads their base layer and
// the units it knows, and must end every one with its summary.
TEST(CheckerStreams, MvcAndSvcStreamsEndWithTheirSummary) {
  std::vector<std::string> files = test::StreamFiles("mvc");
  const std::vector<std::string> svc = test::StreamFiles("svc");
  files.insert(files.end(), svc.begin(), svc.end());
  if (files.empty()) GTEST_SKIP() << "VELARIN_STREAMS is not set";
  for (const std::string& file : files) {
    const test::TCollectedFindings findings = test::CheckFile(file);
    const bool summary = std::any_of(findings.Messages.begin(), findings.Messages.end(), [](const TCheckMessage& m) {
      return m.Type == TCheckType::Info && m.Text.find(" NAL units, ") != std::string::npos;
    });
    EXPECT_TRUE(summary) << file;
  }
}

}  // namespace
}  // namespace velarin

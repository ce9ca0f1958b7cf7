// The real Halvern.zebl module, loaded and run by the validation host as the
// window and the command line run it: its name and kind, findings that carry
// the unit offset, frame and clause, the check-group interface, Stop during a
// run, and a file that cannot be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "fixtures.h"
#include "nal_split.h"
#include "validation/utf16_text.h"
#include "validation/validation_session.h"

namespace velarin {
namespace {

const std::string kPluginDir = VELARIN_PLUGIN_DIR;

std::string CleanStream() { return test::X264Stream("halvern-clean.264", "--bframes 2 --keyint 12", 24); }

struct TRun {
  TValidationSession::TStartResult Result;
  std::vector<TCustomReport> Reports;
};

TRun RunHalvern(const std::string& File, const std::function<void(ICalvexControl&)>& Prepare = {},
                const std::function<void(TValidationSession&)>& OnPoll = {}) {
  TValidationSession session(kPluginDir, 0x200, File, -1);
  session.LoadValidationModules();
  EXPECT_EQ(session.Modules().size(), 1u);
  if (session.Modules().empty()) return {TValidationSession::TStartResult::NoModulesSelected, {}};
  if (Prepare) Prepare(*session.Modules()[0].Module->Control());
  TValidationHooks hooks;
  hooks.PollMilliseconds = 1;
  if (OnPoll) hooks.ProcessMessages = [&] { OnPoll(session); };
  const auto result = session.StartValidation(hooks);
  return {result, session.Reports()};
}

int Count(const std::vector<TCustomReport>& Reports, int32_t Type) {
  int n = 0;
  for (const TCustomReport& r : Reports) n += r.ReportType == Type;
  return n;
}

// Warnings but the one x264's CABAC flush earns every stream it makes (a 1
// among the alignment bits after some slices' rbsp_stop_one_bit).
int WarningsButX264Flush(const std::vector<TCustomReport>& Reports) {
  int n = 0;
  for (const TCustomReport& r : Reports) n += r.ReportType == 2 && r.ReportMessage.find("H.264 7.4.2.11:") == std::string::npos;
  return n;
}

ICalvexCheckGroups* CheckGroupsOf(ICalvexControl& Control) {
  void* object = nullptr;
  EXPECT_EQ(Control.QueryInterface(IID_ICalvexCheckGroups, &object), S_OK_RESULT);
  return static_cast<ICalvexCheckGroups*>(object);
}

TEST(HalvernModule, LoadsAsTheAvcKindAndReportsAConformingStream) {
  const std::string file = CleanStream();
  if (file.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
  TValidationSession session(kPluginDir, 0x200, file, -1);
  session.LoadValidationModules();
  ASSERT_EQ(session.Modules().size(), 1u);
  EXPECT_EQ(session.Modules()[0].Module->Name(), "Halvern");
  EXPECT_EQ(session.Modules()[0].Kind, 0x200u);
  EXPECT_TRUE(session.Modules()[0].Checked);

  const TRun run = RunHalvern(file);
  EXPECT_EQ(run.Result, TValidationSession::TStartResult::Done);
  EXPECT_EQ(Count(run.Reports, 3), 0);
  EXPECT_EQ(WarningsButX264Flush(run.Reports), 0);
  ASSERT_GE(Count(run.Reports, 1), 2);
  for (const TCustomReport& r : run.Reports) {
    EXPECT_EQ(r.Module, 0x200);
    EXPECT_EQ(r.StreamID, 0);
    EXPECT_EQ(r.ReportMessage.rfind("0x", 0), 0u) << r.ReportMessage;
    EXPECT_NE(r.ReportMessage.find(", frame "), std::string::npos) << r.ReportMessage;
    EXPECT_NE(r.ReportMessage.find(", H.264 "), std::string::npos) << r.ReportMessage;
  }
  EXPECT_TRUE(std::any_of(run.Reports.begin(), run.Reports.end(), [](const TCustomReport& r) {
    return r.ReportMessage.find(" 24 frames (24 coded pictures)") != std::string::npos;
  }));
}

TEST(HalvernModule, ReportsErrorsWithTheirUnitOffset) {
  const std::string clean = CleanStream();
  if (clean.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
  std::vector<uint8_t> bytes = test::ReadWholeFile(clean);
  // The first unit is the SPS after a four-byte start code: its forbidden bit set.
  ASSERT_EQ(bytes[4] & 0x1F, 7);
  bytes[4] |= 0x80;
  const TRun run = RunHalvern(test::WriteFixture("halvern-forbidden.264", bytes));
  ASSERT_EQ(Count(run.Reports, 3), 1);
  for (const TCustomReport& r : run.Reports) {
    if (r.ReportType == 3) {
      EXPECT_EQ(r.ReportMessage, "0x0000000000000000, frame 0, H.264 7.4.1: forbidden_zero_bit is 1");
    }
  }
}

TEST(HalvernModule, CheckGroupsNameTheGroupsAndNarrowTheRun) {
  const std::string clean = CleanStream();
  if (clean.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
  std::vector<uint8_t> bytes = test::ReadWholeFile(clean);
  bytes[4] |= 0x80;
  const std::string damaged = test::WriteFixture("halvern-groups.264", bytes);
  const TRun run = RunHalvern(damaged, [](ICalvexControl& Control) {
    ICalvexCheckGroups* groups = CheckGroupsOf(Control);
    ASSERT_NE(groups, nullptr);
    uint32_t mask = 0;
    EXPECT_EQ(groups->GetCheckGroups(&mask), S_OK_RESULT);
    EXPECT_EQ(mask, 0x17Fu);  // all but the slow decode check
    std::vector<std::string> names;
    const char16_t* name = nullptr;
    for (int32_t i = 0; groups->GetCheckGroupName(i, &name) == S_OK_RESULT; ++i) names.push_back(FromUtf16(name));
    EXPECT_EQ(names,
              (std::vector<std::string>{"nal", "sps_pps", "level", "slice", "au_order", "sei", "hrd", "decode", "slice_data"}));
    EXPECT_EQ(groups->GetCheckGroupName(-1, &name), E_FAIL_RESULT);
    // Without the "nal" group the forbidden bit goes unreported.
    EXPECT_EQ(groups->SetCheckGroups(0xFFFFFFFEu), S_OK_RESULT);
    EXPECT_EQ(groups->GetCheckGroups(&mask), S_OK_RESULT);
    EXPECT_EQ(mask, 0x1FEu);
    // The decoder would refuse the damaged SPS too: the run leaves it out as well.
    EXPECT_EQ(groups->SetCheckGroups(0x7Eu), S_OK_RESULT);
    groups->Release();
  });
  EXPECT_EQ(Count(run.Reports, 3), 0);
  EXPECT_GE(Count(run.Reports, 1), 2);
}

// Damage inside a slice's data: the slice data group, on by default, finds
// where reading stops; decoding the picture finds it as well, and the decoder
// library beside the module names the access unit.
TEST(HalvernModule, DecodeCheckReportsTheDamagedPictureAtItsSlice) {
  const std::string clean = CleanStream();
  if (clean.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
  std::vector<uint8_t> bytes = test::ReadWholeFile(clean);
  // x264 codes one slice per picture: the n-th slice is picture n in decoding order.
  std::vector<test::TNALSpan> slices;
  for (const test::TNALSpan& unit : test::SplitNALUnits(bytes))
    if (unit.Type == 1 || unit.Type == 5) slices.push_back(unit);
  ASSERT_GT(slices.size(), 8u);
  const size_t begin = slices[7].Offset, end = slices[7].End;
  ASSERT_GT(end - begin, 200u);
  std::vector<uint8_t> damaged = bytes;
  for (size_t i = (begin + end) / 2; i < (begin + end) / 2 + 60; ++i) damaged[i] = static_cast<uint8_t>(i * 37);
  const std::string file = test::WriteFixture("halvern-decode.264", damaged);

  const auto withDecode = [](ICalvexControl& Control) {
    ICalvexCheckGroups* groups = CheckGroupsOf(Control);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->SetCheckGroups(0xFFu), S_OK_RESULT);
    groups->Release();
  };
  char slice[32];
  std::snprintf(slice, sizeof slice, "0x%016zX, frame 7,", begin);
  std::vector<std::string> defaults;
  for (const TCustomReport& r : RunHalvern(file).Reports)
    if (r.ReportType == 3) defaults.push_back(r.ReportMessage);
  ASSERT_FALSE(defaults.empty());
  EXPECT_EQ(defaults[0].rfind(slice, 0), 0u) << defaults[0];
  EXPECT_NE(defaults[0].find("slice data: "), std::string::npos) << defaults[0];
  const TRun run = RunHalvern(file, withDecode);
  std::vector<std::string> errors;
  for (const TCustomReport& r : run.Reports)
    if (r.ReportType == 3) errors.push_back(r.ReportMessage);
  ASSERT_FALSE(errors.empty());
  char expected[64];
  std::snprintf(expected, sizeof expected, "0x%016zX, frame 7, H.264 8: the decoder ", begin);
  EXPECT_EQ(errors[0].rfind(expected, 0), 0u) << errors[0];
  // The clean stream decodes without a finding.
  EXPECT_EQ(Count(RunHalvern(clean, withDecode).Reports, 3), 0);
}

TEST(HalvernModule, StopEndsTheRunWithoutTheSummary) {
  const std::string clean = CleanStream();
  if (clean.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
  const std::vector<uint8_t> one = test::ReadWholeFile(clean);
  std::vector<uint8_t> many;
  while (many.size() < (48u << 20)) many.insert(many.end(), one.begin(), one.end());
  const std::string big = test::WriteFixture("halvern-big.264", many);
  int polls = 0;
  const TRun run = RunHalvern(big, {}, [&](TValidationSession& Session) {
    if (++polls == 1) Session.StopValidation();
  });
  EXPECT_EQ(run.Result, TValidationSession::TStartResult::Stopped);
  for (const TCustomReport& r : run.Reports) EXPECT_EQ(r.ReportMessage.find("NAL units,"), std::string::npos);
}

TEST(HalvernModule, WithoutAWindowSettingsFailAndAMissingFileIsReported) {
  TValidationSession session(kPluginDir, 0x200, "/nonexistent/clip.264", -1);
  session.LoadValidationModules();
  ASSERT_EQ(session.Modules().size(), 1u);
  ICalvexControl& control = *session.Modules()[0].Module->Control();
  EXPECT_EQ(control.ShowSettings(0), E_FAIL_RESULT);
  EXPECT_EQ(control.OpenFile(u"/nonexistent/clip.264"), E_FAIL_RESULT);
  ASSERT_EQ(session.ReportCount(), 1u);
  EXPECT_EQ(session.ReportAt(0).ReportType, 3);
  EXPECT_EQ(session.ReportAt(0).ReportMessage.rfind("The file cannot be checked: ", 0), 0u);
}

}  // namespace
}  // namespace velarin

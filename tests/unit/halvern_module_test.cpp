// The real Halvern.zebl module, loaded and run by the validation host as the
// window and the command line run it: its name and kind, findings that carry
// the unit offset, frame and clause, the check-group interface, Stop during a
// run, and a file that cannot be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fixtures.h"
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
  EXPECT_EQ(Count(run.Reports, 2), 0);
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
    EXPECT_EQ(mask, 0x7Fu);
    std::vector<std::string> names;
    const char16_t* name = nullptr;
    for (int32_t i = 0; groups->GetCheckGroupName(i, &name) == S_OK_RESULT; ++i) names.push_back(FromUtf16(name));
    EXPECT_EQ(names, (std::vector<std::string>{"nal", "sps_pps", "level", "slice", "au_order", "sei", "hrd"}));
    EXPECT_EQ(groups->GetCheckGroupName(-1, &name), E_FAIL_RESULT);
    // Without the "nal" group the forbidden bit goes unreported.
    EXPECT_EQ(groups->SetCheckGroups(0xFFFFFFFEu), S_OK_RESULT);
    EXPECT_EQ(groups->GetCheckGroups(&mask), S_OK_RESULT);
    EXPECT_EQ(mask, 0x7Eu);
    groups->Release();
  });
  EXPECT_EQ(Count(run.Reports, 3), 0);
  EXPECT_GE(Count(run.Reports, 1), 2);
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

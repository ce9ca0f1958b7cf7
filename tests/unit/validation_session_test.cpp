// The validation host over modules built by the tests: each step of a failed
// load and its log line, kinds from the reported name, the remembered mask,
// the end of a module's run at (almost) 100 %, Stop between two modules, and
// reports that arrive from the module's threads and after the last poll.
#include "validation/validation_session.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "fixtures.h"
#include "log.h"
#include "log_capture.h"

namespace velarin {
namespace {

const std::string kFolder = VELARIN_FAKE_MODULES;

// One fake module file, configured through its own exports: the host's
// dlopen of the same path shares this instance.
class TFakeModule {
 public:
  explicit TFakeModule(const std::string& File) : FHandle(::dlopen((kFolder + File).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~TFakeModule() {
    if (FHandle != nullptr) ::dlclose(FHandle);
  }
  bool Loaded() const { return FHandle != nullptr; }
  void Configure(int FailStep, const char* Name, double FinalProgress = 100, int Reports = 3, int32_t Kind = 0x200) {
    using TConfigure = void (*)(int, const char*, double, int, int32_t);
    reinterpret_cast<TConfigure>(::dlsym(FHandle, "FakeCalvexConfigure"))(FailStep, Name, FinalProgress, Reports, Kind);
  }
  std::string Calls() const {
    using TCalls = const char* (*)();
    return reinterpret_cast<TCalls>(::dlsym(FHandle, "FakeCalvexCalls"))();
  }

 private:
  void* FHandle;
};

std::string StreamFile() { return test::WriteFixture("validated.264", {0, 0, 0, 1, 0x09, 0xF0}); }

TValidationSession MakeSession(uint32_t Flags, int32_t Mask, std::map<uint32_t, std::string> Files,
                               const std::string& File = StreamFile()) {
  return TValidationSession(kFolder, Flags, File, Mask, std::move(Files));
}

TEST(ValidationModuleLoad, EachFailedStepLogsItsLineAndLeavesTheModuleOut) {
  TFakeModule fake("fake_calvex_a.zebl");
  ASSERT_TRUE(fake.Loaded()) << ::dlerror();
  const std::string prefix = "Error in TValidationModule.LoadValidationModule - ";
  struct TCase {
    int FailStep;
    std::string File;
    std::vector<std::string> Lines;
  };
  const TCase cases[] = {
      {0, "missing.zebl", {}},
      {0, "no_export_module.zebl", {prefix + "no_export_module.zebl lacks the export GetCalvexControl."}},
      {1, "fake_calvex_a.zebl", {prefix + "error retrieving CalvexControl interface."}},
      {2, "fake_calvex_a.zebl", {prefix + "error retrieving Calvex module name."}},
      {3, "fake_calvex_a.zebl", {prefix + "error retrieving CalvexReportSet interface."}},
      {4, "fake_calvex_a.zebl", {prefix + "error calling CalvexReportSet.SetCalvexReport."}},
  };
  for (const TCase& c : cases) {
    fake.Configure(c.FailStep, "Halvern");
    test::TLogCapture log;
    TValidationSession session = MakeSession(0x200, -1, {{0x200, c.File}});
    session.LoadValidationModules();
    EXPECT_TRUE(session.Modules().empty()) << c.FailStep << " " << c.File;
    EXPECT_EQ(log.Lines, c.Lines) << c.FailStep << " " << c.File;
  }
  // A library that does not load at all.
  const std::string garbage = kFolder + "garbage.zebl";
  std::ofstream(garbage) << "not a library";
  test::TLogCapture log;
  TValidationSession session = MakeSession(0x200, -1, {{0x200, "garbage.zebl"}});
  session.LoadValidationModules();
  EXPECT_EQ(log.Lines, std::vector<std::string>{prefix + "error loading validation module library."});
}

TEST(ValidationModuleLoad, KindComesFromTheNameAndTheMaskChecksModules) {
  TFakeModule fake("fake_calvex_a.zebl");
  struct TCase {
    const char* Name;
    int32_t Mask;
    uint32_t Kind;
    bool Checked;
  };
  const TCase cases[] = {
      {"Halvern", -1, 0x200, true},
      {" halvern ", 0x200, 0x200, true},
      {"Halvern", 0x1, 0x200, false},
      {"Nobody", -1, 0, false},
  };
  for (const TCase& c : cases) {
    fake.Configure(0, c.Name);
    TValidationSession session = MakeSession(0x200, c.Mask, {{0x200, "fake_calvex_a.zebl"}}, "/clip.264");
    session.LoadValidationModules();
    ASSERT_EQ(session.Modules().size(), 1u) << c.Name;
    EXPECT_EQ(session.Modules()[0].Kind, c.Kind) << c.Name;
    EXPECT_EQ(session.Modules()[0].Checked, c.Checked) << c.Name;
    EXPECT_EQ(session.Caption("Media Validation"), std::string("Media Validation - /clip.264 [") + c.Name + "]");
    session.SetChecked(0, true);
    EXPECT_EQ(session.Modules()[0].Checked, c.Kind != 0) << "a module of no kind is never checked";
    EXPECT_EQ(session.UsedModulesMask(), static_cast<int32_t>(c.Kind)) << c.Name;
  }
  EXPECT_NE(fake.Calls().find("Initialize 0"), std::string::npos);
}

TEST(ValidationRun, EndsAtOneHundredWithinAHundredthAndCollectsLateReports) {
  TFakeModule fake("fake_calvex_a.zebl");
  for (const double final : {100.0, 99.995}) {
    fake.Configure(0, "Halvern", final, 200);
    TValidationSession session = MakeSession(0x200, -1, {{0x200, "fake_calvex_a.zebl"}});
    session.LoadValidationModules();
    std::vector<std::string> progress;
    int arrived = 0;
    TValidationHooks hooks;
    hooks.Started = [&] { progress.push_back("started with " + std::to_string(session.ReportCount()) + " reports"); };
    hooks.Progress = [&](const std::string& Text, int) { progress.push_back(Text); };
    hooks.ReportsArrived = [&] { ++arrived; };
    hooks.PollMilliseconds = 1;
    ASSERT_EQ(session.StartValidation(hooks), TValidationSession::TStartResult::Done) << final;
    EXPECT_EQ(fake.Calls(), "Initialize 0\nReset\nOpenFile\nStartValidation\nStopValidation\nCloseFile\n") << final;
    ASSERT_EQ(session.ReportCount(), 201u) << "the late report after the last poll is there";
    EXPECT_EQ(session.ReportAt(200).ReportMessage, "late");
    EXPECT_EQ(session.ReportAt(0).ReportType, 1);
    EXPECT_EQ(session.ReportAt(0).Module, 0x200);
    EXPECT_GE(arrived, 5);
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress.back(), "Progress: 100.00% ...Done.");
    EXPECT_EQ(progress.front(), "started with 0 reports");
    EXPECT_EQ(session.ModulesStarted(), 1);
  }
  // 99.98 % is not done: the run polls on until it is stopped.
  fake.Configure(0, "Halvern", 99.98, 0);
  TValidationSession session = MakeSession(0x200, -1, {{0x200, "fake_calvex_a.zebl"}});
  session.LoadValidationModules();
  int polls = 0;
  std::string last;
  TValidationHooks hooks;
  hooks.Progress = [&](const std::string& Text, int) { last = Text; };
  hooks.ProcessMessages = [&] {
    if (++polls == 20) session.StopValidation();
  };
  hooks.PollMilliseconds = 1;
  EXPECT_EQ(session.StartValidation(hooks), TValidationSession::TStartResult::Stopped);
  EXPECT_EQ(polls, 20);
  EXPECT_EQ(last, "Progress: 99.98%");
}

// The bar's value stays within 0 to 100 whatever number a module gives as its
// progress; the text shows the number as it came.
TEST(ValidationRun, TheBarTakesAnyProgressAModuleGives) {
  TFakeModule fake("fake_calvex_a.zebl");
  const struct {
    double Final;
    int LastBar;
  } cases[] = {{std::nan(""), 0}, {1e300, 100}, {-1e300, 0}, {HUGE_VAL, 100}, {-HUGE_VAL, 0}, {250, 100}};
  for (const auto& c : cases) {
    fake.Configure(0, "Halvern", c.Final, 0);
    TValidationSession session = MakeSession(0x200, -1, {{0x200, "fake_calvex_a.zebl"}});
    session.LoadValidationModules();
    std::vector<int> bars;
    int polls = 0;
    TValidationHooks hooks;
    hooks.Progress = [&](const std::string&, int Percent) { bars.push_back(Percent); };
    // A module that never reaches 100 is stopped.
    hooks.ProcessMessages = [&] {
      if (++polls == 3) session.StopValidation();
    };
    hooks.PollMilliseconds = 1;
    session.StartValidation(hooks);
    ASSERT_FALSE(bars.empty()) << c.Final;
    for (const int bar : bars) {
      EXPECT_GE(bar, 0) << c.Final;
      EXPECT_LE(bar, 100) << c.Final;
    }
    EXPECT_EQ(bars.back(), c.LastBar) << c.Final;
  }
}

TEST(ValidationRun, StopDuringTheFirstOfTwoModulesStartsNoOther) {
  TFakeModule first("fake_calvex_b.zebl"), second("fake_calvex_a.zebl");
  first.Configure(0, "MPEG-2 Video", 100, 1, 0x1);
  second.Configure(0, "Halvern", 100, 1, 0x200);
  TValidationSession session = MakeSession(0x201, -1, {{0x1, "fake_calvex_b.zebl"}, {0x200, "fake_calvex_a.zebl"}});
  session.LoadValidationModules();
  ASSERT_EQ(session.Modules().size(), 2u);
  EXPECT_EQ(session.Modules()[0].Kind, 0x1u) << "kind 1 loads before kind 0x200";
  std::string last;
  TValidationHooks hooks;
  hooks.Progress = [&](const std::string& Text, int) { last = Text; };
  hooks.ProcessMessages = [&] { session.StopValidation(); };
  hooks.PollMilliseconds = 1;
  EXPECT_EQ(session.StartValidation(hooks), TValidationSession::TStartResult::Stopped);
  EXPECT_EQ(first.Calls(), "Initialize 0\nReset\nOpenFile\nStartValidation\nStopValidation\nCloseFile\n");
  EXPECT_EQ(second.Calls(), "Initialize 0\n") << "the second module is loaded, never started";
  EXPECT_EQ(last, "Progress: 25.00%") << "no \"...Done.\" after a stop";
  EXPECT_EQ(session.UsedModulesMask(), 0x201);
}

TEST(ValidationRun, NothingToRunSaysWhy) {
  TFakeModule fake("fake_calvex_a.zebl");
  fake.Configure(0, "Halvern");
  TValidationSession missingFile = MakeSession(0x200, -1, {{0x200, "fake_calvex_a.zebl"}}, "/nonexistent/clip.264");
  missingFile.LoadValidationModules();
  EXPECT_EQ(missingFile.StartValidation({}), TValidationSession::TStartResult::NoFile);
  TValidationSession noModule = MakeSession(0x200, -1, {{0x200, "missing.zebl"}});
  noModule.LoadValidationModules();
  EXPECT_EQ(noModule.StartValidation({}), TValidationSession::TStartResult::NoModulesSelected);
  TValidationSession unchecked = MakeSession(0x200, 0, {{0x200, "fake_calvex_a.zebl"}});
  unchecked.LoadValidationModules();
  TValidationHooks hooks;
  hooks.Started = [] { ADD_FAILURE() << "a run that cannot start never begins"; };
  EXPECT_EQ(unchecked.StartValidation(hooks), TValidationSession::TStartResult::NoModulesSelected);
  EXPECT_EQ(missingFile.StartValidation(hooks), TValidationSession::TStartResult::NoFile);
  EXPECT_EQ(unchecked.ModulesStarted(), 0);
  EXPECT_EQ(fake.Calls(), "Initialize 0\nInitialize 0\n") << "no module was opened";
}

}  // namespace
}  // namespace velarin

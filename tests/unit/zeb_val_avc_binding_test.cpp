// The decoder library binding over stand-in libraries built with the tests:
// the two-files rule, a missing export, the wrappers loaded and unloaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "decoder_library/zeb_val_avc.h"
#include "log.h"
#include "log_capture.h"

namespace velarin {
namespace {

namespace fs = std::filesystem;

// A fresh folder holding the given library as zeb_val_avc.so and, when asked, the engine beside it.
fs::path LibraryFolder(const std::string& Name, const char* Library, bool WithCompanion) {
  const fs::path folder = fs::temp_directory_path() / ("velarin-binding-" + std::to_string(::getpid()) + "-" + Name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(Library, folder / "zeb_val_avc.so");
  if (WithCompanion) fs::copy_file(Library, folder / "mc_bc_dec_avc.so");
  return folder;
}

TEST(ZebValAvcBinding, BindsWithAndWithoutTrailingSeparator) {
  const fs::path folder = LibraryFolder("both", VELARIN_FAKE_ZEB, true);
  for (const std::string& given : {folder.string(), folder.string() + "/"}) {
    SCOPED_TRACE(given);
    Tzeb_val_avc_class binding;
    ASSERT_EQ(binding.InitializeLib(given), 0);
    EXPECT_EQ(binding.ValidationLibPath(), folder.string() + "/");
    EXPECT_EQ(binding.ValidationLibName(), folder.string() + "/zeb_val_avc.so");
    EXPECT_EQ(binding.BoundEntryPoints(), 16);
    EXPECT_EQ(binding.UninitializeLib(), 0);
    EXPECT_EQ(binding.BoundEntryPoints(), 0);
    EXPECT_EQ(binding.ValidationLibName(), "");
  }
  fs::remove_all(folder);
}

TEST(ZebValAvcBinding, RefusesAFolderWithoutBothFiles) {
  const fs::path alone = LibraryFolder("alone", VELARIN_FAKE_ZEB, false);
  const fs::path empty = fs::temp_directory_path() / ("velarin-binding-empty-" + std::to_string(::getpid()));
  fs::create_directories(empty);
  for (const fs::path& folder : {alone, empty}) {
    test::TLogCapture log;
    Tzeb_val_avc_class binding;
    EXPECT_EQ(binding.InitializeLib(folder.string()), -1);
    EXPECT_FALSE(binding.Loaded());
    EXPECT_EQ(binding.BoundEntryPoints(), 0);
    EXPECT_EQ(log.Lines, std::vector<std::string>{
                             "tsv: Error in Tzeb_val_avc_class.InitializeLib - Validation modules not found."});
  }
  fs::remove_all(alone);
  fs::remove_all(empty);
}

TEST(ZebValAvcBinding, AFileThatIsNoLibraryCannotBeLoaded) {
  const fs::path folder = fs::temp_directory_path() / ("velarin-binding-text-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  for (const char* name : {"zeb_val_avc.so", "mc_bc_dec_avc.so"}) {
    FILE* file = std::fopen((folder / name).c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a library", file);
    std::fclose(file);
  }
  test::TLogCapture log;
  Tzeb_val_avc_class binding;
  EXPECT_EQ(binding.InitializeLib(folder.string()), -1);
  EXPECT_FALSE(binding.Loaded());
  EXPECT_EQ(binding.ValidationLibName(), "");
  EXPECT_EQ(log.Lines, std::vector<std::string>{
                           "tsv: Error in Tzeb_val_avc_class.InitializeLib - Validation module cannot be loaded."});
  fs::remove_all(folder);
}

TEST(ZebValAvcBinding, AMissingExportRefusesTheLibrary) {
  const fs::path folder = LibraryFolder("nocallback", VELARIN_FAKE_ZEB_NO_CALLBACK, true);
  test::TLogCapture log;
  Tzeb_val_avc_class binding;
  EXPECT_EQ(binding.InitializeLib(folder.string()), -1);
  EXPECT_FALSE(binding.Loaded());
  EXPECT_EQ(binding.BoundEntryPoints(), 0);
  EXPECT_EQ(binding.ValidationLibName(), "");
  EXPECT_EQ(log.Lines, std::vector<std::string>{
                           "Error in Tzeb_val_avc_class.InitializeLib - zeb_val_avc.so lacks the export SetCallbackFunction."});
  // Refused means unbound: the wrappers call nothing.
  EXPECT_EQ(binding.InitializeValidator(), -1);
  fs::remove_all(folder);
}

TEST(ZebValAvcBinding, WrappersOnAnUnloadedObjectCallNothing) {
  Tzeb_val_avc_class binding;
  EXPECT_EQ(binding.UninitializeLib(), 0);
  test::TLogCapture log;
  int32_t i = 0;
  double d = 0;
  uint32_t u = 0;
  uint8_t* p = nullptr;
  uint8_t byte = 0;
  const struct {
    const char* name;
    int32_t result;
  } calls[] = {
      {"InitializeValidator", binding.InitializeValidator()},
      {"ResetValidator", binding.ResetValidator()},
      {"UninitializeValidator", binding.UninitializeValidator()},
      {"AddData", binding.AddData(&byte, 1, 0)},
      {"GetInitialParameters", binding.GetInitialParameters(i, i, d, i, i)},
      {"GetDecodedFramesCount", binding.GetDecodedFramesCount(i)},
      {"GetCorruptedFramesCount", binding.GetCorruptedFramesCount(i)},
      {"GetCorruptedFramesReport", binding.GetCorruptedFramesReport(0, i, i, i, d)},
      {"GetValidationParameterState", binding.GetValidationParameterState(0, i)},
      {"SetValidationParameterState", binding.SetValidationParameterState(0, 1)},
      {"InitializePreview", binding.InitializePreview(kFourCCBGRA, 0)},
      {"UninitializePreview", binding.UninitializePreview()},
      {"ResetPreview", binding.ResetPreview(kFourCCBGRA)},
      {"AddPreviewData", binding.AddPreviewData(&byte, 1, 0, u, i)},
      {"GetPreviewSnapshot", binding.GetPreviewSnapshot(p, i, i, i)},
      {"SetCallbackFunction", binding.SetCallbackFunction(nullptr)},
  };
  ASSERT_EQ(log.Lines.size(), std::size(calls));
  for (size_t n = 0; n < std::size(calls); ++n) {
    EXPECT_EQ(calls[n].result, -1) << calls[n].name;
    EXPECT_EQ(log.Lines[n],
              std::string("Error in Tzeb_val_avc_class.") + calls[n].name + " - function not initialized.");
  }
}

int32_t gCallbackBytes = 0;
int32_t Callback(uint8_t* Data, int32_t Size, int32_t Width, int32_t Height) {
  gCallbackBytes = Data[0] * 1000 + Size * 100 + Width * 10 + Height;
  return 77;
}

TEST(ZebValAvcBinding, WrappersPassArgumentsAndResultsThrough) {
  const fs::path folder = LibraryFolder("calls", VELARIN_FAKE_ZEB, true);
  Tzeb_val_avc_class binding;
  ASSERT_EQ(binding.InitializeLib(folder.string()), 0);
  uint8_t data[3] = {5, 6, 7};
  EXPECT_EQ(binding.InitializeValidator(), 0);
  EXPECT_EQ(binding.ResetValidator(), 1);
  EXPECT_EQ(binding.UninitializeValidator(), 2);
  EXPECT_EQ(binding.AddData(data, 3, 1), 5 + 30 + 1);
  int32_t width = 0, height = 0, structure = 0, topFirst = 0, count = 0, index = 0, type = 0, param1 = 0;
  double fps = 0, param2 = 0;
  EXPECT_EQ(binding.GetInitialParameters(width, height, fps, structure, topFirst), 0);
  EXPECT_EQ(std::vector<int32_t>({width, height, structure, topFirst}), std::vector<int32_t>({720, 576, 1, 1}));
  EXPECT_EQ(fps, 25.0);
  EXPECT_EQ(binding.GetDecodedFramesCount(count), 0);
  EXPECT_EQ(count, 42);
  EXPECT_EQ(binding.GetCorruptedFramesCount(count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(binding.GetCorruptedFramesReport(4, index, type, param1, param2), 0);
  EXPECT_EQ(std::vector<int32_t>({index, type, param1}), std::vector<int32_t>({104, 2, 7}));
  EXPECT_EQ(param2, 0.5);
  int32_t state = 0;
  EXPECT_EQ(binding.GetValidationParameterState(1, state), 0);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(binding.SetValidationParameterState(3, 1), 7);
  EXPECT_EQ(binding.InitializePreview(kFourCCBGRA, 4), 4);
  EXPECT_EQ(binding.ResetPreview(kFourCCYUY2), 0);
  uint32_t consumed = 0;
  int32_t picture = 0;
  EXPECT_EQ(binding.AddPreviewData(data + 1, 2, 1, consumed, picture), 6);
  EXPECT_EQ(consumed, 1u);
  EXPECT_EQ(picture, 1);
  uint8_t* snapshot = nullptr;
  int32_t size = 0;
  EXPECT_EQ(binding.GetPreviewSnapshot(snapshot, size, width, height), 0);
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(std::vector<int32_t>({snapshot[7], size, width, height}), std::vector<int32_t>({8, 8, 2, 1}));
  EXPECT_EQ(binding.SetCallbackFunction(Callback), 77);
  EXPECT_EQ(gCallbackBytes, 9 * 1000 + 4 * 100 + 10 + 1);
  EXPECT_EQ(binding.UninitializePreview(), 0);
  fs::remove_all(folder);
}

// The library has one callback per process: the binding whose sink was set
// last receives the pictures, and once it is gone nobody does.
TEST(ZebValAvcBinding, PicturesGoToTheSinkSetLast) {
  const fs::path folder = LibraryFolder("sinks", VELARIN_FAKE_ZEB_THREADED, true);
  std::vector<std::string> received;
  auto sink = [&](const char* Name) {
    return [&received, Name](const uint8_t*, int32_t, int32_t, int32_t) {
      received.push_back(Name);
      return 0;
    };
  };
  // The stand-in hands out one picture, from a thread of its own, per call.
  uint8_t data[2] = {0, 0};
  auto feed = [&](Tzeb_val_avc_class& Binding) {
    uint32_t consumed = 0;
    LongBool picture = 0;
    Binding.AddPreviewData(data, 2, 0, consumed, picture);
  };
  Tzeb_val_avc_class first;
  ASSERT_EQ(first.InitializeLib(folder.string()), 0);
  ASSERT_EQ(first.SetPictureSink(sink("first")), 0);
  feed(first);
  {
    Tzeb_val_avc_class second;
    ASSERT_EQ(second.InitializeLib(folder.string()), 0);
    ASSERT_EQ(second.SetPictureSink(sink("second")), 0);
    feed(first);
  }
  feed(first);
  ASSERT_EQ(first.SetPictureSink(sink("first again")), 0);
  feed(first);
  EXPECT_EQ(received, (std::vector<std::string>{"first", "second", "first again"}));
}


// The motion-vector export is bound beside the sixteen when the library has
// it; a library without it still loads, and gives pictures only.
TEST(ZebValAvcBinding, TheMotionVectorExportIsOptional) {
  const fs::path folder = LibraryFolder("novectors", VELARIN_FAKE_ZEB, true);
  {
    Tzeb_val_avc_class without;
    ASSERT_EQ(without.InitializeLib(folder.string()), 0);
    EXPECT_EQ(without.BoundEntryPoints(), 16);
    EXPECT_FALSE(without.GivesMotionVectors());
    test::TLogCapture log;
    EXPECT_EQ(without.SetMotionVectorSink([](const TMotionVectorBlock*, int32_t) {}), -1);
  }
  Tzeb_val_avc_class with;
  ASSERT_EQ(with.InitializeLib(VELARIN_PLUGIN_DIR), 0);
  EXPECT_EQ(with.BoundEntryPoints(), 16);
  EXPECT_TRUE(with.GivesMotionVectors());
  EXPECT_EQ(with.SetMotionVectorSink([](const TMotionVectorBlock*, int32_t) {}), 0);
  EXPECT_EQ(with.UninitializeLib(), 0);
  EXPECT_FALSE(with.GivesMotionVectors());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velarin

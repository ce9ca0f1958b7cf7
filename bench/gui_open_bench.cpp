// Opening a stream of at least 2 GiB in the real window (from the open command
// to the first page shown, unit decoded and hex view drawn) and paging it,
// each beside the reference: reading 20 MiB of the same file, the one read a
// list page costs. The stream is an x264 stream repeated until it passes
// 2 GiB, made once in the bench folder (or $VELARIN_BENCH_STREAM).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "document/prompt.h"
#include "index/h264_mapper_thread.h"
#include "io/read_only_file.h"
#include "nal_list_view.h"
#include "velarin_form.h"

namespace {

namespace fs = std::filesystem;
constexpr int64_t kMinimumSize = int64_t{2} << 30;
constexpr int64_t kReadBytes = 20971520;

class TSilentPrompt : public velarin::TPrompt {
 public:
  void Show(velarin::TPromptKind, const std::string&) override {}
  bool AskYesNo(velarin::TPromptKind, const std::string&) override { return false; }
};

std::string BigStream() {
  if (const char* given = std::getenv("VELARIN_BENCH_STREAM")) return given;
  const std::string target = "velarin-bench-2gib.264";
  if (fs::exists(target) && static_cast<int64_t>(fs::file_size(target)) >= kMinimumSize) return target;
  const std::string base = "velarin-bench-base.264";
  const std::string make =
      "ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 250 "
      "-pix_fmt yuv420p -f yuv4mpegpipe - | x264 --quiet --demuxer y4m --bitrate 20000 "
      "--keyint 25 -o " +
      base + " -";
  if (std::system(make.c_str()) != 0) return "";
  const auto baseSize = static_cast<int64_t>(fs::file_size(base));
  const int64_t copies = kMinimumSize / baseSize + 1;
  const std::string repeat = "for i in $(seq " + std::to_string(copies) + "); do cat " + base + "; done > " + target;
  if (std::system(repeat.c_str()) != 0) return "";
  return target;
}

const std::string& Stream() {
  static const std::string stream = BigStream();
  return stream;
}

void Read20MiB(benchmark::State& State) {
  const int64_t size = static_cast<int64_t>(fs::file_size(Stream()));
  std::vector<uint8_t> buffer(kReadBytes);
  std::mt19937_64 random(1);
  for (auto _ : State) {
    velarin::TReadOnlyFile file(Stream());
    const int64_t at = static_cast<int64_t>(random() % static_cast<uint64_t>(size - kReadBytes));
    benchmark::DoNotOptimize(file.ReadAt(at, buffer.data(), kReadBytes));
  }
  State.SetLabel(std::to_string(size >> 20) + " MiB file");
}

void OpenToFirstPage(benchmark::State& State) {
  TSilentPrompt prompt;
  velarin::gui::TVelarinForm form(prompt);
  form.show();
  const QString name = QString::fromStdString(Stream());
  for (auto _ : State) {
    if (!form.OpenFile(name, velarin::TOpenSource::CommandLine)) State.SkipWithError("not opened");
    benchmark::DoNotOptimize(form.Document().Page().Count);
    State.PauseTiming();
    form.UnloadFile();  // stops the indexer the open started
    State.ResumeTiming();
  }
}

void PageDown(benchmark::State& State) {
  TSilentPrompt prompt;
  velarin::gui::TVelarinForm form(prompt);
  form.show();
  if (!form.OpenFile(QString::fromStdString(Stream()), velarin::TOpenSource::CommandLine)) {
    State.SkipWithError("not opened");
    return;
  }
  int64_t pages = 0;
  for (auto _ : State) {
    QTest::keyPress(form.ListView(), Qt::Key_PageDown);
    ++pages;
  }
  State.SetLabel("rows " + std::to_string(form.ListView()->VisibleRows()) + ", indexer at " +
                 std::to_string(form.Document().Mapper()->LastMappedOffset() >> 20) + " MiB after " +
                 std::to_string(pages) + " pages");
}

}  // namespace

BENCHMARK(Read20MiB)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(OpenToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(PageDown)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (Stream().empty()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

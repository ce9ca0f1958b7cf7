// Measures the graph window on a long stream:
//   1. a stream of at least 500,000 small frames (a 250-frame x264 stream of
//      64x64 pictures repeated; generated when absent) is indexed and its frame
//      list built;
//   2. the window is shown on that list: every record becomes a bar;
//   3. one redraw of the chart (median of many, 40 and 120 bars visible, at
//      several scroll positions), and one key press (Page Down) with its
//      redraw; target: a redraw under 16 ms whatever the number of bars;
//   4. the reference in the same run: QCustomPlot given the same bars, with
//      the same 120-bar range (setting the data, one replot);
//   5. the bitrate, CPB buffer and QP graphs of the same stream: building the
//      picture timeline as the window does, then one redraw with every
//      picture in view (per-pixel-column minimum and maximum) and with 40,
//      target under 16 ms; beside QCustomPlot drawing the same values as a
//      line over the whole stream.
// Usage: graph_bench [STREAM]
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame_chart.h"
#include "frame_diagram_form.h"
#include "index/h264_mapper_thread.h"
#include "picture_chart.h"
#include "stream_graph_commands.h"
#ifdef VELARIN_BENCH_QCUSTOMPLOT
#include <qcustomplot.h>
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using velarin::TH264FrameRecord;
using velarin::TH264MapperThread;

constexpr int kBaseFrames = 250;
constexpr int kCopies = 2001;  // 500,250 frames
constexpr int kRedraws = 200;

double Milliseconds(Clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

bool MakeStream(const std::string& Path) {
  const std::string base = Path + ".base";
  const std::string command = "ffmpeg -v error -f lavfi -i testsrc2=size=64x64:rate=25 -frames:v " +
                              std::to_string(kBaseFrames) +
                              " -pix_fmt yuv420p -f yuv4mpegpipe - | x264 --quiet --keyint 25 --bframes 2 "
                              "--demuxer y4m -o '" +
                              base + "' - 2>/dev/null";
  std::printf("generating %s with x264...\n", Path.c_str());
  if (std::system(command.c_str()) != 0) return false;
  std::ifstream in(base, std::ios::binary);
  const std::string chunk((std::istreambuf_iterator<char>(in)), {});
  fs::remove(base);
  if (chunk.empty()) return false;
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < kCopies; ++i) out << chunk;
  return static_cast<bool>(out);
}

// Median time of one full redraw of Widget into an image of its size.
double RedrawMilliseconds(QWidget& Widget) {
  QImage image(Widget.size(), QImage::Format_ARGB32_Premultiplied);
  std::vector<double> times;
  for (int i = 0; i < kRedraws; ++i) {
    const auto start = Clock::now();
    Widget.render(&image);
    times.push_back(Milliseconds(start));
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::string path = argc > 1 ? argv[1] : (fs::temp_directory_path() / "velarin_graph_bench.264").string();
  if (!fs::exists(path) && !MakeStream(path)) {
    std::fprintf(stderr, "cannot make %s\n", path.c_str());
    return 1;
  }

  // 1. Index and frame list.
  TH264MapperThread mapper;
  auto start = Clock::now();
  if (!mapper.SetH264MapperFile(path, 0, 0)) return 1;
  while (!mapper.Finished() && mapper.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double index_ms = Milliseconds(start);
  std::vector<TH264FrameRecord> frames;
  start = Clock::now();
  mapper.GetH264FramesList(frames);
  const double list_ms = Milliseconds(start);
  std::printf("stream: %s, %lld bytes, %lld NAL units, %zu frames\n", path.c_str(),
              static_cast<long long>(mapper.FileSize()), static_cast<long long>(mapper.MapCount()), frames.size());
  std::printf("index the stream:                 %10.1f ms\n", index_ms);
  std::printf("build the frame list:             %10.1f ms\n", list_ms);

  // 2. Every record becomes a bar when the window shows.
  velarin::gui::TFrameDiagramFrm form;
  form.resize(1200, 500);
  int32_t list_type = 0;
  start = Clock::now();
  velarin::gui::OpenStreamGraph(form, 0, &mapper, nullptr, nullptr, std::nullopt, list_type);
  const double show_ms = Milliseconds(start);
  start = Clock::now();
  form.RefreshForm();
  const double refresh_ms = Milliseconds(start);
  std::printf("show the window (all %d bars):   %10.1f ms\n", form.Diagram().BarCount(), show_ms);
  std::printf("RefreshForm (all bars again):     %10.1f ms\n", refresh_ms);

  // 3. Redraws at a few places, 40 and 120 bars visible.
  QWidget& chart = *form.Chart();
  const int32_t bars = form.Diagram().BarCount();
  for (int32_t at : {0, bars / 2, bars - 1}) {
    form.SelectFrameFromIndex(at, 0);
    std::printf("redraw, 40 bars, at bar %7d:    %10.3f ms\n", at, RedrawMilliseconds(chart));
  }
  for (int i = 0; i < 4; ++i) QMetaObject::invokeMethod(form.findChild<QWidget*>("btnZoomOut"), "click");
  std::printf("zoomed out to %d bars\n", form.Diagram().View().Span());
  for (int32_t at : {0, bars / 2, bars - 1}) {
    form.SelectFrameFromIndex(at, 0);
    std::printf("redraw, 120 bars, at bar %7d:   %10.3f ms\n", at, RedrawMilliseconds(chart));
  }
  form.SelectFrameFromIndex(bars / 3, 0);
  std::vector<double> keys;
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < kRedraws; ++i) {
    QKeyEvent key(QEvent::KeyPress, i % 2 == 0 ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
    const auto key_start = Clock::now();
    QApplication::sendEvent(&chart, &key);
    chart.render(&image);
    keys.push_back(Milliseconds(key_start));
  }
  std::printf("Page Down/Up and redraw:          %10.3f ms\n", Median(keys));

#ifdef VELARIN_BENCH_QCUSTOMPLOT
  // 4. The reference: the same bars in QCustomPlot.
  QCustomPlot plot;
  plot.resize(chart.size());
  auto* series = new QCPBars(plot.xAxis, plot.yAxis);
  series->setWidth(1.0);
  velarin::TGraphList* list = form.List();
  start = Clock::now();
  QVector<double> keys_x(bars), values(bars);
  for (int32_t i = 0; i < bars; ++i) {
    keys_x[i] = i;
    values[i] = list->Bar(i).Size;
  }
  series->setData(keys_x, values, true);
  const double qcp_add_ms = Milliseconds(start);
  plot.xAxis->setRange(bars / 2 - 0.5, bars / 2 + 119.5);
  plot.yAxis->setRange(form.Diagram().LeftAxis().Minimum, form.Diagram().LeftAxis().Maximum);
  std::vector<double> replots;
  for (int i = 0; i < kRedraws / 10; ++i) {
    const auto replot_start = Clock::now();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    plot.render(&image);
    replots.push_back(Milliseconds(replot_start));
  }
  std::printf("reference QCustomPlot, set %d bars: %8.1f ms\n", bars, qcp_add_ms);
  std::printf("reference QCustomPlot, replot, 120 bars: %6.3f ms\n", Median(replots));
#endif

  // 5. The picture graphs.
  struct TPictureGraph {
    int32_t Type;
    const char* Name;
  };
  for (const TPictureGraph graph :
       {TPictureGraph{2, "bitrate"}, TPictureGraph{3, "CPB buffer"}, TPictureGraph{4, "QP"}}) {
    start = Clock::now();
    velarin::gui::OpenStreamGraph(form, graph.Type, &mapper, nullptr, nullptr, std::nullopt, list_type);
    while (form.Timeline() != nullptr && !form.Timeline()->Ready()) QApplication::processEvents();
    const double build_ms = Milliseconds(start);
    QWidget& pictures = *form.PictureChart();
    const int64_t count = form.PictureGraph().Count();
    std::printf("%s graph: timeline and graph data of %lld pictures: %10.1f ms\n", graph.Name,
                static_cast<long long>(count), build_ms);
    std::printf("%s graph: redraw, all %lld pictures:     %10.3f ms\n", graph.Name, static_cast<long long>(count),
                RedrawMilliseconds(pictures));
    // Redraws after the view changed, the columns gathered from the pictures
    // again: half of them ("+"), then all of them ("-").
    QWidget& zoom_in = *form.findChild<QWidget*>("btnZoomIn");
    QWidget& zoom_out = *form.findChild<QWidget*>("btnZoomOut");
    std::vector<double> rebuilt;
    for (int i = 0; i < kRedraws / 10; ++i) {
      const auto redraw_start = Clock::now();
      QMetaObject::invokeMethod(&zoom_in, "click");
      pictures.render(&image);
      QMetaObject::invokeMethod(&zoom_out, "click");
      pictures.render(&image);
      rebuilt.push_back(Milliseconds(redraw_start));
    }
    std::printf("%s graph: \"+\" and redraw, \"-\" and redraw (columns rebuilt): %8.3f ms\n", graph.Name,
                Median(rebuilt));
    for (int i = 0; i < 20; ++i) QMetaObject::invokeMethod(&zoom_in, "click");
    for (int64_t at : {int64_t{0}, count / 2, count - 1}) {
      form.SelectFrameFromIndex(static_cast<int32_t>(at), 0);
      std::printf("%s graph: redraw, %lld pictures at %7lld: %10.3f ms\n", graph.Name,
                  static_cast<long long>(form.PictureGraph().Span()), static_cast<long long>(at),
                  RedrawMilliseconds(pictures));
    }
#ifdef VELARIN_BENCH_QCUSTOMPLOT
    QCustomPlot line;
    line.resize(pictures.size());
    QCPGraph* values = line.addGraph();
    const auto& points = form.PictureGraph().Data().Points;
    QVector<double> xs(static_cast<int>(points.size())), ys(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
      xs[static_cast<int>(i)] = static_cast<double>(i);
      ys[static_cast<int>(i)] = points[i].High;
    }
    values->setData(xs, ys, true);
    line.xAxis->setRange(0, static_cast<double>(points.size()));
    line.yAxis->setRange(form.PictureGraph().AxisMinimum(), form.PictureGraph().AxisMaximum());
    std::vector<double> lines;
    for (int i = 0; i < kRedraws / 10; ++i) {
      const auto replot_start = Clock::now();
      line.replot(QCustomPlot::rpImmediateRefresh);
      line.render(&image);
      lines.push_back(Milliseconds(replot_start));
    }
    std::printf("%s graph: reference QCustomPlot line, all pictures: %8.3f ms\n", graph.Name, Median(lines));
#endif
  }
  return 0;
}

// The preview in the main window, driven through its menus, list and graph
// on x264 streams, with the decoder library of the build: pictures compared
// pixel for pixel with ffmpeg's, the switch and its setting, Export Current
// Frame and Decode Stream To.
#include "video_preview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "decode_fixtures.h"
#include "decoding_form.h"
#include "dialog_answerer.h"
#include "fixtures.h"
#include "frame_chart.h"
#include "frame_diagram_form.h"
#include "index/h264_mapper_thread.h"
#include "log_capture.h"
#include "nal_list_view.h"
#include "preview_image.h"
#include "scripted_prompt.h"
#include "velarin_form.h"
#include "window_fixture.h"

namespace velarin::gui {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

constexpr int kWidth = 320, kHeight = 240;

// Open GOPs of twelve frames with B pyramids: the second GOP starts at a recovery point.
std::string PreviewStream() {
  return test::X264Stream("preview_opengop.264",
                          "--keyint 12 --min-keyint 12 --no-scenecut --open-gop --bframes 3 --b-pyramid normal", 48);
}

struct TReferenceFrame {
  int64_t Position;  // where its access unit begins
  char Type;
  TBytes Pixels;  // BGRA as ffmpeg converts it
};

// ffmpeg's pictures in output order, each with where its access unit begins.
std::vector<TReferenceFrame> ReferenceFrames(const std::string& Stream) {
  std::string list;
  test::RunCommand("ffprobe -v error -show_entries frame=pkt_pos,pict_type -of csv=p=0 '" + Stream + "'", &list);
  const std::string raw = test::WriteFixture("preview_reference.raw", {});
  test::RunCommand("ffmpeg -v error -y -i '" + Stream + "' -fps_mode passthrough -f rawvideo -pix_fmt bgra '" + raw +
                   "'");
  const TBytes pictures = test::ReadWholeFile(raw);
  std::vector<TReferenceFrame> frames;
  std::istringstream lines(list);
  const size_t size = kWidth * kHeight * 4;
  for (std::string line; std::getline(lines, line);) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    const size_t n = frames.size();
    if ((n + 1) * size > pictures.size()) break;
    frames.push_back({std::atoll(line.c_str()), line[comma + 1],
                      TBytes(pictures.begin() + n * size, pictures.begin() + (n + 1) * size)});
  }
  return frames;
}

TBytes Pixels(const QImage& Image) {
  const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
  TBytes bytes;
  for (int y = 0; y < rgb.height(); ++y)
    bytes.insert(bytes.end(), rgb.constScanLine(y), rgb.constScanLine(y) + rgb.width() * 4);
  return bytes;
}

class VideoPreviewWindow : public TWindowFixture {
 protected:
  // The decoder library is beside the programs, not beside the test.
  void BeforeShow(TVelarinForm& Window) override {
    Window.VideoPreview()->SetLibraryFolder(QStringLiteral(VELARIN_PLUGIN_DIR));
  }
  // Waits until the preview answered the newest request.
  bool WaitForPreview() {
    return QTest::qWaitFor([&] { return !Form->VideoPreview()->Pending(); }, 60000);
  }
  void SwitchPreviewOn() {
    if (!Form->Action("VideoPreview1")->isChecked()) Form->Action("VideoPreview1")->trigger();
    ASSERT_TRUE(Form->Action("VideoPreview1")->isChecked());
  }
  int64_t RowOffset(int Row) const { return Form->Document().Page().Packs[Row].Offset; }
  int Rows() const { return Form->ListView()->model()->rowCount(); }
  // Moves the list to Offset as a graph bar does, then clicks row 0 (the unit at Offset).
  void SelectUnit(int64_t Offset) {
    Form->SelectByOffset(Offset, 4);
    ASSERT_TRUE(WaitForPreview());
  }
  void ClickRow(int Row) {
    TNALListView* list = Form->ListView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(Row, 2)).center());
  }
  TBytes Shown() const { return Pixels(Form->PreviewImage()->Picture()); }
};

TEST_F(VideoPreviewWindow, SwitchShowsItsTextsAndIsKeptForTheNextStart) {
  TVelarinForm& form = Start();
  TPreviewImage* image = form.PreviewImage();
  EXPECT_EQ(image->Caption(), "Preview Disabled");
  EXPECT_FALSE(form.Action("VideoPreview1")->isChecked());
  // The text pictures: black, the control's size, red text in the middle.
  for (const char* text : {"No Preview", "Preview Disabled"}) {
    SCOPED_TRACE(text);
    form.Action("VideoPreview1")->trigger();
    EXPECT_EQ(image->Caption(), text);
    const QImage picture = image->Picture();
    EXPECT_EQ(picture.size(), image->size());
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::black));
    int red = 0, redTop = picture.height(), redBottom = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (picture.pixelColor(x, y).red() > 128 && picture.pixelColor(x, y).green() < 64) {
          ++red;
          redTop = std::min(redTop, y);
          redBottom = std::max(redBottom, y);
        }
    EXPECT_GT(red, 50);
    EXPECT_LT(std::abs((redTop + redBottom) / 2 - picture.height() / 2), 8);
  }
  form.Action("VideoPreview1")->trigger();
  ASSERT_TRUE(form.Action("VideoPreview1")->isChecked());
  form.close();
  EXPECT_EQ(QSettings(QStringLiteral("Torvane"), QStringLiteral("Carnoval")).value("VideoPreviewShowing").toInt(), 1);
  Form.reset();
  TVelarinForm& again = Start();
  EXPECT_TRUE(again.Action("VideoPreview1")->isChecked());
  EXPECT_EQ(again.PreviewImage()->Caption(), "No Preview");
}

TEST_F(VideoPreviewWindow, PictureOfTheSelectedAccessUnitEqualsFfmpegs) {
  const std::string stream = PreviewStream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::vector<TReferenceFrame> frames = ReferenceFrames(stream);
  ASSERT_EQ(frames.size(), 48u);
  TVelarinForm& form = Start(stream);
  WaitForIndexer();
  ASSERT_TRUE(form.VideoPreview()->HasDecoder());
  // Switched off, the preview stays "Preview Disabled" whatever is selected.
  SelectUnit(frames[5].Position);
  EXPECT_EQ(form.PreviewImage()->Caption(), "Preview Disabled");
  SwitchPreviewOn();
  ASSERT_TRUE(WaitForPreview());

  auto expectFrame = [&](size_t n) {
    SCOPED_TRACE("frame " + std::to_string(n) + " " + frames[n].Type);
    EXPECT_EQ(form.PreviewImage()->Caption(), "");
    EXPECT_TRUE(Shown() == frames[n].Pixels);
  };
  // I, P and B pictures of the third GOP (it starts at a recovery point, not an IDR).
  std::vector<size_t> chosen;
  for (char type : {'B', 'P', 'I'})
    for (size_t n = 24; n < 36; ++n)
      if (frames[n].Type == type) {
        chosen.push_back(n);
        break;
      }
  ASSERT_EQ(chosen.size(), 3u);
  for (size_t n : chosen) {
    SelectUnit(frames[n].Position);
    expectFrame(n);
  }
  // A jump backwards, then every next access unit in decoding order.
  std::vector<size_t> decodingOrder(frames.size());
  for (size_t n = 0; n < frames.size(); ++n) decodingOrder[n] = n;
  std::sort(decodingOrder.begin(), decodingOrder.end(),
            [&](size_t a, size_t b) { return frames[a].Position < frames[b].Position; });
  for (size_t step = 3; step < 10; ++step) {
    SelectUnit(frames[decodingOrder[step]].Position);
    expectFrame(decodingOrder[step]);
  }
  // A slice row clicked in the list.
  SelectUnit(frames[decodingOrder[14]].Position);
  ClickRow(1);
  ASSERT_TRUE(WaitForPreview());
  const int64_t clicked = RowOffset(1);
  const auto owner = std::find_if(decodingOrder.rbegin(), decodingOrder.rend(),
                                  [&](size_t n) { return frames[n].Position <= clicked; });
  ASSERT_NE(owner, decodingOrder.rend());
  expectFrame(*owner);
  // A bar picked in the frame graph.
  form.Action("StreamFrameGraph1")->trigger();
  TFrameChart* chart = form.FrameDiagramForm()->Chart();
  QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier,
                    QPoint(chart->BarCentre(20), chart->PlotRect().center().y()));
  ASSERT_TRUE(WaitForPreview());
  expectFrame(decodingOrder[20]);
}

TEST_F(VideoPreviewWindow, ExportCurrentFrameWritesTheShownPicture) {
  TVelarinForm& form = Start();
  const std::string target = File("frame.bmp");
  auto exportAnswering = [&](QMessageBox::StandardButton Answer) {
    test::TDialogAnswerer answerer(target, [&](const QString&) { return Answer; });
    form.Action("ExportCurrentFrame1")->trigger();
    return answerer.Asked;
  };
  EXPECT_TRUE(exportAnswering(QMessageBox::Ok).empty());
  TBytes written = test::ReadWholeFile(target);
  const QImage shown = form.PreviewImage()->Picture();
  ASSERT_EQ(written.size(), 54u + shown.width() * shown.height() * 4);
  int32_t width = 0, height = 0;
  std::memcpy(&width, written.data() + 18, 4);
  std::memcpy(&height, written.data() + 22, 4);
  EXPECT_EQ(width, shown.width());
  EXPECT_EQ(height, shown.height());
  // Bottom-up rows of the "Preview Disabled" picture.
  const TBytes pixels = Pixels(shown);
  const size_t row = shown.width() * 4;
  for (int y = 0; y < shown.height(); ++y)
    ASSERT_TRUE(std::equal(pixels.begin() + y * row, pixels.begin() + (y + 1) * row,
                           written.begin() + 54 + (shown.height() - 1 - y) * row));
  // An existing file is replaced only after OK.
  form.Action("VideoPreview1")->trigger();  // now "No Preview"
  const std::string replace = "The file " + target + " already exists. Do you want to replace it?";
  EXPECT_EQ(exportAnswering(QMessageBox::Cancel), std::vector<std::string>{replace});
  EXPECT_EQ(test::ReadWholeFile(target), written);
  EXPECT_EQ(exportAnswering(QMessageBox::Ok), std::vector<std::string>{replace});
  EXPECT_NE(test::ReadWholeFile(target), written);
}

// The name proposed carries the number the frame graph shows for the picture,
// and a name ending in .png gets a PNG of the preview's pixels.
TEST_F(VideoPreviewWindow, ExportProposesTheFrameNumberAndWritesPngByItsExtension) {
  const std::string stream = PreviewStream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  WaitForIndexer();
  SwitchPreviewOn();
  ASSERT_TRUE(WaitForPreview());
  form.Action("StreamFrameGraph1")->trigger();
  for (const int bar : {20, 7}) {
    SCOPED_TRACE(bar);
    TFrameChart* chart = form.FrameDiagramForm()->Chart();
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier,
                      QPoint(chart->BarCentre(bar), chart->PlotRect().center().y()));
    ASSERT_TRUE(WaitForPreview());
    ASSERT_EQ(form.PreviewImage()->Caption(), "");
    const QString frameNumber = form.FrameDiagramForm()->findChild<QLineEdit*>("edFrame")->text();
    ASSERT_EQ(frameNumber, QString::number(bar));

    const std::string target = File("picture" + std::to_string(bar) + ".png");
    test::TDialogAnswerer answerer(target, [](const QString&) { return QMessageBox::Ok; });
    form.Action("ExportCurrentFrame1")->trigger();
    ASSERT_EQ(answerer.SaveDialogs, 1);
    EXPECT_EQ(QFileInfo(answerer.Proposed).fileName().toStdString(),
              std::filesystem::path(stream).stem().string() + "_frame" + frameNumber.toStdString() + ".bmp");
    EXPECT_TRUE(answerer.Filters.filter("*.png").size() > 0 && answerer.Filters.filter("*.bmp").size() > 0)
        << answerer.Filters.join(";;").toStdString();
    const TBytes written = test::ReadWholeFile(target);
    const TBytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(written.size(), signature.size());
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), written.begin()));
    const QImage decoded(QString::fromStdString(target), "PNG");
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), form.PreviewImage()->Picture().size());
    EXPECT_TRUE(Pixels(decoded) == Shown());
  }
}

TEST_F(VideoPreviewWindow, DecodeStreamToWritesRawPicturesAndCancelKeepsThem) {
  const std::string stream = PreviewStream();
  // Larger than a read chunk, so that Cancel comes before the end.
  const std::string big = test::X264Stream("preview_big.264", "--qp 4 --keyint 30", 120, "640x480");
  if (stream.empty() || big.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  const std::string target = File("stream.rgb");
  {
    int dialogs = 0;
    test::TDialogAnswerer answerer(
        target, [](const QString&) { return QMessageBox::Ok; },
        [&](QDialog* Dialog) { dialogs += Dialog->windowTitle() == "Decoding in progress..."; });
    form.Action("RGB321")->trigger();
    // The stream was decoded under the progress dialog.
    EXPECT_GT(dialogs, 0);
  }
  const std::string reference = test::WriteFixture("decode_to_reference.raw", {});
  ASSERT_EQ(
      test::RunCommand("ffmpeg -v error -y -i '" + stream +
                       "' -fps_mode passthrough -sws_flags bicubic -f rawvideo -pix_fmt bgra '" + reference + "'"),
      0);
  EXPECT_TRUE(test::ReadWholeFile(target) == test::ReadWholeFile(reference));
  EXPECT_TRUE(Prompt.Seen.empty());

  // Cancel in the progress dialog, Esc or closing it: the file keeps the
  // pictures decoded so far and says how many.
  ASSERT_TRUE(form.OpenFile(QString::fromStdString(big), TOpenSource::Menu));
  const std::string cancelled = File("cancelled.yuv");
  const std::pair<const char*, std::function<void(TDecodingForm&)>> ways[] = {
      {"Cancel", [](TDecodingForm& Form) { Form.btnCancel->click(); }},
      {"Esc", [](TDecodingForm& Form) { QTest::keyClick(&Form, Qt::Key_Escape); }},
      {"close", [](TDecodingForm& Form) { Form.close(); }},
  };
  for (const auto& [way, cancel] : ways) {
    SCOPED_TRACE(way);
    Prompt.Seen.clear();
    bool asked = false;
    {
      test::TDialogAnswerer answerer(
          cancelled, [](const QString&) { return QMessageBox::Ok; },
          [&, cancel = cancel](QDialog* Dialog) {
            auto* decoding = qobject_cast<TDecodingForm*>(Dialog);
            if (decoding == nullptr || asked) return;
            asked = true;
            cancel(*decoding);
          });
      form.Action("YUY21")->trigger();
    }
    const size_t frameSize = 640 * 480 * 2;
    const size_t written = fs::file_size(cancelled);
    EXPECT_EQ(written % frameSize, 0u);
    EXPECT_LT(written / frameSize, 120u);
    ASSERT_EQ(Prompt.Seen.size(), 1u);
    EXPECT_EQ(Prompt.Seen[0].Text, "Decoding was cancelled. The file " + cancelled + " holds " +
                                       std::to_string(written / frameSize) + " pictures.");
  }
  // With no file open nothing happens but a log line.
  form.Action("Close1")->trigger();
  test::TLogCapture log;
  form.Action("RGB321")->trigger();
  EXPECT_EQ(Prompt.Seen.size(), 1u);
  EXPECT_EQ(log.Lines, std::vector<std::string>{"Error in TForm1.SaveFileToRAW - no file open."});
}

// What a decode that cannot be done leaves: the stream as it was, nothing
// under the chosen name, and a message that says why.
TEST_F(VideoPreviewWindow, DecodeStreamToThatFailsWritesNothingAndSaysWhy) {
  const std::string stream = PreviewStream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string copy = File("stream.264");
  fs::copy_file(stream, copy);
  const TBytes original = test::ReadWholeFile(copy);
  const std::string noPicture = File("no-picture.264");
  {
    const TBytes bytes = test::ParameterSets(20, 15);
    std::FILE* file = std::fopen(noPicture.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  struct Case {
    std::string stream, target, message;
    std::vector<std::string> asked;
  } cases[] = {
      // The open stream itself: refused before the question whether to replace it.
      {copy, copy, "The file " + copy + " is the open stream itself. Choose another name for the output file.", {}},
      {copy,
       File("no-such-folder") + "/out.rgb",
       "Cannot write " + File("no-such-folder") + "/out.rgb: No such file or directory.",
       {}},
      {noPicture, File("out.rgb"), "No picture could be decoded from " + noPicture + ".", {}},
  };
  TVelarinForm& form = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_TRUE(form.OpenFile(QString::fromStdString(c.stream), TOpenSource::Menu));
    Prompt.Seen.clear();
    test::TDialogAnswerer answerer(c.target, [](const QString&) { return QMessageBox::Ok; });
    form.Action("RGB321")->trigger();
    EXPECT_EQ(answerer.Asked, c.asked);
    ASSERT_EQ(Prompt.Seen.size(), 1u);
    EXPECT_EQ(Prompt.Seen[0].Kind, TPromptKind::Error);
    EXPECT_EQ(Prompt.Seen[0].Text, c.message);
    EXPECT_EQ(test::ReadWholeFile(copy), original);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(File(""))) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"no-picture.264", "stream.264"}));
  }
}

TEST_F(VideoPreviewWindow, ExportCurrentFrameThatCannotBeWrittenSaysSo) {
  const std::string stream = PreviewStream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string copy = File("stream.264");
  fs::copy_file(stream, copy);
  const TBytes original = test::ReadWholeFile(copy);
  TVelarinForm& form = Start(copy);
  struct Case {
    std::string target, message;
  } cases[] = {
      {File("no-such-folder") + "/frame.bmp",
       "Cannot write " + File("no-such-folder") + "/frame.bmp: No such file or directory."},
      // The open stream: refused before the question whether to replace it.
      {copy, "The file " + copy + " is the open stream itself. Choose another name for the output file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Prompt.Seen.clear();
    test::TDialogAnswerer answerer(c.target, [](const QString&) { return QMessageBox::Ok; });
    form.Action("ExportCurrentFrame1")->trigger();
    EXPECT_TRUE(answerer.Asked.empty());
    ASSERT_EQ(Prompt.Seen.size(), 1u);
    EXPECT_EQ(Prompt.Seen[0].Kind, TPromptKind::Error);
    EXPECT_EQ(Prompt.Seen[0].Text, c.message);
    EXPECT_EQ(test::ReadWholeFile(copy), original);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(File(""))) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"stream.264"});
  }
}

}  // namespace
}  // namespace velarin::gui

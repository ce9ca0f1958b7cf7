// The preview as a picture view, driven in the main window with the decoder
// library of the build on an x264 stream: each overlay on and off with its
// legend and setting, the text of a known macroblock under the pointer, a
// click that shows the macroblock in the list, tree and hex view, and zoom
// and pan.
#include "picture_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>

#include "decoder/picture_macroblocks_at.h"
#include "fixtures.h"
#include "hex_view.h"
#include "nal_list_view.h"
#include "nal_split.h"
#include "preview_image.h"
#include "video_preview.h"
#include "window_fixture.h"

namespace velarin::gui {
namespace {

// 176x144, B pictures with both lists, skip and direct macroblocks, two slices a picture.
std::string Stream() {
  return test::X264Stream("picture_view.264", "--bframes 2 --keyint 12 --slices 2 --direct spatial", 8, "176x144");
}

class PictureViewWindow : public TWindowFixture {
 protected:
  void BeforeShow(TVelarinForm& Window) override {
    Window.VideoPreview()->SetLibraryFolder(QStringLiteral(VELARIN_PLUGIN_DIR));
  }
  bool WaitForPreview() {
    return QTest::qWaitFor([&] { return !Form->VideoPreview()->Pending(); }, 60000);
  }
  // Opens the stream with the preview on and shows its B picture (the fourth in decoding order).
  TPreviewImage* ShowBPicture(const std::string& Stream) {
    Start(Stream);
    WaitForIndexer();
    if (!Form->Action("VideoPreview1")->isChecked()) Form->Action("VideoPreview1")->trigger();
    const std::vector<uint8_t> bytes = test::ReadWholeFile(Stream);
    int pictures = 0;
    // A slice that begins its picture: first_mb_in_slice 0 is the bit 1 after the header byte.
    for (const test::TNALSpan& u : test::SplitNALUnits(bytes))
      if ((u.Type == 1 || u.Type == 5) && (bytes[u.Offset + u.CodeLength + 1] & 0x80) != 0 && ++pictures == 4)
        BSlice = static_cast<int64_t>(u.Offset);
    EXPECT_GE(BSlice, 0);
    Form->SelectByOffset(BSlice, 4);
    EXPECT_TRUE(WaitForPreview());
    return Form->PreviewImage();
  }
  QAction* Overlay(const char* Name) const { return Form->PictureView()->OverlayAction(Name); }
  void Switch(const char* Name, bool On) {
    if (Overlay(Name)->isChecked() != On) Overlay(Name)->trigger();
    ASSERT_TRUE(WaitForPreview());
  }
  int64_t BSlice = -1;
};

TEST_F(PictureViewWindow, EachOverlayDrawsWhenOnWithItsLegendAndIsKeptInTheSettings) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TPreviewImage* image = ShowBPicture(stream);
  TPictureView* view = Form->PictureView();
  ASSERT_FALSE(image->Picture().isNull());
  EXPECT_EQ(image->Shown(), image->Picture()) << "nothing is drawn without overlays";
  EXPECT_FALSE(view->Legend()->isVisible());
  const struct {
    const char* Name;
    const char* Legend;
  } kCases[] = {
      {"grid", "slice boundary"}, {"types", "B both lists"},     {"partitions", ""}, {"qp", "QP 0"}, {"bits", "bits 0"},
      {"mv", "list 1"},           {"fields", "field macroblock"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    Switch(c.Name, true);
    ASSERT_NE(image->Macroblocks(), nullptr);
    EXPECT_EQ(image->Macroblocks()->All().size(), 99u);
    // A progressive stream has no field macroblocks to mark.
    if (std::string(c.Name) != "fields") {
      EXPECT_NE(image->Shown(), image->Picture());
    }
    EXPECT_TRUE(view->Legend()->text().contains(QString::fromLatin1(c.Legend))) << view->Legend()->text().toStdString();
    EXPECT_TRUE(view->Statistics()->text().contains(QStringLiteral("QP "))) << view->Statistics()->text().toStdString();
    EXPECT_FALSE(image->Picture().isNull());
    Switch(c.Name, false);
    EXPECT_EQ(image->Shown(), image->Picture());
  }
  Switch("types", true);
  Switch("mv", true);
  Form->close();
  EXPECT_EQ(QSettings(QStringLiteral("Torvane"), QStringLiteral("Carnoval")).value("PreviewOverlays").toUInt(),
            kOverlayTypes | kOverlayVectors);
  Form.reset();
  Start();
  EXPECT_EQ(Form->PictureView()->Overlays(), kOverlayTypes | kOverlayVectors);
}

TEST_F(PictureViewWindow, HoverTellsAMacroblockAndAClickShowsItInListTreeAndHex) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TPreviewImage* image = ShowBPicture(stream);
  Switch("mv", true);
  const TPictureMacroblocks* macroblocks = image->Macroblocks();
  ASSERT_NE(macroblocks, nullptr);
  // An inter macroblock of the picture's second slice, with its vectors.
  const TPlacedMacroblock* chosen = nullptr;
  for (const TPlacedMacroblock& p : macroblocks->All())
    if (p.Slice == 1 && !IsIntra(p.Mb.mb_type) && !IsSkip(p.Mb.mb_type) && p.Mb.mb_type != TMbType::B_Direct_16x16)
      chosen = &p;
  ASSERT_NE(chosen, nullptr);
  const TPlacedMacroblock known = *chosen;
  const QPoint at = image->PointOf(QPointF(known.Mb.x * 16 + 8, known.Mb.y * 16 + 8));
  QTest::mouseMove(image, at);
  const std::string hover = image->HoverText().toStdString();
  EXPECT_NE(hover.find("mb " + std::to_string(known.Mb.mb_addr) + " at " + std::to_string(known.Mb.x) + ", " +
                       std::to_string(known.Mb.y)),
            std::string::npos)
      << hover;
  EXPECT_NE(hover.find(MbTypeName(known.Mb.mb_type)), std::string::npos) << hover;
  EXPECT_NE(hover.find("QP " + std::to_string(known.Mb.QPY) + ", cbp " + std::to_string(known.Mb.coded_block_pattern) +
                       ", " + std::to_string(known.Mb.bits) + " bits"),
            std::string::npos)
      << hover;
  EXPECT_NE(hover.find(" mv ("), std::string::npos) << "a vector per block: " << hover;

  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(WaitForPreview());
  const int row = Form->ListView()->SelectedRow();
  ASSERT_GE(row, 0);
  EXPECT_EQ(Form->Document().Page().Packs[row].Offset, known.Offset);
  const QString node = Form->TreeView()->currentIndex().data().toString();
  EXPECT_TRUE(node.startsWith(QStringLiteral("macroblock_layer( ) #%1 ").arg(known.Mb.mb_addr))) << node.toStdString();
  const TByteRange bytes = MacroblockBytes(Form->Document().File(), known.Offset, known.Mb.first_bit, known.Mb.bits);
  ASSERT_GT(bytes.Length, 0);
  EXPECT_EQ(Form->HexView()->Text().SelectionStart(), bytes.Offset);
  EXPECT_EQ(Form->HexView()->Text().SelectionLength(), bytes.Length);
}

// The tree reads a slice's macroblock nodes in parts of 1,024: a click on a
// later macroblock of a 704x576 picture (1,584 in one slice) reads on to it.
TEST_F(PictureViewWindow, AClickReachesAMacroblockBeyondTheTreesFirstPart) {
  const std::string stream = test::X264Stream("picture_view_large.264", "--bframes 0 --keyint 4", 4, "704x576");
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TPreviewImage* image = ShowBPicture(stream);
  Switch("types", true);
  ASSERT_NE(image->Macroblocks(), nullptr);
  const TPlacedMacroblock* last = image->Macroblocks()->At(40, 34);
  ASSERT_NE(last, nullptr);
  ASSERT_GT(last->Mb.mb_addr, 1024);
  const int32_t address = last->Mb.mb_addr;
  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, image->PointOf(QPointF(40 * 16 + 8, 34 * 16 + 8)));
  ASSERT_TRUE(WaitForPreview());
  const QString node = Form->TreeView()->currentIndex().data().toString();
  EXPECT_TRUE(node.startsWith(QStringLiteral("macroblock_layer( ) #%1 ").arg(address))) << node.toStdString();
}

TEST_F(PictureViewWindow, ZoomsByWheelKeysAndBoxAndPansByDragging) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TPreviewImage* image = ShowBPicture(stream);
  image->setFocus();
  EXPECT_EQ(image->Zoom(), 0);
  const QPoint middle = image->rect().center();
  QWheelEvent wheel(QPointF(middle), image->mapToGlobal(QPointF(middle)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(image, &wheel);
  EXPECT_EQ(image->Zoom(), 2);
  EXPECT_EQ(Form->PictureView()->ZoomBox()->currentText(), "200%");
  QTest::keyClick(image, Qt::Key_Plus);
  EXPECT_EQ(image->Zoom(), 4);
  QTest::keyClick(image, Qt::Key_1);
  EXPECT_EQ(image->Zoom(), 1);
  // At 1:1 a sample is a pixel: the centre of the picture shows in the middle.
  EXPECT_EQ(image->SampleAt(image->PointOf(QPointF(88, 72))), QPoint(88, 72));
  QTest::keyClick(image, Qt::Key_Plus);
  QTest::keyClick(image, Qt::Key_Plus);
  ASSERT_EQ(image->Zoom(), 4);
  // A drag of 40 pixels left and 20 up moves the view 10 and 5 samples the other way.
  const QPointF before = image->Centre();
  QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, middle);
  QTest::mouseMove(image, middle + QPoint(-20, -10));
  QTest::mouseMove(image, middle + QPoint(-40, -20));
  QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, middle + QPoint(-40, -20));
  EXPECT_EQ(image->Centre(), before + QPointF(10, 5));
  Form->PictureView()->ZoomBox()->setCurrentIndex(0);
  emit Form->PictureView()->ZoomBox()->activated(0);
  EXPECT_EQ(image->Zoom(), 0);
  QTest::keyClick(image, Qt::Key_0);
  EXPECT_EQ(image->Zoom(), 0);
  EXPECT_EQ(image->SampleAt(QPoint(-5, -5)), QPoint(-1, -1));
}

}  // namespace
}  // namespace velarin::gui

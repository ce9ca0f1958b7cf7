// The tree and the hex view agree on every element's bits: a node selected
// marks its bytes (the first and last apart when it takes only some of
// their bits) and says where they lie; a byte clicked selects the node that
// holds it, or says it is an emulation-prevention byte.
#include <gtest/gtest.h>

#include <QImage>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <string>
#include <vector>

#include "bit_writer.h"
#include "dialog_answerer.h"
#include "document/hex_view_text.h"
#include "document/status_text.h"
#include "fixtures.h"
#include "hex_view.h"
#include "nal_list_view.h"
#include "nal_split.h"
#include "syntax_tree_model.h"
#include "velarin_form.h"
#include "window_fixture.h"

namespace velarin::gui {
namespace {

constexpr size_t kEscapedUuidByte = 4;  // 00 00 03 01: the 03 goes in before the uuid's byte 4

// An x264 stream with an SEI of user data after its PPS, whose uuid holds
// 00 00 01: the unit carries a 03 inside the uuid element.
struct TStream {
  std::string Path;
  size_t SeiOffset = 0;
  size_t PreventionByte = 0;  // the 03's file offset
  size_t IdrOffset = 0;
};

TStream StreamWithEscapedSei() {
  TStream s;
  const std::string x264 = test::X264Stream("gui_bits.264", "--keyint 4 --bframes 0", 2, "176x144");
  if (x264.empty()) return s;
  const std::vector<uint8_t> bytes = test::ReadWholeFile(x264);
  test::TBitWriter sei;
  sei.u(8, 5).u(8, 20);
  sei.bytes({0x11, 0x22, 0x00, 0x00, 0x01, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD});
  sei.bytes({'b', 'i', 't', 's'}).trailing();
  const std::vector<uint8_t> unit = test::MakeNAL(0x06, sei.data());
  std::vector<uint8_t> out;
  for (const test::TNALSpan& span : test::SplitNALUnits(bytes)) {
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(span.Offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(span.End));
    if (span.Type == 8 && s.SeiOffset == 0) {
      s.SeiOffset = out.size();
      out.insert(out.end(), unit.begin(), unit.end());
    }
    if (span.Type == 5 && s.IdrOffset == 0) s.IdrOffset = out.size() - span.Size();
  }
  // Start code, header, payloadType and payloadSize, then the uuid's bytes 0..3.
  s.PreventionByte = s.SeiOffset + 4 + 1 + 2 + kEscapedUuidByte;
  EXPECT_EQ(out[s.PreventionByte], 3);
  s.Path = test::WriteFixture("gui_bits_sei.264", out);
  return s;
}

class ElementBits : public TWindowFixture {
 protected:
  // Opens Stream in the window and waits for its index; false when it could
  // not be made.
  bool Open(const TStream& Stream) {
    if (Stream.Path.empty()) return false;
    Path = Stream.Path;
    Start(Path);
    WaitForIndexer();
    return true;
  }
  void SelectRowAt(size_t Offset) {
    int row = 0;
    for (const test::TNALSpan& unit : test::SplitNALUnits(test::ReadWholeFile(Path))) {
      if (unit.Offset == Offset) break;
      ++row;
    }
    TNALListView* list = Form->ListView();
    ASSERT_LT(row, list->model()->rowCount());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(row, 2)).center());
    ASSERT_EQ(list->SelectedRow(), row);
  }
  // The first node under Parent (depth first) whose name is Name.
  QModelIndex Find(const QString& Name, const QModelIndex& Parent = QModelIndex()) {
    QAbstractItemModel* model = Form->TreeView()->model();
    for (int row = 0; row < model->rowCount(Parent); ++row) {
      const QModelIndex index = model->index(row, 0, Parent);
      if (index.data().toString() == Name) return index;
      if (const QModelIndex found = Find(Name, index); found.isValid()) return found;
    }
    return {};
  }
  void Select(const QModelIndex& Index) {
    Form->TreeView()->setCurrentIndex(Index);
    QCoreApplication::processEvents();
  }
  void ClickByte(int64_t Offset) {
    QPlainTextEdit* edit = Form->HexEdit();
    const THexViewText& text = Form->HexView()->Text();
    ASSERT_TRUE(text.Shows(Offset));
    // The byte's first hex digit.
    const std::vector<THexRange> ranges = HexHighlightRanges(text.LastRefreshOffset() / 16 * 16, 16 * 64, Offset, 1);
    ASSERT_FALSE(ranges.empty());
    QTextCursor cursor(edit->document());
    cursor.setPosition(ranges.front().Position);
    const QRect digit = edit->cursorRect(cursor);
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, digit.center() + QPoint(2, 0));
    QCoreApplication::processEvents();
  }
  std::string Status() { return Form->statusBar()->currentMessage().toStdString(); }
  std::string Path;
};

// The SPS's level_idc fills byte 7; chroma_format_idc of x264's High profile
// is the 010 of bits 1-3 of byte 8, after seq_parameter_set_id's 1.
TEST_F(ElementBits, ANodeMarksItsBytesAndSaysWhichBits) {
  const TStream stream = StreamWithEscapedSei();
  if (!Open(stream)) GTEST_SKIP() << "x264 or ffmpeg not installed";
  SelectRowAt(0);
  const THexViewText& hex = Form->HexView()->Text();
  const int64_t view = hex.LastRefreshOffset() / 16 * 16;
  const QModelIndex level = Find("level_idc");
  ASSERT_TRUE(level.isValid());
  Select(level);
  EXPECT_EQ(Status(), "level_idc: bits 0\u20137 of 0x0000000000000007, 8 bits");
  EXPECT_EQ(hex.ElementWhole(), HexHighlightRanges(view, 16 * 64, 7, 1));
  EXPECT_TRUE(hex.ElementPartial().empty());
  const QModelIndex chroma = Find("chroma_format_idc");
  ASSERT_TRUE(chroma.isValid());
  Select(chroma);
  EXPECT_EQ(Status(), "chroma_format_idc: bits 1\u20133 of 0x0000000000000008, 3 bits");
  EXPECT_TRUE(hex.ElementWhole().empty());
  EXPECT_EQ(hex.ElementPartial(), HexHighlightRanges(view, 16 * 64, 8, 1));
  // The ruler under byte 8 fills the cells of bits 1-3 only.
  ASSERT_EQ(hex.ElementBits().size(), 1u);
  EXPECT_EQ(hex.ElementBits().front().Mask, 0x70);
  QPlainTextEdit* edit = Form->HexEdit();
  const QImage shown = edit->viewport()->grab().toImage();
  QTextCursor cursor(edit->document());
  cursor.setPosition(hex.ElementBits().front().Position);
  const QRect digits = edit->cursorRect(cursor);
  cursor.setPosition(hex.ElementBits().front().Position + 2);
  const double cell = (edit->cursorRect(cursor).left() - digits.left()) / 8.0 * shown.devicePixelRatio();
  const QColor filled(0x1E, 0x7A, 0x1E);
  for (int bit = 0; bit < 8; ++bit) {
    const QPoint at(static_cast<int>((digits.left() * shown.devicePixelRatio()) + (bit + 0.5) * cell),
                    static_cast<int>(digits.bottom() * shown.devicePixelRatio()) - 1);
    EXPECT_EQ(shown.pixelColor(at) == filled, bit >= 1 && bit <= 3) << "bit " << bit;
  }
  // A heading has no place: the mark goes.
  Select(Find("seq_parameter_set_data( )"));
  EXPECT_TRUE(hex.ElementWhole().empty() && hex.ElementPartial().empty());
  EXPECT_EQ(Status(), "");
}

TEST_F(ElementBits, AByteClickedSelectsTheNodeThatHoldsIt) {
  const TStream stream = StreamWithEscapedSei();
  if (!Open(stream)) GTEST_SKIP() << "x264 or ffmpeg not installed";
  SelectRowAt(0);
  QTreeView* tree = Form->TreeView();
  struct TCase {
    int64_t Offset;
    const char* Name;
  };
  // Byte 8 holds seq_parameter_set_id's bit and chroma_format_idc's three
  // bits, and more: the first element in the tree's order is selected.
  for (const TCase& c : {TCase{4, "forbidden_zero_bit"}, TCase{5, "profile_idc"}, TCase{7, "level_idc"},
                         TCase{8, "seq_parameter_set_id"}}) {
    ClickByte(c.Offset);
    EXPECT_EQ(tree->currentIndex().data().toString().toStdString(), c.Name) << c.Offset;
    EXPECT_NE(Status().find(c.Name), std::string::npos) << Status();
  }
  // Bytes of the start code belong to no element.
  ClickByte(1);
  EXPECT_EQ(Status(), NoElementText(1));
}

TEST_F(ElementBits, AnEmulationPreventionByteIsNoElementsAndLiesOutsideTheMark) {
  const TStream stream = StreamWithEscapedSei();
  if (!Open(stream)) GTEST_SKIP() << "x264 or ffmpeg not installed";
  SelectRowAt(stream.SeiOffset);
  const QModelIndex uuid = Find("uuid_iso_iec_11578");
  ASSERT_TRUE(uuid.isValid());
  Select(uuid);
  const THexViewText& hex = Form->HexView()->Text();
  const int64_t view = hex.LastRefreshOffset() / 16 * 16;
  // The uuid's 16 bytes and the 03 among them: the mark leaves the 03 out.
  const int64_t first = static_cast<int64_t>(stream.PreventionByte - kEscapedUuidByte);
  std::vector<THexRange> expected = HexHighlightRanges(view, 16 * 64, first, kEscapedUuidByte);
  for (const THexRange& r : HexHighlightRanges(view, 16 * 64, static_cast<int64_t>(stream.PreventionByte) + 1, 12))
    expected.push_back(r);
  std::vector<THexRange> marked = hex.ElementWhole();
  const auto order = [](const THexRange& a, const THexRange& b) { return a.Position < b.Position; };
  std::sort(expected.begin(), expected.end(), order);
  std::sort(marked.begin(), marked.end(), order);
  EXPECT_EQ(marked, expected);
  EXPECT_NE(Status().find(", 128 bits"), std::string::npos) << Status();
  ClickByte(static_cast<int64_t>(stream.PreventionByte));
  EXPECT_EQ(Status(), PreventionByteText(static_cast<int64_t>(stream.PreventionByte)));
  EXPECT_FALSE(Form->TreeView()->currentIndex().isValid());
  // The byte after it is the uuid's again.
  ClickByte(static_cast<int64_t>(stream.PreventionByte) + 1);
  EXPECT_EQ(Form->TreeView()->currentIndex().data().toString(), "uuid_iso_iec_11578");
}

TEST_F(ElementBits, ACabacMacroblockElementMarksTheBitsTheEngineTook) {
  const TStream stream = StreamWithEscapedSei();
  if (!Open(stream)) GTEST_SKIP() << "x264 or ffmpeg not installed";
  SelectRowAt(stream.IdrOffset);
  QTreeView* tree = Form->TreeView();
  const QModelIndex data = Find("slice_data( )");
  ASSERT_TRUE(data.isValid());
  tree->expand(data);
  QCoreApplication::processEvents();
  const QModelIndex mb = tree->model()->index(0, 0, data);
  tree->expand(mb);
  QCoreApplication::processEvents();
  ASSERT_GT(tree->model()->rowCount(mb), 0);
  // The first element the engine took bits for.
  QModelIndex element;
  for (int row = 0; row < tree->model()->rowCount(mb) && !element.isValid(); ++row) {
    const QModelIndex e = tree->model()->index(row, 0, mb);
    const TBitPlace& place = Form->Tree().Place(TSyntaxTreeModel::NodeOf(e));
    if (place.Known() && place.Bits > 0) element = e;
  }
  ASSERT_TRUE(element.isValid());
  Select(element);
  const std::string status = Status();
  EXPECT_NE(status.find("that the arithmetic decoder consumed while decoding it"), std::string::npos) << status;
  EXPECT_NE(element.data(Qt::ToolTipRole).toString().toStdString().find("arithmetic decoder"), std::string::npos);
  const THexViewText& hex = Form->HexView()->Text();
  EXPECT_FALSE(hex.ElementWhole().empty() && hex.ElementPartial().empty());
  // The bytes marked lie in the slice, after its header.
  const TBitPlace& place = Form->Tree().Place(TSyntaxTreeModel::NodeOf(element));
  EXPECT_GT(place.FirstBit / 8, static_cast<int64_t>(stream.IdrOffset) + 5);
}

// Values typed in the tree's value column are kept for an edited copy when
// they change their element alone; Save Edited Copy writes the copy,
// proposing NAME_edited.264, and offers to open it.
TEST_F(ElementBits, ValuesEditedInTheTreeAreSavedAsACopy) {
  const TStream stream = StreamWithEscapedSei();
  if (!Open(stream)) GTEST_SKIP() << "x264 or ffmpeg not installed";
  SelectRowAt(0);
  QAbstractItemModel* model = Form->TreeView()->model();
  const QModelIndex level = Find("level_idc").siblingAtColumn(TSyntaxTreeModel::kValueColumn);
  ASSERT_TRUE(level.isValid());
  EXPECT_TRUE(model->flags(level).testFlag(Qt::ItemIsEditable));
  EXPECT_EQ(level.data(Qt::EditRole).toString(), level.data().toString().section(' ', 0, 0));
  EXPECT_FALSE(model->flags(Find("seq_parameter_set_data( )").siblingAtColumn(TSyntaxTreeModel::kValueColumn))
                   .testFlag(Qt::ItemIsEditable));
  ASSERT_TRUE(model->setData(level, "40"));
  EXPECT_NE(Status().find("level_idc = 40 kept for the edited copy (1 edit)"), std::string::npos) << Status();
  // A flag whose change would take elements away is refused, and says which.
  const QModelIndex vui = Find("vui_parameters_present_flag").siblingAtColumn(TSyntaxTreeModel::kValueColumn);
  EXPECT_FALSE(model->setData(vui, "0"));
  ASSERT_FALSE(Prompt.Texts().empty());
  EXPECT_NE(Prompt.Texts().back().find("vui_parameters ( ) would no longer be read"), std::string::npos)
      << Prompt.Texts().back();
  EXPECT_FALSE(model->setData(level, "many"));
  EXPECT_EQ(Prompt.Texts().back(), "level_idc takes a number, not \"many\".");
  // A second edit, in the IDR slice, whose code grows.
  SelectRowAt(stream.IdrOffset);
  ASSERT_TRUE(model->setData(Find("idr_pic_id").siblingAtColumn(TSyntaxTreeModel::kValueColumn), "3"));
  EXPECT_EQ(Form->EditCount(), 2);

  const std::string target = File("copy.264");
  Prompt.Answers = {true};  // open the copy
  test::TDialogAnswerer answerer(target, [](const QString&) { return QMessageBox::Ok; });
  Form->Action("SaveEditedCopy1")->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(answerer.SaveDialogs, 1);
  EXPECT_TRUE(answerer.Proposed.endsWith("gui_bits_sei_edited.264")) << answerer.Proposed.toStdString();
  ASSERT_EQ(Form->Document().FileName(), target);
  // The slice grew by a byte at most: the alignment run may take the 4 bits up.
  EXPECT_LE(test::ReadWholeFile(target).size() - test::ReadWholeFile(Path).size(), 1u);
  Path = target;
  WaitForIndexer();
  SelectRowAt(0);
  EXPECT_TRUE(Find("level_idc").siblingAtColumn(TSyntaxTreeModel::kValueColumn).data().toString().startsWith("40 "));
  SelectRowAt(stream.IdrOffset);
  EXPECT_EQ(Find("idr_pic_id").siblingAtColumn(TSyntaxTreeModel::kValueColumn).data().toString(), "3");
}

}  // namespace
}  // namespace velarin::gui

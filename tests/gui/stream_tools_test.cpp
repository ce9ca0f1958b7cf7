// The stream tools in real widgets: a Remove command run end to end through
// the save dialog and the message boxes (answered by the test), the progress
// window, and the byte editor's grid.
#include "stream_tools.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "dialog_answerer.h"
#include "document/velarin_document.h"
#include "fixtures.h"
#include "hex_edit_form.h"
#include "message_box_prompt.h"
#include "processing_form.h"
#include "scripted_prompt.h"

namespace velarin {
namespace {
namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

// Builds one NAL unit: a four-byte start code, the given header byte, then PayloadSize bytes
// cycling through 0x41 to 0x72. No payload byte is zero, so no start code can appear inside a unit
// and the split falls only on the start codes written here.
TBytes Unit(uint8_t Header, size_t PayloadSize) {
  TBytes unit{0, 0, 0, 1, Header};
  for (size_t i = 0; i < PayloadSize; ++i) unit.push_back(static_cast<uint8_t>(0x41 + i % 50));
  return unit;
}

TBytes Join(const TBytes& A, const TBytes& B) {
  TBytes all = A;
  all.insert(all.end(), B.begin(), B.end());
  return all;
}

// Returns Path so a call can name the file it just wrote, as the source and target below do.
std::string WriteFile(const std::string& Path, const TBytes& Bytes) {
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  return Path;
}

// Removes SEI units (type 6) from a made-up stream through the real command and its dialogs, then
// checks the output file, the untouched source, that the document switched to the output, and that
// nothing is left behind.
TEST(StreamToolsGui, RemoveSeiThroughTheDialogsAndOpenTheResult) {
  // The folder sits beside the fixtures: a marker fixture is written only to learn that directory.
  const fs::path folder = fs::path(test::WriteFixture("gui-remove.marker", {})).parent_path() / "gui-remove";
  // Emptied first so the final directory listing sees only this run's files.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The stream starts with an SPS (0x67) and a PPS (0x68); expected is built in step with it but
  // never receives an SEI.
  TBytes in = Join(Unit(0x67, 10), Unit(0x68, 4)), expected = in;
  for (int i = 0; i < 300; ++i) {
    // Each of the 300 groups is an AUD, an SEI and a 4,000-byte slice; i % 30 is 0 for i = 0, 30,
    // …, 270, so ten slices carry 0x65 and the other 290 carry 0x41.
    const TBytes aud = Unit(0x09, 1), sei = Unit(0x06, 20), slice = Unit(i % 30 ? 0x41 : 0x65, 4000);
    for (const TBytes* unit : {&aud, &sei, &slice}) in.insert(in.end(), unit->begin(), unit->end());
    for (const TBytes* unit : {&aud, &slice}) expected.insert(expected.end(), unit->begin(), unit->end());
  }
  const std::string source = WriteFile((folder / "in.264").string(), in);
  // The target is made to exist already, so the command must ask whether to replace it.
  const std::string target = WriteFile((folder / "out.264").string(), {9, 9, 9});

  TVelarinDocument document;
  ASSERT_TRUE(document.LoadFile(source, true));
  QWidget window;
  window.resize(800, 600);
  window.show();
  gui::TMessageBoxPrompt prompt(&window);
  // The save dialog gets the target path; message boxes whose text starts with "The file" are
  // answered Ok, and every other box Yes.
  test::TDialogAnswerer answerer(
      target, [](const QString& Text) { return Text.startsWith("The file") ? QMessageBox::Ok : QMessageBox::Yes; });
  // Type 6 is the SEI header (0x06) written above.
  ASSERT_TRUE(gui::RunRemoveNALTypeCommand(&window, document, 6, prompt, DocumentSwitch(document)));

  EXPECT_EQ(answerer.SaveDialogs, 1);
  // Exactly two questions, in this order: replace the existing target, then open the result.
  EXPECT_EQ(answerer.Asked,
            (std::vector<std::string>{"The file " + target + " already exists. Do you want to replace it?",
                                      "The operation has completed. Do you want to open the newly generated file?"}));
  EXPECT_EQ(test::ReadWholeFile(target), expected);
  EXPECT_EQ(test::ReadWholeFile(source), in);
  EXPECT_EQ(document.FileName(), target);  // the generated file is now the document
  // After the command neither the processing window nor an override cursor remains.
  EXPECT_EQ(gui::ProcessingForm(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // No temporary file is left in the folder beside the source and the output.
  EXPECT_EQ(names, (std::vector<std::string>{"in.264", "out.264"}));
}

TEST(StreamToolsGui, ProcessingFormOperations) {
  // Without a window every operation is a no-op.
  gui::AddMessageToProcessingForm("nobody");
  gui::UpdateLastMessageToProcessingForm("nobody");
  gui::CloseProcessingForm();
  EXPECT_FALSE(gui::IsProcessingCanceled());

  QWidget window;
  window.resize(900, 700);
  window.show();
  gui::ShowProcessingForm(&window);
  gui::TProcessingForm* form = gui::ProcessingForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Processing...");
  EXPECT_EQ(form->size(), QSize(703, 250));
  EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isModal());
  // With no line in the memo there is nothing to replace, so the text stays empty.
  gui::UpdateLastMessageToProcessingForm("nothing to replace yet");
  EXPECT_EQ(form->Memo1->toPlainText(), "");
  gui::AddMessageToProcessingForm("Removing SEI...");
  gui::AddMessageToProcessingForm("Progress : 0%");
  // Only the last line changes; the earlier "Removing SEI..." line stays.
  gui::UpdateLastMessageToProcessingForm("Progress : 42.00 %");
  EXPECT_EQ(form->Memo1->toPlainText(), "Removing SEI...\nProgress : 42.00 %");
  EXPECT_FALSE(gui::IsProcessingCanceled());
  QTest::mouseClick(form->btnCancel, Qt::LeftButton);
  EXPECT_TRUE(gui::IsProcessingCanceled());
  // Closing also clears the cancel flag set by the click above.
  gui::CloseProcessingForm();
  EXPECT_EQ(gui::ProcessingForm(), nullptr);
  EXPECT_FALSE(gui::IsProcessingCanceled());
}

// Types Text into the cell at (Row, Column) of the grid and presses Enter.
void TypeIntoCell(gui::THexEditForm& Form, int Row, int Column, const char* Text) {
  const QModelIndex cell = Form.Model()->index(Row, Column);
  Form.StringGrid1->setCurrentIndex(cell);
  Form.StringGrid1->edit(cell);
  // The editor that edit() opened is the grid's only line edit.
  auto* editor = Form.StringGrid1->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // Selecting all makes the typed text replace the cell's shown value, not add to it.
  editor->selectAll();
  QTest::keyClicks(editor, Text);
  QTest::keyClick(editor, Qt::Key_Return);
  // The view commits a Return-ended edit from the event loop.
  QApplication::processEvents();
  // The closed editor is deleted later; flushing that here keeps a later findChild from finding
  // it.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(StreamToolsGui, HexEditorGridEditingAndSave) {
  // Byte i holds 0x30 + i, so each byte tells its own offset; byte 0x26 is set to 0x0A to show a
  // character that prints as a dot.
  TBytes bytes(96);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x30 + i);
  bytes[0x26] = 0x0A;
  const std::string path = test::WriteFixture("gui-hexedit.264", bytes);
  TReadWriteFile file;
  ASSERT_TRUE(file.Open(path));
  test::TScriptedPrompt prompt;
  gui::THexEditForm form(nullptr, prompt);
  // Offset 0x25, length 40: bytes 0x25 to 0x4C over rows starting at 0x20, 0x30 and 0x40, so the
  // last byte is column 12 of row 2.
  form.Setup(&file, " [SEI]", 0x25, 40);  // five empty cells lead the first row
  form.show();
  gui::THexGridModel& model = *form.Model();

  EXPECT_EQ(form.windowTitle(), "Hex Edit [SEI]");
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "0x0000000000000020");
  EXPECT_EQ(model.headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), "0x0000000000000040");
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "00");
  EXPECT_EQ(model.headerData(15, Qt::Horizontal, Qt::DisplayRole).toString(), "0F");
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(model.flags(model.index(0, column)), Qt::NoItemFlags) << column;
    EXPECT_EQ(model.data(model.index(0, column), Qt::DisplayRole).toString(), "") << column;
  }
  EXPECT_EQ(model.flags(model.index(0, 16)), Qt::NoItemFlags);  // the characters
  EXPECT_EQ(model.flags(model.index(2, 13)), Qt::NoItemFlags);  // after the last byte
  EXPECT_TRUE(model.flags(model.index(0, 5)) & Qt::ItemIsEditable);
  // Byte 0x25 holds 0x30 + 0x25 = 0x55.
  EXPECT_EQ(model.data(model.index(0, 5), Qt::DisplayRole).toString(), "55");
  EXPECT_EQ(model.data(model.index(0, 16), Qt::DisplayRole).toString(), "     U.WXYZ[\\]^_");
  EXPECT_EQ(form.StringGrid1->currentIndex(), model.index(0, 5));

  // "G1" is stored as 00; Enter moves to the next byte.
  TypeIntoCell(form, 0, 7, "g1");
  EXPECT_EQ(model.data(model.index(0, 7), Qt::DisplayRole).toString(), "00");
  EXPECT_EQ(form.StringGrid1->currentIndex(), model.index(0, 8));
  // A changed byte is red with white text, and its character follows.
  TypeIntoCell(form, 1, 15, "7e");
  EXPECT_EQ(model.data(model.index(1, 15), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(model.data(model.index(1, 15), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
  EXPECT_EQ(form.StringGrid1->currentIndex(), model.index(2, 0));  // the next row
  EXPECT_TRUE(model.data(model.index(1, 16), Qt::DisplayRole).toString().endsWith("~"));
  // Typing the original value again removes the mark.
  TypeIntoCell(form, 0, 6, "AB");
  TypeIntoCell(form, 0, 6, "0a");
  EXPECT_FALSE(model.data(model.index(0, 6), Qt::BackgroundRole).isValid());
  EXPECT_EQ(form.Changes()->Changes().size(), 2u);
  // Enter on the last byte stays there.
  form.StringGrid1->setCurrentIndex(model.index(2, 12));
  QTest::keyClick(form.StringGrid1, Qt::Key_Return);
  EXPECT_EQ(form.StringGrid1->currentIndex(), model.index(2, 12));

  // The one scripted answer says yes to the save confirmation.
  prompt.Answers = {true};
  QTest::mouseClick(form.bbtnOK, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(prompt.Texts(), std::vector<std::string>{"This action will permanently change the file content. Are you "
                                                     "sure you want to save all changes?"});
  // The file is closed before its bytes are read back from disk.
  file.Close();
  TBytes expected = bytes;
  expected[0x27] = 0x00;  // row 1, column 8
  expected[0x3F] = 0x7E;  // row 2, column 16
  EXPECT_EQ(test::ReadWholeFile(path), expected);
}

// A byte changed and then set back counts as no change: OK says so and the file keeps its bytes.
TEST(StreamToolsGui, HexEditorWithoutChangesSavesNothing) {
  const TBytes bytes{0, 0, 1, 6, 5, 1, 0xFF};
  const std::string path = test::WriteFixture("gui-hexedit-none.264", bytes);
  TReadWriteFile file;
  ASSERT_TRUE(file.Open(path));
  test::TScriptedPrompt prompt;
  gui::THexEditForm form(nullptr, prompt);
  // All seven bytes fit in one row from offset 0; cell 3 is the byte 0x06.
  form.Setup(&file, " [SEI]", 0, 7);
  form.show();
  TypeIntoCell(form, 0, 3, "07");
  TypeIntoCell(form, 0, 3, "06");
  QTest::mouseClick(form.bbtnOK, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(prompt.Texts(), std::vector<std::string>{"No changes to be saved."});
  file.Close();
  EXPECT_EQ(test::ReadWholeFile(path), bytes);
}

}  // namespace
}  // namespace velarin

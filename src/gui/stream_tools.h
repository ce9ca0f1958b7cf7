// The stream editing commands of the main window: the five Remove commands,
// Extract Selected AU and Hex Edit Selected AU. The window calls these with
// its document, its prompt and its own unload/load, which refresh its views.
#pragma once

#include <functional>
#include <memory>

#include "document/nal_page.h"
#include "document/open_generated_file.h"
#include "document/prompt.h"
#include "tools/tool_commands.h"

class QWidget;

namespace velarin {
class TVelarinDocument;
}

namespace velarin::gui {

// The window side of the tool commands: the save dialog, the progress
// window, the hourglass, the byte editor and the document switch.
class TWindowToolHost : public TToolHost {
 public:
  // Closing answers true once the window was asked to close: the run is then
  // canceled, and nothing more is asked or opened.
  TWindowToolHost(QWidget* MainWindow, TPrompt& Prompt, TDocumentSwitch Switch, std::function<bool()> Closing = {});
  TPrompt& Prompt() override;
  bool AskOkCancel(const std::string& Text) override;
  bool ChooseOutputFile(std::string& FileName) override;
  TProgressWindow& Progress() override;
  void SetBusy(bool Busy) override;
  void ProcessMessages() override;
  char DecimalSeparator() override;
  void OpenGeneratedFile(const std::string& FileName) override;
  bool EditFile(TReadWriteFile& File, const std::string& AdditionalCaption, int64_t Offset, int64_t Size) override;
  void ReloadDocument() override;

 private:
  QWidget* FMainWindow;
  TPrompt& FPrompt;
  TDocumentSwitch FSwitch;
  std::function<bool()> FClosing;
  std::unique_ptr<TProgressWindow> FProgress;
  bool Closing() const { return FClosing && FClosing(); }
};

// NALUnitType 6, 9, 1, 7 or 8: "Remove SEI", "Remove AUD", "Remove non-IDR
// Slices", "Remove SPS", "Remove PPS". Each answers whether a file was written.
bool RunRemoveNALTypeCommand(QWidget* MainWindow, const TVelarinDocument& Document, int NALUnitType, TPrompt& Prompt,
                             const TDocumentSwitch& Switch, const std::function<bool()>& Closing = {});
// Selected: the selected row of the NAL list, or null.
bool RunExtractSelectedAUCommand(QWidget* MainWindow, const TVelarinDocument& Document, const TNALPack* Selected,
                                 TPrompt& Prompt, const TDocumentSwitch& Switch,
                                 const std::function<bool()>& Closing = {});
// The window's edited values, written as a copy; true when one was written.
bool RunSaveEditedCopyCommand(QWidget* MainWindow, const TVelarinDocument& Document, const std::string& Work,
                              TPrompt& Prompt, const TDocumentSwitch& Switch);
// True when the editor was closed with OK.
bool RunHexEditSelectedAUCommand(QWidget* MainWindow, const TVelarinDocument& Document, const TNALPack* Selected,
                                 TPrompt& Prompt, const TDocumentSwitch& Switch);

}  // namespace velarin::gui

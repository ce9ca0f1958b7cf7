// The stream editing commands of the window (Remove, Extract Selected AU, Hex
// Edit Selected AU) as flows over a host that supplies the dialogs. The core
// decides every question, message and file operation; the host only shows
// them, so the flows run the same in the window, in tests and from scripts.
#pragma once

#include <cstdint>
#include <string>

#include "document/nal_page.h"
#include "document/prompt.h"
#include "io/read_write_file.h"

namespace velarin {

class TVelarinDocument;

struct TRemoveCommand {
  const char* Caption;
  const char* Handler;  // names the command in its log line
  const char* ShortName;
  uint8_t NALUnitType;
  int32_t KeepCount;  // units of the type kept (the first ones in the file)
  const char* FirstLine;
  const char* UnitName;  // the units in messages
};

inline constexpr TRemoveCommand kRemoveCommands[] = {
    {"Remove SEI", "RemoveSEI1Click", "sei", 6, 0, "Removing SEI...", "SEI"},
    {"Remove AUD", "RemoveAUD1Click", "aud", 9, 0, "Removing AUD...", "AUD"},
    {"Remove non-IDR Slices", "RemovenonIDR1Click", "non-idr", 1, 0, "Removing non-IDR Slices...", "non-IDR slice"},
    {"Remove SPS", "RemoveSPS1Click", "sps", 7, 1, "Removing SPS...", "SPS"},
    {"Remove PPS", "RemovePPS1Click", "pps", 8, 1, "Removing PPS...", "PPS"},
};

struct TRemoveSummary;
// The warning after a remove that dropped parameter sets differing from the kept one.
std::string DifferingSetsWarning(const TRemoveCommand& Command, const TRemoveSummary& Summary);

const TRemoveCommand* FindRemoveCommand(int NALUnitType);

// The name a save dialog proposes for a file made from Input: beside it, its
// name with "_" and Suffix before the extension ("clip_no_sei.264"): Extension
// when given, else Input's own, ".264" when it has none.
std::string ProposedOutputName(const std::string& Input, const std::string& Suffix, const std::string& Extension = {});
const TRemoveCommand* FindRemoveCommand(const std::string& ShortName);

// The progress window of the remove commands.
class TProgressWindow {
 public:
  virtual ~TProgressWindow() = default;
  virtual void Show() = 0;
  virtual void AddMessage(const std::string& Text) = 0;
  virtual void UpdateLastMessage(const std::string& Text) = 0;
  virtual void Close() = 0;
  virtual bool IsCanceled() = 0;
  // Keeps the window up for a moment so that "Done." can be read.
  virtual void Linger(int Milliseconds) = 0;
};

class TToolHost {
 public:
  virtual ~TToolHost() = default;
  virtual TPrompt& Prompt() = 0;
  // A confirmation answered with OK (true) or Cancel.
  virtual bool AskOkCancel(const std::string& Text) = 0;
  // The save dialog, proposing FileName; false when the user cancels it.
  virtual bool ChooseOutputFile(std::string& FileName) = 0;
  virtual TProgressWindow& Progress() = 0;
  virtual void SetBusy(bool Busy) = 0;  // the hourglass cursor
  virtual void ProcessMessages() = 0;
  virtual char DecimalSeparator() = 0;
  virtual void OpenGeneratedFile(const std::string& FileName) = 0;
  // The byte editor; true when it was closed with OK.
  virtual bool EditFile(TReadWriteFile& File, const std::string& AdditionalCaption, int64_t Offset, int64_t Size) = 0;
  virtual void ReloadDocument() = 0;
};

// "Progress : 12.34 %" with the given decimal separator.
std::string FormatProgressLine(int64_t Done, int64_t Total, char DecimalSeparator);

// Each answers whether a file was written (or, for the editor, whether it
// closed with OK).
bool RunRemoveCommand(const TRemoveCommand& Command, const TVelarinDocument& Document, TToolHost& Host);
bool RunExtractSelectedAU(const TVelarinDocument& Document, const TNALPack* Selected, TToolHost& Host);
bool RunHexEditSelectedAU(const TVelarinDocument& Document, const TNALPack* Selected, TToolHost& Host);
// Writes the working copy Work of the document's edited values where the
// save dialog says (it proposes NAME_edited.264), then offers to open it.
bool RunSaveEditedCopy(const TVelarinDocument& Document, const std::string& Work, TToolHost& Host);

}  // namespace velarin

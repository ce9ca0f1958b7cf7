#include "tools/tool_commands.h"

#include <sys/stat.h>

#include <cstdio>

#include "document/nal_page.h"
#include "document/velarin_document.h"
#include "io/dynamic_library.h"
#include "log.h"
#include "io/output_file.h"
#include "tools/output_target_problem.h"
#include "tools/stream_copy.h"

namespace velarin {

std::string ProposedOutputName(const std::string& Input, const std::string& Suffix, const std::string& Extension) {
  const size_t slash = Input.rfind('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = Input.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  if (dot == std::string::npos || dot <= nameAt) dot = Input.size();
  const std::string extension = !Extension.empty() ? Extension : dot < Input.size() ? Input.substr(dot) : ".264";
  return Input.substr(0, dot) + "_" + Suffix + extension;
}

namespace {

constexpr const char* kNoFileLoaded = "There is no file loaded.";
constexpr const char* kNoAUSelected = "There is no AU selected.";
constexpr const char* kAUTooBig = "AU too big";
constexpr const char* kSourceShrank =
    "The stream file became shorter while it was being read. The file %s was not written.";

std::string WithName(const char* Format, const std::string& Name) {
  std::string text = Format;
  text.replace(text.find("%s"), 2, Name);
  return text;
}

// The hourglass for the length of a scope.
class TBusy {
 public:
  explicit TBusy(TToolHost& Host) : FHost(Host) { FHost.SetBusy(true); }
  ~TBusy() { FHost.SetBusy(false); }

 private:
  TToolHost& FHost;
};

// The progress window from Show to Close, closed on every way out.
class TProgressScope {
 public:
  explicit TProgressScope(TProgressWindow& Window) : FWindow(Window) { FWindow.Show(); }
  ~TProgressScope() { Close(); }
  void Close() {
    if (FOpen) FWindow.Close();
    FOpen = false;
  }

 private:
  TProgressWindow& FWindow;
  bool FOpen = true;
};

// The save dialog, proposing the stream's name with Suffix, and the questions
// about the chosen name. On true, Out is a fresh temporary file that replaces
// Target when committed.
bool PrepareOutput(const TVelarinDocument& Document, TToolHost& Host, const std::string& Suffix, std::string& Target,
                   TOutputFile& Out) {
  Target = ProposedOutputName(Document.FileName(), Suffix);
  if (!Host.ChooseOutputFile(Target) || Target.empty()) return false;
  TPrompt& prompt = Host.Prompt();
  // A folder under the name is asked about as any existing file, and then
  // cannot be replaced.
  const auto refusal = [&](TOutputTarget Check) {
    return Check == TOutputTarget::IsInput ? OutputTargetProblem(Check, Target) : std::string();
  };
  const auto ask = [&](const std::string& Question) { return Host.AskOkCancel(Question); };
  const auto show = [&](const std::string& Text) { prompt.Show(TPromptKind::Error, Text); };
  if (!ConfirmChosenOutput(Document.FileName(), Target, refusal, ask, show)) return false;
  struct stat info {};
  if (::lstat(Target.c_str(), &info) == 0) {
    // The existing file stays until the new one is complete.
    if (S_ISDIR(info.st_mode) || !Out.Create(Target)) {
      prompt.Show(TPromptKind::Error, WithName("Cannot delete %s file.", Target));
      return false;
    }
    return true;
  }
  if (!Out.Create(Target)) {
    prompt.Show(TPromptKind::Error, WithName("Cannot write %s file.", Target));
    return false;
  }
  return true;
}

// What went into a FIFO or a device is no file to open.
void OfferGeneratedFile(TToolHost& Host, const std::string& Target) {
  if (RegularFileExists(Target)) Host.OpenGeneratedFile(Target);
}

bool RemoveFlow(const TRemoveCommand& Command, const TVelarinDocument& Document, TToolHost& Host) {
  if (!Document.IsOpen()) {
    Host.Prompt().Show(TPromptKind::Error, kNoFileLoaded);
    return false;
  }
  std::string target;
  TOutputFile out;
  if (!PrepareOutput(Document, Host, std::string("no_") + Command.ShortName, target, out)) return false;

  TProgressWindow& progress = Host.Progress();
  TProgressScope window(progress);
  progress.AddMessage(Command.FirstLine);
  progress.AddMessage("Progress : 0%");
  Host.ProcessMessages();
  TCopyResult result;
  TRemoveSummary summary;
  {
    TBusy busy(Host);
    const char separator = Host.DecimalSeparator();
    result = RemoveNALTypeFromFile(
        Document.FileName(), out, Command.NALUnitType, Command.KeepCount,
        [&](int64_t Done, int64_t Total) {
          progress.UpdateLastMessage(FormatProgressLine(Done, Total, separator));
          return !progress.IsCanceled();
        },
        &summary);
    if (result == TCopyResult::Done && !out.Commit()) result = TCopyResult::WriteFailed;
    out.Discard();
    if (result == TCopyResult::Done) {
      progress.UpdateLastMessage(FormatProgressLine(1, 1, separator));
      progress.AddMessage("Done.");
      progress.Linger(1000);
    } else if (result == TCopyResult::Canceled) {
      progress.AddMessage("Canceled.");
    }
  }
  window.Close();
  switch (result) {
    case TCopyResult::Done:
      if (summary.DroppedDiffering > 0)
        Host.Prompt().Show(TPromptKind::Warning, DifferingSetsWarning(Command, summary));
      OfferGeneratedFile(Host, target);
      return true;
    case TCopyResult::SourceShrank:
      Host.Prompt().Show(TPromptKind::Error, WithName(kSourceShrank, target));
      return false;
    case TCopyResult::Canceled:
      Host.Prompt().Show(TPromptKind::Information,
                         WithName("The operation was canceled. The file %s was not written.", target));
      return false;
    case TCopyResult::ReadFailed:
    case TCopyResult::WriteFailed:
      break;
  }
  Log(std::string("Error in TForm1.") + Command.Handler + " call...");
  Host.Prompt().Show(TPromptKind::Error, WithName("Cannot write %s file.", target));
  return false;
}

bool ExtractFlow(const TVelarinDocument& Document, const TNALPack* Selected, TToolHost& Host) {
  TPrompt& prompt = Host.Prompt();
  if (!Document.IsOpen()) {
    prompt.Show(TPromptKind::Error, kNoFileLoaded);
    return false;
  }
  if (Selected == nullptr) {
    prompt.Show(TPromptKind::Error, kNoAUSelected);
    return false;
  }
  const int64_t offset = Selected->Offset;
  const int64_t length = Selected->Length;
  if (length < 1) return false;
  if (length > kMaxAccessUnitBytes) {
    prompt.Show(TPromptKind::Error, kAUTooBig);
    return false;
  }
  std::string target;
  TOutputFile out;
  if (!PrepareOutput(Document, Host, FormatOffset(offset), target, out)) return false;
  Host.ProcessMessages();
  TCopyResult result = TCopyResult::ReadFailed;
  {
    TBusy busy(Host);
    TReadOnlyFile source;
    if (source.Open(Document.FileName())) result = CopyFileRange(source, offset, length, out);
    if (result == TCopyResult::Done && !out.Commit()) result = TCopyResult::WriteFailed;
    out.Discard();
  }
  if (result == TCopyResult::SourceShrank) {
    prompt.Show(TPromptKind::Error, WithName(kSourceShrank, target));
    return false;
  }
  if (result != TCopyResult::Done) {
    Log("Error in TForm1.ExtractSelectedAU1Click call...");
    prompt.Show(TPromptKind::Error, WithName("Cannot write %s file.", target));
    return false;
  }
  OfferGeneratedFile(Host, target);
  return true;
}

bool HexEditFlow(const TVelarinDocument& Document, const TNALPack* Selected, TToolHost& Host) {
  TPrompt& prompt = Host.Prompt();
  struct stat info {};
  if (!Document.IsOpen() || ::stat(Document.FileName().c_str(), &info) != 0) {
    prompt.Show(TPromptKind::Error, kNoFileLoaded);
    return false;
  }
  TReadWriteFile file;
  if (!file.Open(Document.FileName())) {
    prompt.Show(TPromptKind::Error, "File is locked for writing by another application.");
    return false;
  }
  if (Selected == nullptr) {
    prompt.Show(TPromptKind::Error, kNoAUSelected);
    return false;
  }
  const int64_t size = Selected->Length;
  if (size <= 0) return false;
  if (size > kMaxAccessUnitBytes) {
    prompt.Show(TPromptKind::Error, kAUTooBig);
    return false;
  }
  const std::string caption = " [" + NALPackColumnText(*Selected, TNALColumn::NALType) + "]";
  if (!Host.EditFile(file, caption, Selected->Offset, size)) return false;
  file.Close();
  if (prompt.AskYesNo(TPromptKind::Confirmation, "Do you want to reload the file with the new changes?")) {
    TBusy busy(Host);
    Host.ReloadDocument();
  }
  return true;
}

}  // namespace

std::string DifferingSetsWarning(const TRemoveCommand& Command, const TRemoveSummary& Summary) {
  return std::to_string(Summary.DroppedDiffering) + " of the " + std::to_string(Summary.Dropped) + " removed " +
         Command.UnitName +
         " units differ from the first one, which was kept: the new file may not decode as the "
         "original does.";
}

const TRemoveCommand* FindRemoveCommand(int NALUnitType) {
  for (const TRemoveCommand& command : kRemoveCommands)
    if (command.NALUnitType == NALUnitType) return &command;
  return nullptr;
}

const TRemoveCommand* FindRemoveCommand(const std::string& ShortName) {
  for (const TRemoveCommand& command : kRemoveCommands)
    if (ShortName == command.ShortName) return &command;
  return nullptr;
}

std::string FormatProgressLine(int64_t Done, int64_t Total, char DecimalSeparator) {
  const double percent = Total > 0 ? static_cast<double>(Done) / static_cast<double>(Total) * 100.0 : 100.0;
  char text[48];
  std::snprintf(text, sizeof text, "Progress : %.2f %%", percent);
  std::string line = text;
  const auto point = line.find('.');
  if (point != std::string::npos) line[point] = DecimalSeparator;
  return line;
}

bool RunRemoveCommand(const TRemoveCommand& Command, const TVelarinDocument& Document, TToolHost& Host) {
  try {
    return RemoveFlow(Command, Document, Host);
  } catch (...) {
    Log(std::string("Error in TForm1.") + Command.Handler + " call...");
    return false;
  }
}

bool RunExtractSelectedAU(const TVelarinDocument& Document, const TNALPack* Selected, TToolHost& Host) {
  try {
    return ExtractFlow(Document, Selected, Host);
  } catch (...) {
    Log("Error in TForm1.ExtractSelectedAU1Click call...");
    return false;
  }
}

bool RunSaveEditedCopy(const TVelarinDocument& Document, const std::string& Work, TToolHost& Host) {
  try {
    if (!Document.IsOpen()) {
      Host.Prompt().Show(TPromptKind::Error, kNoFileLoaded);
      return false;
    }
    std::string target;
    TOutputFile out;
    if (!PrepareOutput(Document, Host, "edited", target, out)) return false;
    TCopyResult result = TCopyResult::ReadFailed;
    {
      TBusy busy(Host);
      TReadOnlyFile source;
      if (source.Open(Work)) result = CopyFileRange(source, 0, source.Size(), out);
      if (result == TCopyResult::Done && !out.Commit()) result = TCopyResult::WriteFailed;
      out.Discard();
    }
    if (result != TCopyResult::Done) {
      Host.Prompt().Show(TPromptKind::Error, WithName("Cannot write %s file.", target));
      return false;
    }
    OfferGeneratedFile(Host, target);
    return true;
  } catch (...) {
    Log("Error in RunSaveEditedCopy call...");
    return false;
  }
}

bool RunHexEditSelectedAU(const TVelarinDocument& Document, const TNALPack* Selected, TToolHost& Host) {
  try {
    return HexEditFlow(Document, Selected, Host);
  } catch (...) {
    Log("Error in TForm1.HexEditSelectedAU1Click call...");
    return false;
  }
}

}  // namespace velarin

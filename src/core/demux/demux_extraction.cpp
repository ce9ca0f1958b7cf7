#include "demux/demux_extraction.h"

#include <memory>
#include <new>

#include "demux/demux_media_types.h"
#include "demux/demux_stream_list.h"
#include "io/dynamic_library.h"
#include "log.h"

namespace velarin {
namespace {

// The dialog's own log lines end in CR LF.
void LogDialogLine(const std::string& Text) { Log(Text + "\r\n"); }

}  // namespace

std::string WithFileName(const std::string& Text, const std::string& FileName) {
  std::string result = Text;
  const auto at = result.find("%s");
  if (at != std::string::npos) result.replace(at, 2, FileName);
  return result;
}

std::string ExtractedSizeLine(int64_t Bytes) { return "Size : " + std::to_string(Bytes) + " bytes"; }

TExtractionResult ExtractDemuxStream(TZebDemuxEx& Demux, int32_t Index, TByteSink& Out, const TExtractionGoing& Going) {
  TExtractionResult result;
  std::unique_ptr<TBuffer> spare;
  try {
    spare = std::make_unique<TBuffer>(kDemuxBufferSize, 0);
  } catch (const std::bad_alloc&) {
  }
  if (!spare) {
    LogDialogLine("vld: Error in TZebDemuxStreamForm.btnDemuxAndLoadClick - cannot allocate buffer.");
    result.End = TExtractionEnd::WriteFailed;
    return result;
  }
  try {
    bool stopped = false;
    Demux.StartDemultiplexingStream(Index);
    for (;;) {
      // The delivered bytes are written from the buffer they were delivered
      // into, while the worker fills the other.
      const int64_t got = Demux.TakeData(spare);
      if (got <= 0) break;
      if (!Out.Write(spare->GetHead(), got)) {
        LogDialogLine("vld: Error in TZebDemuxStreamForm.btnDemuxAndLoadClick - cannot write demultiplexed data.");
        result.End = TExtractionEnd::WriteFailed;
        stopped = true;
        break;
      }
      result.Bytes += got;
      if (Going && !Going(result.Bytes)) {
        result.End = TExtractionEnd::Cancelled;
        stopped = true;
        break;
      }
    }
    Demux.StopDemultiplexing();
    if (!stopped) result.End = Demux.DeliveryComplete() ? TExtractionEnd::Complete : TExtractionEnd::Incomplete;
  } catch (...) {
    LogDialogLine("vld: Error in TZebDemuxStreamForm.btnDemuxAndLoadClick call...");
    Demux.StopDemultiplexing();
    result.End = TExtractionEnd::Incomplete;
  }
  if (result.Bytes == 0 && result.End != TExtractionEnd::WriteFailed && result.End != TExtractionEnd::Cancelled)
    result.End = TExtractionEnd::NoData;
  return result;
}

std::string OutputRefusal(TOutputTarget Check, const std::string& FileNameIn, const std::string& Target) {
  switch (Check) {
    case TOutputTarget::IsInput:
      return WithFileName(kOutputIsInput, FileNameIn);
    case TOutputTarget::IsFolder:
      return WithFileName(kOutputIsFolder, Target);
    case TOutputTarget::Writable:
      break;
  }
  return "";
}

bool AcceptChosenOutput(const std::string& Chosen, const std::string& FileNameIn,
                        const std::function<bool(const std::string&)>& AskOkCancel, TPrompt& Prompt) {
  const auto refusal = [&](TOutputTarget Check) { return OutputRefusal(Check, FileNameIn, Chosen); };
  const auto show = [&](const std::string& Text) { Prompt.Show(TPromptKind::Error, Text); };
  return ConfirmChosenOutput(FileNameIn, Chosen, refusal, AskOkCancel, show);
}

bool LoadFileForDemux(const std::string& FileName, int32_t MediaType, std::string& FileNameOut, bool& Cancelled,
                      std::string& SaveFolder, TDemuxStreamDialog& Dialog, const std::string& LibraryFolder,
                      bool* Incomplete) {
  try {
    Cancelled = false;
    if (Incomplete) *Incomplete = false;
    std::unique_ptr<TZebDemuxEx> demux = TZebDemuxEx::Create(LibraryFolder);
    if (!demux) {
      Log("vld: Error in LoadFileForDemux - cannot create demux object.");
      return false;
    }
    if (!demux->LoadFile(FileName)) {
      Log("vld: Error in LoadFileForDemux - cannot load file calling Demux.LoadFile.");
      return false;
    }
    int32_t count = 0;
    if (!demux->GetStreamsCount(&count) || count == 0) {
      Log("vld: Error in LoadFileForDemux - no streams found with Demux.GetStreamsCount.");
      return false;
    }
    std::string chosen;
    bool incomplete = false;
    if (Dialog.Execute(*demux, FileName, MediaType, SaveFolder, chosen, incomplete)) {
      FileNameOut = chosen;
      SaveFolder = FolderOf(chosen);
      if (Incomplete) *Incomplete = incomplete;
    } else {
      Cancelled = true;
    }
    return true;
  } catch (...) {
    Log("vld: Error in LoadFileForDemux call...");
    return false;
  }
}

bool TryDemuxFile(TDocumentHost& Host, const std::string& FileName, bool& Cancelled, std::string& SaveFolder,
                  TDemuxStreamDialog& Dialog, TPrompt& Prompt, const std::string& LibraryFolder) {
  try {
    std::string fileNameOut;
    bool incomplete = false;
    if (!LoadFileForDemux(FileName, kWantedAvcMediaType, fileNameOut, Cancelled, SaveFolder, Dialog, LibraryFolder,
                          &incomplete) ||
        Cancelled || !RegularFileExists(fileNameOut))
      return false;
    if (incomplete) Prompt.Show(TPromptKind::Warning, WithFileName(kIncompleteExtraction, fileNameOut));
    return Host.LoadFile(fileNameOut, false);
  } catch (...) {
    Log("Error in TForm1.TryDemuxFile() call...");
    return false;
  }
}

}  // namespace velarin

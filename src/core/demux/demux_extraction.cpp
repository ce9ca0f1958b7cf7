#include "demux/demux_extraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

std::string SizeLine(int64_t Bytes) { return "Size : " + std::to_string(Bytes) + " bytes"; }

}  // namespace

std::string WithFileName(const std::string& Text, const std::string& FileName) {
  std::string result = Text;
  const auto at = result.find("%s");
  if (at != std::string::npos) result.replace(at, 2, FileName);
  return result;
}

TExtractionResult ExtractDemuxStream(TZebDemuxEx& Demux, int32_t Index, TByteSink& Out, TProgressWindow* Progress) {
  TExtractionResult result;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kDemuxBufferSize]);
  if (!buffer) {
    LogDialogLine("vld: Error in TZebDemuxStreamForm.btnDemuxAndLoadClick - cannot allocate buffer.");
    result.End = TExtractionEnd::WriteFailed;
    return result;
  }
  if (Progress) {
    Progress->Show();
    Progress->AddMessage("Demultiplexing...");
    Progress->AddMessage(SizeLine(0));
  }
  try {
    bool stopped = false;
    Demux.StartDemultiplexingStream(Index);
    for (;;) {
      const int64_t got = Demux.ReadData(buffer.get(), kDemuxBufferSize);
      if (got <= 0) break;
      if (!Out.Write(buffer.get(), got)) {
        LogDialogLine("vld: Error in TZebDemuxStreamForm.btnDemuxAndLoadClick - cannot write demultiplexed data.");
        result.End = TExtractionEnd::WriteFailed;
        stopped = true;
        break;
      }
      result.Bytes += got;
      if (Progress) {
        Progress->UpdateLastMessage(SizeLine(result.Bytes));
        if (Progress->IsCanceled()) {
          result.End = TExtractionEnd::Cancelled;
          stopped = true;
          break;
        }
      }
    }
    Demux.StopDemultiplexing();
    if (!stopped) result.End = Demux.DeliveryComplete() ? TExtractionEnd::Complete : TExtractionEnd::Incomplete;
  } catch (...) {
    LogDialogLine("vld: Error in TZebDemuxStreamForm.btnDemuxAndLoadClick call...");
    Demux.StopDemultiplexing();
    result.End = TExtractionEnd::Incomplete;
  }
  if (Progress) Progress->Close();
  return result;
}

bool TDirectOutputFile::Create(const std::string& FileName) {
  Close();
  FHandle = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return FHandle >= 0;
}

bool TDirectOutputFile::Write(const uint8_t* Data, int64_t Count) {
  if (FHandle < 0) return false;
  int64_t done = 0;
  while (done < Count) {
    const ssize_t wrote = ::write(FHandle, Data + done, static_cast<size_t>(Count - done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += wrote;
  }
  return true;
}

bool TDirectOutputFile::Close() {
  if (FHandle < 0) return true;
  const bool closed = ::close(FHandle) == 0;
  FHandle = -1;
  return closed;
}

bool AcceptChosenOutput(const std::string& Chosen, const std::string& FileNameIn,
                        const std::function<bool(const std::string&)>& AskOkCancel, TPrompt& Prompt) {
  if (IsSameFile(Chosen, FileNameIn)) {
    Prompt.Show(TPromptKind::Error, WithFileName(kOutputIsInput, FileNameIn));
    return false;
  }
  struct stat info {};
  if (::lstat(Chosen.c_str(), &info) != 0) return true;
  if (!AskOkCancel(WithFileName(kReplaceQuestion, Chosen))) return false;
  if (::unlink(Chosen.c_str()) != 0) {
    Prompt.Show(TPromptKind::Error, WithFileName(kCannotDelete, Chosen));
    return false;
  }
  return true;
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

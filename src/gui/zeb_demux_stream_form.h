// TZebDemuxStreamForm, "Extract Elementary Stream": lists the streams of a
// container (the first 128), proposes an output name for the selected one,
// lets the user choose another with "...", and extracts the stream with its
// progress in the processing window. Only a stream of the wanted media type
// can be extracted.
//
// The extraction runs on a thread of its own, so the dialog and its
// processing window (a window of the dialog, hence not blocked by the
// dialog's modality) keep answering: Cancel there, the dialog's Cancel, Esc
// and the close button stop it; the controls that would start another
// extraction or change the output stay disabled until it has ended.
#pragma once

#include <QDialog>
#include <atomic>
#include <memory>
#include <string>

#include "demux/demux_extraction.h"
#include "demux/demux_media_types.h"
#include "demux/demux_stream_list.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class QThread;
class QTimer;

namespace velarin::gui {

class TZebDemuxStreamForm : public QDialog {
  Q_OBJECT
 public:
  TZebDemuxStreamForm(QWidget* Parent, TPrompt& Prompt);
  ~TZebDemuxStreamForm() override;

  // The worker holding the accepted library, the container, the media type
  // asked for and the folder of proposed names (ending in a separator).
  void SetDemux(TZebDemuxEx* Demux) { FDemux = Demux; }
  void SetFileNameIn(const std::string& FileName) { FFileNameIn = FileName; }
  void SetMediaType(int32_t MediaType) { FMediaType = MediaType; }
  void SetSaveFolder(const std::string& Folder) { FSaveFolder = Folder; }

  const std::string& FileNameOut() const { return FFileNameOut; }
  // Whether the last extraction stopped before the end of its stream.
  bool Incomplete() const { return FIncomplete; }
  bool Extracting() const { return FExtraction != nullptr; }

  QTableWidget* ListViewStreamInfo;
  QLineEdit* leOutputFileName;
  QPushButton* btnSaveFile;
  QPushButton* btnDemuxAndLoad;
  QPushButton* btnCancel;

 public slots:
  // While an extraction runs: stops it instead of closing.
  void reject() override;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FormShow();
  void RefreshStreamList();
  void ListViewStreamInfoSelectItem();
  void ListViewStreamInfoDblClick();
  void btnSaveFileClick();
  void btnDemuxAndLoadClick();
  // Back on the GUI thread once the extraction thread has ended.
  void ExtractionEnded();
  void SetChoiceEnabled(bool Enabled);
  // The selected row when it is a listed stream, else -1.
  int SelectedStream() const;

  TPrompt& FPrompt;
  std::string FFileNameIn;
  int32_t FMediaType = kWantedAvcMediaType;
  std::string FFileNameOut;
  std::string FSaveFolder;
  std::vector<TDemuxStreamInfo> FStreamInfo;
  TZebDemuxEx* FDemux = nullptr;
  bool FIncomplete = false;
  bool FShown = false;
  std::unique_ptr<TOutputFile> FOut;
  QThread* FExtraction = nullptr;
  QTimer* FProgressTimer;
  std::atomic<bool> FCancel{false};
  std::atomic<int64_t> FBytes{0};
  TExtractionResult FResult;  // written by the extraction thread before it ends
};

// The dialog as the extraction flow runs it.
class TZebDemuxStreamDialog : public TDemuxStreamDialog {
 public:
  TZebDemuxStreamDialog(QWidget* Parent, TPrompt& Prompt) : FParent(Parent), FPrompt(Prompt) {}
  bool Execute(TZebDemuxEx& Demux, const std::string& FileNameIn, int32_t MediaType, const std::string& SaveFolder,
               std::string& FileNameOut, bool& Incomplete) override;

 private:
  QWidget* FParent;
  TPrompt& FPrompt;
};

// The window's way to open a container: extract an H.264 stream through the
// dialog into SaveFolder and load it into Host. The libraries are looked up
// beside the program, or in the folder set here ("" for beside the program).
void SetDemuxLibraryFolder(const std::string& Folder);
bool TryDemuxContainer(QWidget* Window, TDocumentHost& Host, const std::string& FileName, bool& Cancelled,
                       std::string& SaveFolder, TPrompt& Prompt);

}  // namespace velarin::gui

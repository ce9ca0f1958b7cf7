// TZebDemuxStreamForm, "Extract Elementary Stream": lists the streams of a
// container (the first 128), proposes an output name for the selected one,
// lets the user choose another with "...", and extracts the stream with its
// progress in the processing window. Only a stream of the wanted media type
// can be extracted.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "demux/demux_extraction.h"
#include "demux/demux_media_types.h"
#include "demux/demux_stream_list.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velarin::gui {

class TZebDemuxStreamForm : public QDialog {
  Q_OBJECT
 public:
  TZebDemuxStreamForm(QWidget* Parent, TPrompt& Prompt);

  // The worker holding the accepted library, the container, the media type
  // asked for and the folder of proposed names (ending in a separator).
  void SetDemux(TZebDemuxEx* Demux) { FDemux = Demux; }
  void SetFileNameIn(const std::string& FileName) { FFileNameIn = FileName; }
  void SetMediaType(int32_t MediaType) { FMediaType = MediaType; }
  void SetSaveFolder(const std::string& Folder) { FSaveFolder = Folder; }

  const std::string& FileNameOut() const { return FFileNameOut; }
  // Whether the last extraction stopped before the end of its stream.
  bool Incomplete() const { return FIncomplete; }

  QTableWidget* ListViewStreamInfo;
  QLineEdit* leOutputFileName;
  QPushButton* btnSaveFile;
  QPushButton* btnDemuxAndLoad;
  QPushButton* btnCancel;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FormShow();
  void RefreshStreamList();
  void ListViewStreamInfoSelectItem();
  void ListViewStreamInfoDblClick();
  void btnSaveFileClick();
  void btnDemuxAndLoadClick();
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

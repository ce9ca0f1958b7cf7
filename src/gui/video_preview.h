// The decoder side of the main window: the binding of the open document
// (InitializeH264Decoder / UninitializeH264Decoder), the preview picture and
// its worker, the Video Preview switch, Export Current Frame and Decode
// Stream To. The window passes it offsets and menu clicks.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "decoder/decoder_setup.h"
#include "decoder/picture_overlays.h"
#include "decoder/preview_decoder.h"
#include "decoder/preview_worker.h"
#include "preview_image.h"

class QAction;
class QWidget;

namespace velarin {
class TPrompt;
}

namespace velarin::gui {

class TVideoPreview : public QObject {
  Q_OBJECT
 public:
  TVideoPreview(QWidget* Window, TPreviewImage* Image, QAction* VideoPreview1, TPrompt& Prompt);
  ~TVideoPreview() override;

  // The folder of the decoder library (the program's folder unless set).
  void SetLibraryFolder(const QString& Folder) { FLibraryFolder = Folder; }
  QString LibraryFolder() const;

  bool InitializeH264Decoder(const std::string& FileName, uint32_t ModuleFlags, uint32_t FourCC,
                             uint32_t FrameReordering);
  bool UninitializeH264Decoder();
  bool HasDecoder() const { return FH264Decoder != nullptr; }

  void ShowNoPreview(const QString& Text);
  // "No Preview" or "Preview Disabled", as the switch stands.
  void ShowIdleText();
  // The picture of the access unit at Offset (UpdatePreview gets it from the
  // selected row, UpdateFramePreview from a graph bar).
  void UpdatePreview(int64_t Offset);
  void UpdateFramePreview(int64_t Offset) { UpdatePreview(Offset); }
  void VideoPreview1Click(std::optional<int64_t> SelectedOffset);
  // Proposes NAME_frameN.bmp with N the number of the picture shown (NAME_frame.bmp without one).
  void ExportCurrentFrame1Click(std::optional<int64_t> FrameNumber);
  bool SaveFileToRAW(uint32_t FourCC);
  bool DecodeToRAW(const std::string& OutputFile, const std::string& LibraryFolder, uint32_t ModuleFlags,
                   uint32_t FourCC);

  // True while a requested picture is still on its way.
  bool Pending() const { return FPending; }

  // Where the macroblock records of the picture of a coded slice come from,
  // read by the preview's worker while overlays are on; the source is set
  // once, before a stream is opened.
  using TMacroblockSource = std::function<std::shared_ptr<const TPictureMacroblocks>(int64_t SliceOffset)>;
  void SetMacroblockSource(TMacroblockSource Source) { FMacroblockSource = std::move(Source); }
  // The overlays over the preview: vectors need the decoder set up for
  // them, records the source above; the picture shown is asked for again.
  void SetOverlays(TOverlaySet Overlays);

 signals:
  // A request was answered: a picture or "No Preview" is shown.
  void PreviewUpdated();

 private:
  bool Checked() const;
  void Answer(int64_t Request, TPreviewResult Result, TDecodedPicture Decoded);

  QWidget* FWindow;
  TPreviewImage* FImage;
  QAction* FVideoPreview1;
  TPrompt& FPrompt;
  QString FLibraryFolder;
  std::string FFileName;
  std::unique_ptr<Tzeb_val_avc_class> FH264Decoder;
  std::unique_ptr<TPreviewDecoder> FPreviewDecoder;
  std::unique_ptr<TPreviewWorker> FWorker;
  bool FPending = false;
  int64_t FOffset = -1;  // of the newest request
  TOverlaySet FOverlays = 0;
  TMacroblockSource FMacroblockSource;
};

}  // namespace velarin::gui

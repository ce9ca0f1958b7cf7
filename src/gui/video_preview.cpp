/*
 * Drives the decoder side of the main window: it binds the decoder library to the open file, runs
 * the preview picture through a worker, and handles the Video Preview switch, Export Current Frame
 * and Decode Stream To. InitializeH264Decoder builds a chain of three objects: the library
 * decoder, a preview decoder on top of it, and a worker on top of that. UpdatePreview sends
 * offsets to the worker. The worker's answers are posted back to the window's thread, and Answer
 * shows only the newest one. DecodeToRAW pauses the preview and loads a decoder of its own, which
 * runs on a thread behind a modal progress form.
 */
#include "video_preview.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>
#include <cerrno>
#include <cstring>

#include "decoder/picture_file.h"
#include "decoder/raw_decode.h"
#include "decoding_form.h"
#include "document/prompt.h"
#include "io/read_only_file.h"
#include "log.h"
#include "preview_image.h"
#include "io/output_file.h"
#include "tools/tool_commands.h"

namespace velarin::gui {
namespace {

// True only when the user presses Ok; any other way of closing the box counts as a refusal.
bool AskOkCancel(QWidget* Window, const std::string& Text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Velarin"), QString::fromStdString(Text),
                  QMessageBox::Ok | QMessageBox::Cancel, Window);
  return box.exec() == QMessageBox::Ok;
}

// The preview picture as a file: PNG when the name ends in .png, otherwise a
// bitmap of 32 bits per pixel, as the window holds it. 0, or the errno of
// what failed.
int SavePicture(const QImage& Image, const std::string& FileName) {
  // RGB32 holds 4 bytes per pixel, so each row is copied as width × 4 bytes; a 640-pixel row adds
  // 2560 bytes to Bytes.
  const QImage pixels = Image.convertToFormat(QImage::Format_RGB32);
  TPreviewPicture picture;
  picture.Width = pixels.width();
  picture.Height = pixels.height();
  for (int y = 0; y < pixels.height(); ++y) {
    const uchar* row = pixels.constScanLine(y);
    picture.Bytes.insert(picture.Bytes.end(), row, row + pixels.width() * 4);
  }
  // Names of any other ending get a bitmap, as they always did.
  const TPictureFileFormat format =
      PictureFileFormatOf(FileName) == TPictureFileFormat::PNG ? TPictureFileFormat::PNG : TPictureFileFormat::Bitmap;
  TOutputFile out;
  // Cleared first, so a failure that sets no errno is reported as EIO rather than as an older
  // error.
  errno = 0;
  if (out.Create(FileName) && WritePictureFile(format, picture, out) && out.Commit()) return 0;
  return errno != 0 ? errno : EIO;
}

}  // namespace

TVideoPreview::TVideoPreview(QWidget* Window, TPreviewImage* Image, QAction* VideoPreview1, TPrompt& Prompt)
    : QObject(Window), FWindow(Window), FImage(Image), FVideoPreview1(VideoPreview1), FPrompt(Prompt) {}

// Releases the worker, the preview decoder and the library decoder in that order.
TVideoPreview::~TVideoPreview() { UninitializeH264Decoder(); }

QString TVideoPreview::LibraryFolder() const {
  // An empty setting falls back to the program's folder; a slash is appended so a file name can
  // follow, e.g. "/opt/app" becomes "/opt/app/".
  const QString folder = FLibraryFolder.isEmpty() ? QCoreApplication::applicationDirPath() : FLibraryFolder;
  return folder.endsWith('/') ? folder : folder + '/';
}

bool TVideoPreview::Checked() const { return FVideoPreview1 != nullptr && FVideoPreview1->isChecked(); }

bool TVideoPreview::InitializeH264Decoder(const std::string& FileName, uint32_t ModuleFlags, uint32_t FourCC,
                                          uint32_t FrameReordering) {
  // Any earlier binding is torn down first, so one stream's chain never outlives a switch to
  // another.
  UninitializeH264Decoder();
  // Kept even when the library fails to load below, so Export and Decode Stream To still have the
  // file's name.
  FFileName = FileName;
  FH264Decoder = velarin::InitializeH264Decoder(LibraryFolder().toStdString(), ModuleFlags, FourCC, FrameReordering);
  if (FH264Decoder == nullptr) return false;
  FPreviewDecoder = std::make_unique<TPreviewDecoder>(*FH264Decoder);
  FPreviewDecoder->Open(FileName);
  // The decoder collects motion vectors only while the vectors overlay is on; SetOverlays changes
  // this later.
  FPreviewDecoder->SetWantsVectors((FOverlays & kOverlayVectors) != 0);
  // The worker works on the preview decoder, which works on FH264Decoder, so the chain is built in
  // this order and torn down in reverse.
  FWorker = std::make_unique<TPreviewWorker>(
      *FPreviewDecoder,
      [this](int64_t Request, TPreviewResult Result, const TShownPicture& Shown) {
        // Only a Picture result carries images. The shared_ptr lets the queued call hold the
        // images and move them into Answer.
        auto decoded = std::make_shared<TDecodedPicture>();
        if (Result == TPreviewResult::Picture) *decoded = ImagesOf(Shown);
        // Pictures are shown on the window's thread, where a newer request makes this one stale.
        QMetaObject::invokeMethod(
            this, [this, Request, Result, decoded] { Answer(Request, Result, std::move(*decoded)); },
            Qt::QueuedConnection);
      },
      [this](int64_t Slice) { return FMacroblockSource ? FMacroblockSource(Slice) : nullptr; });
  // Overlays chosen before any file was open take effect here.
  FWorker->SetOverlays(FOverlays);
  return true;
}

bool TVideoPreview::UninitializeH264Decoder() {
  // The worker goes before the decoder it uses. An answer already queued is then dropped by
  // Answer, which ignores answers while no worker exists.
  FWorker.reset();
  FPreviewDecoder.reset();
  FPending = false;
  FFileName.clear();
  return velarin::UninitializeH264Decoder(FH264Decoder);
}

void TVideoPreview::ShowNoPreview(const QString& Text) { FImage->ShowNoPreview(Text); }

void TVideoPreview::ShowIdleText() {
  ShowNoPreview(Checked() ? QStringLiteral("No Preview") : QStringLiteral("Preview Disabled"));
}

void TVideoPreview::UpdatePreview(int64_t Offset) {
  if (!Checked()) return;  // "Preview Disabled" stays
  // With no decoder, the answer comes at once, and the signal still fires so that anything waiting
  // for an answer is released.
  if (FWorker == nullptr) {
    ShowNoPreview(QStringLiteral("No Preview"));
    emit PreviewUpdated();
    return;
  }
  // Stays true until Answer receives the answer to the newest request.
  FPending = true;
  FOffset = Offset;
  FWorker->Request(Offset);
}

void TVideoPreview::SetOverlays(TOverlaySet Overlays) {
  // For example, going from no overlays to vectors sets both flags. Adding a second overlay while
  // vectors are on sets neither, so only the worker's set changes and no picture is asked for
  // again.
  const bool vectors = (Overlays & kOverlayVectors) != (FOverlays & kOverlayVectors);
  const bool records = (Overlays != 0) != (FOverlays != 0);
  FOverlays = Overlays;
  // Without a worker the set is only stored, for the next InitializeH264Decoder.
  if (FWorker == nullptr) return;
  FWorker->SetOverlays(FOverlays);
  if (!vectors && !records) return;
  if (vectors) {
    // The decoder is the worker's while it runs.
    FWorker->Pause();
    FPreviewDecoder->SetWantsVectors((FOverlays & kOverlayVectors) != 0);
  }
  // FOffset is -1 until the first request, so nothing is asked for again before then.
  if (FOffset >= 0) UpdatePreview(FOffset);
}

void TVideoPreview::Answer(int64_t Request, TPreviewResult Result, TDecodedPicture Decoded) {
  // Stale answers are dropped: if request 5 arrives after 6 was sent, only 6 is shown.
  if (FWorker == nullptr || Request != FWorker->Newest()) return;
  FPending = false;
  // While the switch is off, the image is left alone, but FPending clears and the signal fires.
  if (Checked()) {
    if (Result == TPreviewResult::Picture)
      FImage->ShowDecoded(std::move(Decoded));
    else
      ShowNoPreview(QStringLiteral("No Preview"));
  }
  emit PreviewUpdated();
}

void TVideoPreview::VideoPreview1Click(std::optional<int64_t> SelectedOffset) {
  if (!Checked()) {
    // The worker is paused rather than destroyed, so turning the switch on again only needs a new
    // request.
    if (FWorker != nullptr) FWorker->Pause();
    FPending = false;
    ShowNoPreview(QStringLiteral("Preview Disabled"));
    return;
  }
  // With no row to show, the area says so rather than still "Preview Disabled".
  if (SelectedOffset)
    UpdatePreview(*SelectedOffset);
  else
    ShowNoPreview(QStringLiteral("No Preview"));
}

void TVideoPreview::ExportCurrentFrame1Click(std::optional<int64_t> FrameNumber) {
  try {
    // For example, frame 12 gives the suffix "frame12".
    const std::string suffix = FrameNumber ? "frame" + std::to_string(*FrameNumber) : std::string("frame");
    const QString proposed =
        FFileName.empty() ? QString() : QString::fromStdString(ProposedOutputName(FFileName, suffix, ".bmp"));
    // The dialog's own overwrite question is off; MayWriteChosenFile gets the Ok/Cancel box and
    // the error prompt instead.
    const QString chosen = QFileDialog::getSaveFileName(
        FWindow, QString(), proposed, QStringLiteral("All (*.bmp *.png);;Bitmaps (*.bmp);;PNG Images (*.png)"), nullptr,
        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return;
    const std::string name = chosen.toStdString();
    if (!MayWriteChosenFile(
            FFileName, name, [this](const std::string& Text) { return AskOkCancel(FWindow, Text); },
            [this](const std::string& Text) { FPrompt.Show(TPromptKind::Error, Text); }))
      return;
    // Saves the picture the preview area holds now; a failure is reported with its strerror text.
    if (const int error = SavePicture(FImage->Picture(), name); error != 0)
      FPrompt.Show(TPromptKind::Error, "Cannot write " + name + ": " + std::strerror(error) + ".");
  } catch (...) {
    Log("Error in TVelarinForm.ExportCurrentFrame1Click call...");
  }
}

bool TVideoPreview::SaveFileToRAW(uint32_t FourCC) {
  try {
    // The output name is derived from the open file, so there is nothing to decode without one.
    if (FFileName.empty()) {
      Log("Error in TForm1.SaveFileToRAW - no file open.");
      return false;
    }
    const QString filter = FourCC == kFourCCYUY2
                               ? QStringLiteral("YUV File (*.YUV);;RAW File (*.RAW);;All Files (*.*)")
                               : QStringLiteral("RGB32 File (*.RGB);;RAW File (*.RAW);;All Files (*.*)");
    const QString proposed =
        QString::fromStdString(ProposedOutputName(FFileName, "decoded", FourCC == kFourCCYUY2 ? ".yuv" : ".rgb"));
    const QString chosen =
        QFileDialog::getSaveFileName(FWindow, QString(), proposed, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog returns true, while a refused overwrite returns false.
    if (chosen.isEmpty()) return true;
    const std::string name = chosen.toStdString();
    if (!MayWriteChosenFile(
            FFileName, name, [this](const std::string& Text) { return AskOkCancel(FWindow, Text); },
            [this](const std::string& Text) { FPrompt.Show(TPromptKind::Error, Text); }))
      return false;
    // DecodeToRAW shows its own messages. A failure is only logged here, and the call still
    // returns true.
    if (!DecodeToRAW(name, LibraryFolder().toStdString(), kModuleKindH264Video, FourCC))
      Log("Error in TForm1.SaveFileToRAW - DecodeToRAW call...");
    return true;
  } catch (...) {
    Log("Error in TForm1.SaveFileToRAW call...");
    return false;
  }
}

bool TVideoPreview::DecodeToRAW(const std::string& OutputFile, const std::string& LibraryFolder, uint32_t ModuleFlags,
                                uint32_t FourCC) {
  // The library has one decoder: the preview waits while the stream is decoded.
  if (FWorker != nullptr) FWorker->Pause();
  if (FPreviewDecoder != nullptr) FPreviewDecoder->Invalidate();
  FPending = false;
  // Pictures in output order, as a player shows them.
  std::unique_ptr<Tzeb_val_avc_class> decoder = velarin::InitializeH264Decoder(LibraryFolder, ModuleFlags, FourCC, 1);
  if (decoder == nullptr) {
    FPrompt.Show(TPromptKind::Error, "The decoder library cannot be loaded from " + LibraryFolder + ".");
    return false;
  }
  const TRawDecodeJob job{FFileName, OutputFile, FourCC, true};
  // The form sets cancel and the decode polls it. The decode advances decoded, and the form reads
  // it alongside the file's size.
  std::atomic<int32_t> cancel{0};
  std::atomic<int64_t> decoded{0};
  TRawDecodeResult result;
  {
    TDecodingThread2 thread([&] {
      result = DecodeToRawFile(
          *decoder, job, [&] { return cancel.load() != 0; }, decoded);
    });
    TDecodingForm form(FWindow, thread, decoded, TReadOnlyFile(FFileName).Size(), cancel);
    // The form ends only once the thread has, so leaving this scope joins at once.
    form.exec();
  }
  // Released before the report, so the library is free again when the messages appear.
  velarin::UninitializeH264Decoder(decoder);
  switch (result.End) {
    case TRawDecodeEnd::Failed:
      FPrompt.Show(TPromptKind::Error, result.Message);
      return false;
    case TRawDecodeEnd::Cancelled:
      // A cancelled decode still counts as success, and the user is told how many pictures were
      // written.
      FPrompt.Show(TPromptKind::Information, "Decoding was cancelled. The file " + OutputFile + " holds " +
                                                 std::to_string(result.Pictures) + " pictures.");
      return true;
    case TRawDecodeEnd::Finished:
      if (result.IncorrectPictures > 0) FPrompt.Show(TPromptKind::Warning, "There were incorrect frames.");
      return true;
  }
  // Reached only for an End value the switch does not name.
  return false;
}

}  // namespace velarin::gui

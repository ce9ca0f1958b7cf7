/*
 * Runs the decode and snapshot commands through the decoder library loaded from the program's
 * folder. Decode writes every picture of a file to a raw BGRA or YUY2 file on a worker thread
 * while the main thread prints progress. Snapshot decodes the picture of one chosen unit's access
 * unit, may draw overlays from its macroblock records, and writes it as BMP or PNG. Both hold a
 * TSignalGuard over the decode, so an interrupt stops the work and is reraised once the output has
 * been dropped.
 */
#include "decode_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "decoder/decoded_picture_walk.h"
#include "decoder/picture_file.h"
#include "decoder/picture_overlays.h"
#include "decoder/preview_decoder.h"
#include "decoder/raw_decode.h"
#include "decoder_library/zeb_val_avc.h"
#include "document/nal_page.h"
#include "document/velarin_document.h"
#include "document_access.h"
#include "io/dynamic_library.h"
#include "io/read_only_file.h"
#include "output_target.h"
#include "signal_guard.h"
#include "io/output_file.h"

namespace velarin::cli {
namespace {

// Maps the --fourcc words to the library's pixel format codes; a word not listed here ends
// RunDecode with status 2.
struct TFourCCName {
  const char* Name;
  uint32_t FourCC;
};
constexpr TFourCCName kFourCCs[] = {{"bgra", kFourCCBGRA}, {"yuy2", kFourCCYUY2}};

// The picture of the access unit at Offset with Overlays drawn from its macroblock records.
TPreviewResult OverlaidPicture(const TOptions& Options, TVelarinDocument& Document, TPreviewDecoder& Preview,
                               int64_t Offset, TOverlaySet Overlays, TPreviewPicture& Picture) {
  TPreviewResult result = TPreviewResult::NoPicture;
  const int64_t slice = Preview.PictureSliceOf(Offset);
  TH264MapperThread& mapper = *Document.Mapper();
  // With no slice for Offset, or an indexer that does not finish, the answer is NoPicture without
  // any decode, since the walk reads the indexer's map records.
  if (slice < 0 || !WaitForIndexer(Options, mapper)) return result;
  WalkDecodedPictures(
      Document.File(), [&](int64_t Index, TH264Map& Record) { return mapper.MapRecord(Index, Record); },
      mapper.MapCount(), Preview, slice, [] { return TSignalGuard::Raised(); },
      [&](const TDecodedPictureView& Shown) {
        // The result of the last view reported is kept, even for a view that brought no decoded
        // picture.
        result = Shown.Result;
        if (Shown.Decoded == nullptr) return true;
        // The decoded picture is copied into Picture, and the overlays are painted on the copy.
        Picture = *Shown.Decoded;
        PaintOverlays(Picture, *Shown.Macroblocks, Overlays);
        return true;
      });
  return result;
}

}  // namespace

bool LoadDecoder(Tzeb_val_avc_class& Binding, uint32_t FourCC, uint32_t FrameReordering) {
  const std::string folder = ProgramFolder();
  // Both steps answer 0 on success; the library is loaded from the program's folder, which the
  // message names.
  if (Binding.InitializeLib(folder) != 0) {
    std::fprintf(stderr,
                 "velarin-cli: the decoder library (zeb_val_avc.so and mc_bc_dec_avc.so) cannot be loaded from %s\n",
                 folder.c_str());
    return false;
  }
  if (Binding.InitializePreview(FourCC, FrameReordering) != 0) {
    std::fprintf(stderr, "velarin-cli: the decoder library cannot set up its decoder\n");
    return false;
  }
  return true;
}

int RunDecode(const TOptions& Options) {
  const auto name = Options.Values.find("fourcc");
  const TFourCCName* fourcc = nullptr;
  // Fourcc stays null when --fourcc is missing or names no known format; both cases, like a
  // missing output, end with status 2.
  for (const TFourCCName& known : kFourCCs)
    if (name != Options.Values.end() && name->second == known.Name) fourcc = &known;
  if (fourcc == nullptr || Options.Output.empty()) {
    std::fprintf(stderr, "velarin-cli: decode needs --fourcc bgra|yuy2, an input and an output file\n");
    return 2;
  }
  // An empty answer means the file can be read. Anything else is the reason, printed before any
  // decoder is loaded.
  const std::string problem = DescribeUnreadable(Options.File);
  if (!problem.empty()) {
    std::fprintf(stderr, "velarin-cli: %s: %s\n", Options.File.c_str(), problem.c_str());
    return 1;
  }
  TReadOnlyFile input(Options.File);
  if (!input.IsOpen()) {
    std::fprintf(stderr, "velarin-cli: cannot read %s\n", Options.File.c_str());
    return 1;
  }
  // The output target is checked before the decoder library is loaded, so a refused target costs
  // no decode.
  if (!AcceptOutputTarget(Options.File, Options.Output)) return 1;
  Tzeb_val_avc_class binding;
  // Pictures in output order, as a player shows them.
  if (!LoadDecoder(binding, fourcc->FourCC, 1)) return 1;
  const TRawDecodeJob job{Options.File, Options.Output, fourcc->FourCC, false};
  // The worker advances decoded while the loop below reads it against the input size; done ends
  // that loop.
  std::atomic<int64_t> decoded{0};
  std::atomic<bool> done{false};
  TRawDecodeResult result;
  {
    // A signal stops the run after its chunk; the run then removes its temporary file.
    TSignalGuard signals;
    // The worker captures everything by reference, so it must be joined before any of these locals
    // goes out of scope.
    std::thread worker([&] {
      result = DecodeToRawFile(
          binding, job, [] { return TSignalGuard::Raised(); }, decoded);
      done = true;
    });
    // Progress on a terminal, rewritten in place twice a second.
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    const int64_t size = input.Size();
    bool printed = false;
    // The loop wakes every 100 ms so the end is seen quickly, and prints on every fifth tick. For
    // example, decoded 500 of size 2000 prints 25%, and size > 0 keeps an empty input from
    // dividing by zero.
    for (int ticks = 1; !done; ++ticks) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (terminal && ticks % 5 == 0 && size > 0) {
        std::fprintf(stderr, "\rDecoding %s: %lld%%", Options.File.c_str(),
                     static_cast<long long>(decoded.load() * 100 / size));
        printed = true;
      }
    }
    worker.join();
    // The \r lines leave the cursor on the progress line, so a newline ends it before any later
    // message.
    if (printed) std::fputc('\n', stderr);
    // The decoder is shut down before a raised signal is passed on, so the shutdown happens on
    // both paths.
    binding.UninitializePreview();
    // A signal that came once the run had ended leaves its result as it is.
    if (TSignalGuard::Raised()) {
      if (result.End == TRawDecodeEnd::Cancelled)
        std::fprintf(stderr, "velarin-cli: interrupted; %s was not written\n", Options.Output.c_str());
      else if (result.End == TRawDecodeEnd::Failed)
        std::fprintf(stderr, "velarin-cli: %s\n", result.Message.c_str());
      TSignalGuard::Reraise();
    }
  }
  // Without a signal, a cancelled or failed run prints the run's own message and answers 1.
  if (result.End != TRawDecodeEnd::Finished) {
    std::fprintf(stderr, "velarin-cli: %s\n", result.Message.c_str());
    return 1;
  }
  std::printf("%s: %lld pictures\n", Options.Output.c_str(), static_cast<long long>(result.Pictures));
  // A size mismatch is only a warning: the pictures are written and the status stays 0.
  if (result.IncorrectPictures > 0)
    std::fprintf(stderr, "velarin-cli: There were incorrect frames. %lld pictures differ in size from the first\n",
                 static_cast<long long>(result.IncorrectPictures));
  return 0;
}

int RunSnapshot(const TOptions& Options) {
  // Has(offset) == Has(index) holds when both or neither are given, so this demands exactly one.
  if (Options.Has("offset") == Options.Has("index") || Options.Output.empty()) {
    std::fprintf(
        stderr,
        "velarin-cli: snapshot needs a file, exactly one of --offset 0xHEX and --index N, and OUT.bmp or OUT.png\n");
    return 2;
  }
  const TPictureFileFormat format = PictureFileFormatOf(Options.Output);
  if (format == TPictureFileFormat::Unknown) {
    std::fprintf(stderr, "velarin-cli: snapshot writes .bmp or .png files, not %s\n", Options.Output.c_str());
    return 2;
  }
  TOverlaySet overlays = 0;
  // Unknown receives the word ParseOverlays did not know, which is named in the message.
  if (std::string unknown; Options.Has("overlay") && !ParseOverlays(Options.Values.at("overlay"), overlays, unknown)) {
    std::fprintf(stderr, "velarin-cli: --overlay knows grid, types, partitions, qp, bits, mv and fields, not \"%s\"\n",
                 unknown.c_str());
    return 2;
  }
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  int64_t offset = 0;
  // A non-zero status from ChosenUnitOffset becomes the command's status.
  if (const int status = ChosenUnitOffset(Options, document, offset); status != 0) return status;
  // Refused before the decode, which may take long.
  if (!AcceptOutputTarget(Options.File, Options.Output)) return 1;
  Tzeb_val_avc_class binding;
  // Snapshot asks for BGRA with frame reordering 0, where decode asks for 1.
  if (!LoadDecoder(binding, kFourCCBGRA, 0)) return 1;
  TPreviewDecoder preview(binding);
  // Motion vectors are requested only when the mv overlay is among those wanted.
  preview.SetWantsVectors((overlays & kOverlayVectors) != 0);
  TPreviewPicture picture;
  TOutputFile out;
  {
    // A signal stops the decode between access units, or the write before its commit.
    TSignalGuard signals;
    const auto cancelled = [] { return TSignalGuard::Raised(); };
    TPreviewResult result = TPreviewResult::NoPicture;
    // Without overlays the picture comes straight from the preview decoder. With overlays, the
    // walk over decoded pictures also supplies the macroblock records they are drawn from.
    if (preview.Open(Options.File))
      result = overlays == 0 ? preview.PictureAt(offset, picture, cancelled)
                             : OverlaidPicture(Options, document, preview, offset, overlays, picture);
    binding.UninitializePreview();
    if (TSignalGuard::Raised()) {
      std::fprintf(stderr, "velarin-cli: interrupted; %s was not written\n", Options.Output.c_str());
      TSignalGuard::Reraise();
    }
    if (result == TPreviewResult::PictureTooLarge) {
      std::fprintf(stderr, "velarin-cli: the picture of the access unit at %s is %s; it is not decoded\n",
                   FormatOffset(offset).c_str(), PictureTooLargeText().c_str());
      return 1;
    }
    if (result != TPreviewResult::Picture) {
      std::fprintf(stderr, "velarin-cli: no picture can be decoded for the access unit at %s\n",
                   FormatOffset(offset).c_str());
      return 1;
    }
    // The output is created only once a picture is in hand, so a failed decode leaves no file
    // behind.
    if (!CreateOutput(Options.File, Options.Output, out)) return 1;
    if (!WritePictureFile(format, picture, out)) {
      std::fprintf(stderr, "velarin-cli: cannot write %s: %s\n", Options.Output.c_str(), std::strerror(errno));
      return 1;
    }
    // A signal during the write discards the uncommitted output instead of letting a partial file
    // through.
    if (TSignalGuard::Raised()) {
      out.Discard();
      std::fprintf(stderr, "velarin-cli: interrupted; %s was not written\n", Options.Output.c_str());
      TSignalGuard::Reraise();
    }
  }
  // The output becomes the named file only at CommitOutput, which runs after the signal guard has
  // been released.
  if (!CommitOutput(out, Options.Output)) return 1;
  std::printf("%s: %d x %d\n", Options.Output.c_str(), picture.Width, picture.Height);
  return 0;
}

}  // namespace velarin::cli

#include "motion_vector_commands.h"

#include <cstdio>
#include <string>

#include "decode_commands.h"
#include "decoder/decoded_picture_walk.h"
#include "decoder_library/zeb_val_avc.h"
#include "document_access.h"
#include "io/offset_text.h"
#include "signal_guard.h"
#include "table_writer.h"

namespace velarin::cli {
namespace {

// The reference index of a block from its macroblock's record, -1 without one.
int32_t RefIdxOf(const TPictureMacroblocks& Macroblocks, const TMotionVectorBlock& Block) {
  const TPlacedMacroblock* placed = Macroblocks.At(Block.X / 16, Block.Y / 16);
  return placed == nullptr ? -1 : BlockRefIdx(placed->Mb, Block.List, Block.X % 16, Block.Y % 16);
}

}  // namespace

int RunMvs(const TOptions& Options) {
  if (Options.Has("offset") && Options.Has("index")) {
    std::fprintf(stderr, "velarin-cli: mvs takes at most one of --offset 0xHEX and --index N\n");
    return 2;
  }
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  int64_t target = -1;
  if (Options.Has("offset") || Options.Has("index")) {
    if (const int status = ChosenUnitOffset(Options, document, target); status != 0) return status;
  }
  TH264MapperThread& mapper = *document.Mapper();
  if (!WaitForIndexer(Options, mapper)) return 1;
  Tzeb_val_avc_class binding;
  if (!LoadDecoder(binding, kFourCCBGRA, 0)) return 1;
  if (!binding.GivesMotionVectors()) {
    std::fprintf(stderr, "velarin-cli: the decoder library next to the program gives no motion vectors\n");
    return 1;
  }
  TPreviewDecoder decoder(binding);
  decoder.SetWantsVectors(true);
  if (!decoder.Open(Options.File)) {
    std::fprintf(stderr, "velarin-cli: cannot read %s\n", Options.File.c_str());
    return 1;
  }
  bool undecoded = false;
  bool any = false;
  {
    TSignalGuard signals;
    TTableWriter table(stdout, Options.Format, {"picture", "list", "x", "y", "w", "h", "mv_x", "mv_y", "ref_idx"},
                       {7, 4, 5, 5, 2, 2, 6, 6, 7});
    any = WalkDecodedPictures(
        document.File(), [&](int64_t Index, TH264Map& Record) { return mapper.MapRecord(Index, Record); },
        mapper.MapCount(), decoder, target, [] { return TSignalGuard::Raised(); },
        [&](const TDecodedPictureView& Picture) {
          if (TSignalGuard::Raised()) return false;
          if (Picture.Result == TPreviewResult::PictureTooLarge) {
            std::fprintf(stderr, "velarin-cli: picture %lld is %s; it is not decoded\n",
                         static_cast<long long>(Picture.Picture), PictureTooLargeText().c_str());
            undecoded = true;
            return false;
          }
          if (Picture.Decoded == nullptr) {
            std::fprintf(stderr, "velarin-cli: picture %lld could not be decoded\n",
                         static_cast<long long>(Picture.Picture));
            undecoded = true;
            return true;
          }
          const std::string picture = std::to_string(Picture.Picture);
          for (const TMotionVectorBlock& b : Picture.Decoded->Vectors)
            table.Row({picture, std::to_string(b.List), std::to_string(b.X), std::to_string(b.Y),
                       std::to_string(b.Width), std::to_string(b.Height), std::to_string(b.MvX), std::to_string(b.MvY),
                       std::to_string(RefIdxOf(*Picture.Macroblocks, b))});
          return true;
        });
    binding.UninitializePreview();
    if (TSignalGuard::Raised()) TSignalGuard::Reraise();
  }
  if (target >= 0 && !any) {
    std::fprintf(stderr, "velarin-cli: the unit at %s is not a coded slice whose sets were sent\n",
                 FormatOffset(target).c_str());
    return 1;
  }
  if (ReportShrink(Options, document)) return 1;
  return undecoded ? 1 : 0;
}

}  // namespace velarin::cli

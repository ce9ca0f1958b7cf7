#include "decoder/raw_decode.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "decoder/decoded_size.h"
#include "decoder_library/decoding_loop.h"
#include "decoder/raw_picture_writer.h"
#include "document/velarin_document.h"
#include "io/read_only_file.h"
#include "io/output_file.h"
#include "tools/output_target_problem.h"

namespace velarin {
namespace {

std::string CannotWrite(const std::string& Target, int Error) {
  return "Cannot write " + Target + ": " + std::strerror(Error) + ".";
}

// Free bytes of the file system that will hold Target, or -1 when Target is
// not to be a regular file (a FIFO or a device takes what it takes) or the
// file system does not say.
int64_t FreeBytesFor(const std::string& Target) {
  struct stat info {};
  if (::stat(Target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return -1;
  std::filesystem::path folder = std::filesystem::path(Target).parent_path();
  if (folder.empty()) folder = ".";
  struct statvfs space {};
  if (::statvfs(folder.c_str(), &space) != 0) return -1;
  return static_cast<int64_t>(space.f_bavail) * static_cast<int64_t>(space.f_frsize);
}

TRawDecodeResult Failure(std::string Message) {
  TRawDecodeResult result;
  result.Message = std::move(Message);
  return result;
}

}  // namespace

TRawDecodeResult DecodeToRawFile(Tzeb_val_avc_class& Binding, const TRawDecodeJob& Job,
                                 const std::function<bool()>& Stop, std::atomic<int64_t>& Decoded) {
  if (std::string problem = OutputTargetProblem(Job.Input, Job.Output); !problem.empty()) return Failure(problem);
  TReadOnlyFile input(Job.Input);
  if (!input.IsOpen()) return Failure("Cannot read " + Job.Input + ".");
  const int64_t opened = input.Size();
  // A decode that cannot fit is refused before it fills the disk; one that
  // meets a full disk anyway stops at the first picture that does not fit. A
  // stop during the count goes on to the loop, which stops after one chunk.
  const int64_t needed = EstimateDecodedBytes(input, Job.FourCC, Stop);
  const int64_t free = FreeBytesFor(Job.Output);
  if (free >= 0 && needed > free)
    return Failure("The decoded pictures need about " + std::to_string(needed) + " bytes, but the file system of " +
                   Job.Output + " has only " + std::to_string(free) + " bytes free.");
  TOutputFile output;
  if (!output.Create(Job.Output)) return Failure(CannotWrite(Job.Output, errno));
  TRawPictureWriter writer(output);
  TDecodingEnd end = RunDecodingLoop(
      Binding,
      [&writer](const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height) {
        return writer.Write(Data, Size, Width, Height);
      },
      input, [&] { return writer.WriteFailed() || Stop(); }, Decoded);
  // The loop knows the size it began with; bytes lost while they were counted count too.
  if (input.Size() < opened) end = TDecodingEnd::Shrunk;

  TRawDecodeResult result;
  result.Pictures = writer.Pictures();
  result.IncorrectPictures = writer.IncorrectPictures();
  switch (end) {
    case TDecodingEnd::Finished:
    case TDecodingEnd::Cancelled:
      break;
    case TDecodingEnd::Shrunk:
      result.Message = ShrinkFact(Job.Input, opened, input.Size()) + " " + Job.Output + " was not written.";
      break;
    case TDecodingEnd::PictureTooLarge:
      result.Message = "The pictures of " + Job.Input + " are " + PictureTooLargeText() + "; they are not decoded.";
      break;
    case TDecodingEnd::ReadFailed:
      // An empty stream reads nothing, and has no picture to decode.
      if (opened > 0) result.Message = "Cannot read " + Job.Input + ".";
      break;
    case TDecodingEnd::Failed:
      result.Message = "Cannot read " + Job.Input + ".";
      break;
  }
  if (writer.WriteFailed()) result.Message = CannotWrite(Job.Output, writer.WriteError());
  const bool cancelled = end == TDecodingEnd::Cancelled && !writer.WriteFailed();
  if (result.Message.empty() && !cancelled && writer.Pictures() == 0)
    result.Message = "No picture could be decoded from " + Job.Input + ".";
  if (!result.Message.empty() || (cancelled && !Job.KeepOnCancel)) {
    output.Discard();
    result.End = result.Message.empty() ? TRawDecodeEnd::Cancelled : TRawDecodeEnd::Failed;
    return result;
  }
  errno = 0;
  if (!output.Commit()) {
    result.Message = CannotWrite(Job.Output, errno != 0 ? errno : EIO);
    return result;
  }
  result.End = cancelled ? TRawDecodeEnd::Cancelled : TRawDecodeEnd::Finished;
  return result;
}

}  // namespace velarin

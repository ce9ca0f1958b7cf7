#include "decoder/raw_picture_writer.h"

#include <cerrno>

#include "io/output_file.h"

namespace velarin {

int32_t TRawPictureWriter::Write(const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height) {
  if (Data == nullptr || Size <= 0) return 0;
  if (FWriteError != 0) return -1;
  if (FFirstSize < 0) {
    FFirstSize = Size;
    FFirstWidth = Width;
    FFirstHeight = Height;
  } else if (Size != FFirstSize || Width != FFirstWidth || Height != FFirstHeight) {
    ++FIncorrect;
  }
  errno = 0;
  if (!FOutput.Write(Data, Size)) {
    FWriteError = errno != 0 ? errno : EIO;
    return -1;
  }
  ++FPictures;
  return 0;
}

}  // namespace velarin

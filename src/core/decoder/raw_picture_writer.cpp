#include "decoder/raw_picture_writer.h"

#include "tools/output_file.h"

namespace velarin {
namespace {
thread_local TRawPictureWriter* gCurrent = nullptr;
}

void TRawPictureWriter::SetCurrent(TRawPictureWriter* Writer) { gCurrent = Writer; }

int32_t TRawPictureWriter::SendData(uint8_t* pData, int32_t nSize, int32_t nPicWidth, int32_t nPicHeight) {
  return gCurrent != nullptr ? gCurrent->Write(pData, nSize, nPicWidth, nPicHeight) : -1;
}

int32_t TRawPictureWriter::Write(const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height) {
  if (Data == nullptr || Size <= 0) return 0;
  if (FFirstSize < 0) {
    FFirstSize = Size;
    FFirstWidth = Width;
    FFirstHeight = Height;
  } else if (Size != FFirstSize || Width != FFirstWidth || Height != FFirstHeight) {
    ++FIncorrect;
  }
  ++FPictures;
  if (FWriteFailed || !FOutput.Write(Data, Size)) {
    FWriteFailed = true;
    return -1;
  }
  return 0;
}

}  // namespace velarin

// Where the pictures of a decode to raw go: one after another into the
// output, in the order the library delivers them. A picture whose size
// differs from the first picture's is written too, and counted as incorrect.
#pragma once

#include <cstdint>

#include "decoder/decoder_library_types.h"

namespace velarin {

class TByteSink;

class TRawPictureWriter {
 public:
  explicit TRawPictureWriter(TByteSink& Output) : FOutput(Output) {}

  // The callback to register with the library: it hands each picture to the
  // writer made current on the calling thread.
  static TSendDataFunc Callback() { return &SendData; }
  // Makes Writer (or none) the one the callback serves on this thread.
  static void SetCurrent(TRawPictureWriter* Writer);

  int64_t Pictures() const { return FPictures; }
  int64_t IncorrectPictures() const { return FIncorrect; }
  bool WriteFailed() const { return FWriteFailed; }

 private:
  static int32_t SendData(uint8_t* pData, int32_t nSize, int32_t nPicWidth, int32_t nPicHeight);
  int32_t Write(const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height);

  TByteSink& FOutput;
  int64_t FPictures = 0;
  int64_t FIncorrect = 0;
  bool FWriteFailed = false;
  int32_t FFirstSize = -1, FFirstWidth = 0, FFirstHeight = 0;
};

}  // namespace velarin

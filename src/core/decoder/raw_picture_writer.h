// Where the pictures of a decode to raw go: one after another into the
// output, in the order the library delivers them. A picture whose size
// differs from the first picture's is written too, and counted as incorrect.
#pragma once

#include <cstdint>

namespace velarin {

class TByteSink;

class TRawPictureWriter {
 public:
  explicit TRawPictureWriter(TByteSink& Output) : FOutput(Output) {}

  // One delivery of the library: 0, or -1 once the output refused bytes. An
  // empty delivery (an access unit without a picture) writes nothing.
  int32_t Write(const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height);

  int64_t Pictures() const { return FPictures; }
  int64_t IncorrectPictures() const { return FIncorrect; }
  bool WriteFailed() const { return FWriteError != 0; }
  // The errno of the failed write (ENOSPC for a full disk).
  int WriteError() const { return FWriteError; }

 private:
  TByteSink& FOutput;
  int64_t FPictures = 0;
  int64_t FIncorrect = 0;
  int FWriteError = 0;
  int32_t FFirstSize = -1, FFirstWidth = 0, FFirstHeight = 0;
};

}  // namespace velarin

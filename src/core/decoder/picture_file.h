// Preview pictures written to files: a Windows bitmap (32 bits per pixel,
// bottom-up rows, as the preview's bitmap is saved) or a PNG (8-bit RGB,
// compressed by libpng row by row).
#pragma once

#include <string>

#include "decoder/preview_decoder.h"

namespace velarin {

class TByteSink;

bool WriteBitmap(const TPreviewPicture& Picture, TByteSink& Output);
bool WritePNG(const TPreviewPicture& Picture, TByteSink& Output);

}  // namespace velarin

// Preview pictures written to files: a Windows bitmap (32 bits per pixel,
// bottom-up rows, as the preview's bitmap is saved) or a PNG (8-bit RGBA,
// stored deflate blocks, so it needs no compression library).
#pragma once

#include <string>

#include "decoder/preview_decoder.h"

namespace velarin {

class TByteSink;

bool WriteBitmap(const TPreviewPicture& Picture, TByteSink& Output);
bool WritePNG(const TPreviewPicture& Picture, TByteSink& Output);

}  // namespace velarin

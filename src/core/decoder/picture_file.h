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

enum class TPictureFileFormat { Bitmap, PNG, Unknown };
// The format a picture file's name asks for: .bmp or .png, in any case.
TPictureFileFormat PictureFileFormatOf(const std::string& FileName);
// Picture in Format (Unknown writes nothing and fails).
bool WritePictureFile(TPictureFileFormat Format, const TPreviewPicture& Picture, TByteSink& Output);

}  // namespace velarin

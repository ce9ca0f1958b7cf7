#include "decoder/picture_file.h"

#include <png.h>
#include <strings.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "io/output_file.h"

namespace velarin {
namespace {

void Put16(std::vector<uint8_t>& Out, uint32_t Value) {
  Out.push_back(static_cast<uint8_t>(Value));
  Out.push_back(static_cast<uint8_t>(Value >> 8));
}
void Put32(std::vector<uint8_t>& Out, uint32_t Value) {
  Put16(Out, Value & 0xFFFF);
  Put16(Out, Value >> 16);
}

bool Valid(const TPreviewPicture& Picture) {
  return Picture.Width > 0 && Picture.Height > 0 &&
         Picture.Bytes.size() == static_cast<size_t>(Picture.Width) * static_cast<size_t>(Picture.Height) * 4;
}

void WriteToSink(png_structp Png, png_bytep Data, size_t Size) {
  auto* sink = static_cast<TByteSink*>(png_get_io_ptr(Png));
  if (!sink->Write(Data, static_cast<int64_t>(Size))) png_error(Png, "the output refused the bytes");
}

// The caller reports a failed write; libpng would print it to standard error.
[[noreturn]] void StopOnError(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// libpng leaves this function by longjmp on an error, so it holds no object
// with a destructor. The rows go to libpng straight from the picture: it takes
// BGRA and drops the fourth byte itself, so no copy of the picture is made.
bool WritePNGRows(png_structp Png, png_infop Info, const TPreviewPicture& Picture, TByteSink& Output) {
  if (setjmp(png_jmpbuf(Png)) != 0) return false;
  png_set_write_fn(Png, &Output, WriteToSink, nullptr);
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(Picture.Width), static_cast<png_uint_32>(Picture.Height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(Png, Info);
  png_set_bgr(Png);
  png_set_filler(Png, 0, PNG_FILLER_AFTER);
  const size_t row = static_cast<size_t>(Picture.Width) * 4;
  for (int32_t y = 0; y < Picture.Height; ++y) png_write_row(Png, Picture.Bytes.data() + static_cast<size_t>(y) * row);
  png_write_end(Png, nullptr);
  return true;
}

}  // namespace

bool WriteBitmap(const TPreviewPicture& Picture, TByteSink& Output) {
  if (!Valid(Picture)) return false;
  const uint32_t pixels = static_cast<uint32_t>(Picture.Bytes.size());
  std::vector<uint8_t> header;
  header.push_back('B');
  header.push_back('M');
  Put32(header, 54 + pixels);
  Put32(header, 0);
  Put32(header, 54);
  Put32(header, 40);
  Put32(header, static_cast<uint32_t>(Picture.Width));
  Put32(header, static_cast<uint32_t>(Picture.Height));
  Put16(header, 1);
  Put16(header, 32);
  Put32(header, 0);  // BI_RGB
  Put32(header, pixels);
  Put32(header, 2835);  // 72 dots per inch
  Put32(header, 2835);
  Put32(header, 0);
  Put32(header, 0);
  if (!Output.Write(header.data(), static_cast<int64_t>(header.size()))) return false;
  const int64_t row = static_cast<int64_t>(Picture.Width) * 4;
  for (int64_t y = Picture.Height - 1; y >= 0; --y)
    if (!Output.Write(Picture.Bytes.data() + y * row, row)) return false;
  return true;
}

bool WritePNG(const TPreviewPicture& Picture, TByteSink& Output) {
  if (!Valid(Picture)) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, StopOnError, IgnoreWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  const bool written = info != nullptr && WritePNGRows(png, info, Picture, Output);
  png_destroy_write_struct(&png, &info);
  return written;
}

TPictureFileFormat PictureFileFormatOf(const std::string& FileName) {
  const auto endsWith = [&](const char* Extension) {
    const size_t length = std::strlen(Extension);
    return FileName.size() >= length && strcasecmp(FileName.c_str() + FileName.size() - length, Extension) == 0;
  };
  if (endsWith(".png")) return TPictureFileFormat::PNG;
  return endsWith(".bmp") ? TPictureFileFormat::Bitmap : TPictureFileFormat::Unknown;
}

bool WritePictureFile(TPictureFileFormat Format, const TPreviewPicture& Picture, TByteSink& Output) {
  switch (Format) {
    case TPictureFileFormat::Bitmap:
      return WriteBitmap(Picture, Output);
    case TPictureFileFormat::PNG:
      return WritePNG(Picture, Output);
    case TPictureFileFormat::Unknown:
      break;
  }
  return false;
}

}  // namespace velarin

// The decode check: the whole stream goes through our decoder library's
// validator, and each picture the decoder finds damaged (errors concealed) or
// refuses is reported at the offset of that picture's first slice. Slow (every
// picture is decoded), so the group is off unless asked for.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "checker/check_context.h"
#include "io/read_only_file.h"

namespace velarin {

// DecoderFolder holds the decoder library and its engine. PictureOffsets are
// the offsets of the pictures' first slices in decoding order, as the walk
// found them. Done counts the bytes handed to the decoder.
void CheckDecoding(TCheckContext& Context, const TReadOnlyFile& File, const std::string& DecoderFolder,
                   const std::vector<int64_t>& PictureOffsets, std::atomic<int64_t>& Done,
                   const std::atomic<bool>& Stop);

}  // namespace velarin

// The two streaming jobs of the tools, usable without a window: a filtered
// copy of a whole stream without the units of one type, and a copy of one
// byte range. Both read the source in bounded pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "io/read_only_file.h"
#include "io/output_file.h"

namespace velarin {

constexpr int64_t kRemoveReadBytes = 512000;      // one read of the remove job
constexpr int64_t kRemoveQueueBytes = 1048576;    // the queue it reads into
constexpr int64_t kExtractChunkBytes = 10485760;  // one read of the range copy
constexpr int64_t kMaxAccessUnitBytes = 104857600;

// SourceShrank: the source became shorter than it was when the job started.
enum class TCopyResult { Done, Canceled, ReadFailed, WriteFailed, SourceShrank };

// What a remove job kept and dropped.
struct TRemoveSummary {
  int64_t SourceBytes = 0;       // the source's size when the job started: the bytes it covers
  int64_t Dropped = 0;           // units of the type left out
  int64_t DroppedDiffering = 0;  // dropped units whose content differs from the kept one
};

// Called after each read with the bytes read so far and the source size;
// answering false cancels the job.
using TCopyProgress = std::function<bool(int64_t Done, int64_t Total)>;

// Writes Source to Out without the units of NALUnitType beyond the first
// KeepCount of them. The job covers the bytes the source held when it
// started: bytes appended meanwhile are not read, and a source that shrinks
// below that size stops the job with SourceShrank.
TCopyResult RemoveNALTypeFromFile(const std::string& Source, TByteSink& Out, uint8_t NALUnitType, int32_t KeepCount,
                                  const TCopyProgress& Progress, TRemoveSummary* Summary = nullptr);

// Copies Length bytes at Offset of Source to Out in chunks of at most 10 MiB;
// SourceShrank when the source ends before the range does.
TCopyResult CopyFileRange(const TReadOnlyFile& Source, int64_t Offset, int64_t Length, TByteSink& Out,
                          const TCopyProgress& Progress = nullptr);

}  // namespace velarin

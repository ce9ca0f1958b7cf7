#include "tools/stream_copy.h"

#include <algorithm>
#include <memory>

#include "tools/buffer.h"
#include "tools/remove_nal_type.h"

namespace velarin {

TCopyResult RemoveNALTypeFromFile(const std::string& Source, TByteSink& Out, uint8_t NALUnitType, int32_t KeepCount,
                                  const TCopyProgress& Progress, TRemoveSummary* Summary) {
  TReadOnlyFile file;
  if (!file.Open(Source)) return TCopyResult::ReadFailed;
  const int64_t size = file.Size();
  if (size < 0) return TCopyResult::ReadFailed;
  if (Summary != nullptr) *Summary = TRemoveSummary{size, 0, 0};
  TBuffer buffer(kRemoveQueueBytes, 0);
  TRemoveFilterState state;
  state.KeepCount = KeepCount;
  int64_t total = 0;
  while (total < size) {
    // The filter holds at most its held bytes plus three, so a read always
    // fits; the growth is there for a queue someone made smaller.
    if (buffer.GetLeft() < kRemoveReadBytes) buffer.SetSize(buffer.GetLen() + kRemoveReadBytes);
    const int64_t want = std::min(kRemoveReadBytes, size - total);
    const int64_t got = file.ReadAt(total, buffer.GetTail(), want);
    if (got < 0) return TCopyResult::ReadFailed;
    if (got < want) return TCopyResult::SourceShrank;
    buffer.Commit(got);
    total += got;
    if (!RemoveNALTypeProcessBuffer(buffer, Out, NALUnitType, state, total >= size)) return TCopyResult::WriteFailed;
    if (Summary != nullptr) {
      Summary->Dropped = state.Dropped;
      Summary->DroppedDiffering = state.DroppedDiffering;
    }
    if (Progress && !Progress(total, size)) return TCopyResult::Canceled;
  }
  return TCopyResult::Done;
}

TCopyResult CopyFileRange(const TReadOnlyFile& Source, int64_t Offset, int64_t Length, TByteSink& Out,
                          const TCopyProgress& Progress) {
  const int64_t chunk = std::min(Length, kExtractChunkBytes);
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[static_cast<size_t>(std::max<int64_t>(chunk, 1))]);
  int64_t done = 0;
  while (done < Length) {
    const int64_t want = std::min(chunk, Length - done);
    const int64_t got = Source.ReadAt(Offset + done, buffer.get(), want);
    if (got < 0) return TCopyResult::ReadFailed;
    if (got != want) return TCopyResult::SourceShrank;
    if (!Out.Write(buffer.get(), got)) return TCopyResult::WriteFailed;
    done += got;
    if (Progress && !Progress(done, Length)) return TCopyResult::Canceled;
  }
  return TCopyResult::Done;
}

}  // namespace velarin

#include "analysis/mapper_feed.h"

namespace velarin {

void UpdatePictureTimeline(TPictureTimelineBuilder& Builder, const TH264MapperThread& Mapper) {
  // Finished is read before the count: a finished map's count is final.
  const bool finished = Mapper.Finished();
  const int64_t count = Mapper.MapCount();
  Builder.Update([&](int64_t Index, TH264Map& Record) { return Mapper.MapRecord(Index, Record); }, count, finished);
}

}  // namespace velarin

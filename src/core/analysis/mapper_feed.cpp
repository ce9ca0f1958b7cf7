#include "analysis/mapper_feed.h"

#include <algorithm>

namespace velarin {

bool UpdatePictureTimeline(TPictureTimelineBuilder& Builder, const TH264MapperThread& Mapper, int64_t MaxUnits) {
  // Finished is read before the count: a finished map's count is final.
  const bool finished = Mapper.Finished();
  const int64_t count = Mapper.MapCount();
  const int64_t until = Builder.Taken() + std::min(MaxUnits, count - Builder.Taken());
  Builder.Update([&](int64_t Index, TH264Map& Record) { return Mapper.MapRecord(Index, Record); }, until,
                 finished && until == count);
  return until < count;
}

}  // namespace velarin

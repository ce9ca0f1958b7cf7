// Feeds the analysis builders from the indexer's map as far as it goes.
#pragma once

#include <cstdint>

#include "analysis/picture_timeline.h"
#include "index/h264_mapper_thread.h"

namespace velarin {

// Extends Builder with what the indexer has mapped so far, at most MaxUnits
// units in one call (a window keeps its event loop running that way); it
// becomes ready once the indexer finished and every unit was taken in. Answers
// whether units are left over for another call.
bool UpdatePictureTimeline(TPictureTimelineBuilder& Builder, const TH264MapperThread& Mapper,
                           int64_t MaxUnits = INT64_MAX);

}  // namespace velarin

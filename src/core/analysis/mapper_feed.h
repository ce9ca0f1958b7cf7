// Feeds the analysis builders from the indexer's map as far as it goes.
#pragma once

#include "analysis/picture_timeline.h"
#include "index/h264_mapper_thread.h"

namespace velarin {

// Extends Builder with what the indexer has mapped so far; it becomes ready
// once the indexer finished.
void UpdatePictureTimeline(TPictureTimelineBuilder& Builder, const TH264MapperThread& Mapper);

}  // namespace velarin

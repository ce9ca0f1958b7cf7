/*
 * Opens the stream file once and, when that works, gives it to a picture timeline builder that
 * Update advances from the mapper's index in bounded steps.
 */
#include "analysis/stream_timeline.h"

#include "analysis/mapper_feed.h"

namespace velarin {

TStreamTimeline::TStreamTimeline(const std::string& FileName, const TH264MapperThread& Mapper) : FMapper(Mapper) {
  if (FFile.Open(FileName)) FBuilder = std::make_unique<TPictureTimelineBuilder>(FFile);
}

TStreamTimeline::~TStreamTimeline() = default;

bool TStreamTimeline::Update(int64_t MaxUnits) {
  if (FBuilder == nullptr) return false;
  return UpdatePictureTimeline(*FBuilder, FMapper, MaxUnits);
}

}  // namespace velarin

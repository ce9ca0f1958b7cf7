#include "graphs/graph_timeline.h"

#include "analysis/mapper_feed.h"

namespace velarin {

TGraphTimeline::TGraphTimeline(const std::string& FileName, const TH264MapperThread& Mapper) : FMapper(Mapper) {
  if (FFile.Open(FileName)) FBuilder = std::make_unique<TPictureTimelineBuilder>(FFile);
}

TGraphTimeline::~TGraphTimeline() = default;

bool TGraphTimeline::Update(int64_t MaxUnits) {
  if (FBuilder == nullptr) return false;
  return UpdatePictureTimeline(*FBuilder, FMapper, MaxUnits);
}

}  // namespace velarin

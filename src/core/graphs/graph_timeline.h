// The picture timeline behind the bitrate, CPB buffer and QP graphs: built
// from the open stream as its indexer goes, a step at a time, so that the
// window stays responsive while it catches up with a large indexed file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/picture_timeline.h"
#include "io/read_only_file.h"

namespace velarin {

class TH264MapperThread;

class TGraphTimeline {
 public:
  // Mapper indexes FileName and must outlive this timeline.
  TGraphTimeline(const std::string& FileName, const TH264MapperThread& Mapper);
  ~TGraphTimeline();
  // False when the file could not be opened: the graph stays empty.
  bool IsOpen() const { return FBuilder != nullptr; }
  // Takes in at most MaxUnits more units of the map; answers whether units
  // are left over for another step.
  bool Update(int64_t MaxUnits);
  bool Ready() const { return FBuilder == nullptr || FBuilder->Ready(); }
  const TPictureTimelineBuilder* Builder() const { return FBuilder.get(); }
  // Pictures at the last Update; a step that adds none needs no new graph data.
  size_t PictureCount() const { return FBuilder ? FBuilder->Pictures().size() : 0; }

 private:
  TReadOnlyFile FFile;
  const TH264MapperThread& FMapper;
  std::unique_ptr<TPictureTimelineBuilder> FBuilder;
};

}  // namespace velarin

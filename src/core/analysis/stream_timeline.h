// The open stream's picture timeline, shared by the windows that show it (the
// bitrate, CPB buffer and QP graphs and the picture table): built from the
// stream as its indexer goes, a step at a time, by whichever window asks
// first, so that each stays responsive while it catches up with a large
// indexed file and no picture is parsed twice.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/picture_timeline.h"
#include "io/read_only_file.h"

namespace velarin {

class TH264MapperThread;

class TStreamTimeline {
 public:
  // Map units a window takes in per timer tick: one opened on a large indexed
  // file catches up in steps, between which it stays responsive.
  static constexpr int64_t kUnitsPerStep = 100000;

  // Mapper indexes FileName and must outlive this timeline.
  TStreamTimeline(const std::string& FileName, const TH264MapperThread& Mapper);
  ~TStreamTimeline();
  // False when the file could not be opened: the windows stay empty.
  bool IsOpen() const { return FBuilder != nullptr; }
  // Takes in at most MaxUnits more units of the map; answers whether units
  // are left over for another step.
  bool Update(int64_t MaxUnits);
  bool Ready() const { return FBuilder == nullptr || FBuilder->Ready(); }
  const TPictureTimelineBuilder* Builder() const { return FBuilder.get(); }
  // Pictures so far; a step that adds none needs no new graph data.
  size_t PictureCount() const { return FBuilder ? FBuilder->Pictures().size() : 0; }

 private:
  TReadOnlyFile FFile;
  const TH264MapperThread& FMapper;
  std::unique_ptr<TPictureTimelineBuilder> FBuilder;
};

}  // namespace velarin

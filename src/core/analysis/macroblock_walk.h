// Walks a stream in file order with the stream model and reads the slice data
// of every coded slice of the base (a partitioned one once its partitions B
// and C are in): the per-macroblock view of the CLI, the
// timeline's macroblock counts and the checker's slice-data group. Only one
// slice's records are held at a time, or a few with workers. Redundant slices are read too (their
// header says so); a slice whose header the unit cut short is passed over, as
// nothing says where its data begins.
#pragma once

#include <cstdint>
#include <functional>

#include "analysis/picture_timeline.h"
#include "io/read_only_file.h"
#include "slice_data/slice_data.h"
#include "stream/stream_model.h"

namespace velarin {

struct TSliceMacroblocks {
  int64_t Picture = -1;  // decode order of its picture, as the timeline numbers pictures
  int64_t Unit = -1;     // index of the slice's unit in the map
  int64_t Offset = 0;    // of that unit in the file
  int32_t SliceInPicture = 0;  // its place among its picture's slices, from 0
  const TSliceContext* Slice = nullptr;
  const TSliceData* Data = nullptr;
};

// Return false to stop the walk.
using TSliceMacroblocksObserver = std::function<bool(const TSliceMacroblocks&)>;
// Told each slice, in file order, before its data are read: the slice, the
// index of its unit and the unit's offset. A slice it answers false for is
// passed over, its data neither read nor handed to the observer.
using TSliceWanted = std::function<bool(const TSliceContext& Slice, int64_t Unit, int64_t Offset)>;

// Reads map records [0, Count) of File. False when the walk was stopped.
// With Workers threads the slices are read on them while the walk goes on
// (a few slices ahead of OnSlice), and handed to OnSlice in the same order.
// Without Wanted every slice is read.
bool WalkMacroblocks(const TReadOnlyFile& File, const TMapRecordReader& Records, int64_t Count,
                     const TSliceMacroblocksObserver& OnSlice, int Workers = 0, const TSliceWanted& Wanted = {});

}  // namespace velarin

// The hypothetical reference decoder (H.264 Annex C) over the whole stream:
// the core's CPB model runs every schedule the stream's HRD parameters
// declare, and each underflow or overflow is reported with its picture.
#pragma once

#include <atomic>
#include <vector>

#include "checker/check_context.h"
#include "index/h264_map.h"
#include "io/read_only_file.h"

namespace velarin {

// Units are the stream's units in file order. A stream without HRD
// parameters has no schedule to hold it to, and gets an Info only.
void CheckHrd(TCheckContext& Context, const TReadOnlyFile& File, const std::vector<TH264Map>& Units,
              const std::atomic<bool>& Stop);

}  // namespace velarin

// The hypothetical reference decoder (H.264 Annex C) over the whole stream:
// the core's CPB model runs every schedule the stream's HRD parameters
// declare, and each underflow or overflow is reported with its picture.
#pragma once

#include <atomic>

#include "analysis/picture_timeline.h"
#include "checker/check_context.h"

namespace velarin {

// Timeline is the whole stream's, as the walk built it. A stream without HRD
// parameters has no schedule to hold it to, and gets an Info only.
void CheckHrd(TCheckContext& Context, const TPictureTimelineBuilder& Timeline, const std::atomic<bool>& Stop);

}  // namespace velarin

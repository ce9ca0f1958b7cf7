// Level limits of Annex A (Table A-1, A.3.1, A.3.2, A.3.3) on each SPS:
// level_idc, the frame size, the decoded picture buffer against
// max_num_ref_frames, the macroblock rate of the VUI frame rate, and the bit
// rates and CPB sizes of the HRD parameters.
#pragma once

#include "checker/check_context.h"

namespace velarin {

void CheckLevel(TCheckContext& Context, const Tseq_parameter_set_data& SPS);

}  // namespace velarin

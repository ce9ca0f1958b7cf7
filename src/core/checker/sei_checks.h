// SEI checks (H.264 7.4.1, 7.3.2.3, 7.4.2.3.1, D.1, D.2): nal_ref_idc of
// SEI units, each message's payloadSize against the unit, reserved payload
// types, buffering period and picture timing payloads that need more bits than
// they declare, a buffering period with every IDR access unit and picture
// timing with every access unit where the SPS's HRD parameters require them.
#pragma once

#include <cstdint>

#include "checker/check_context.h"

namespace velarin {

class TSeiChecks {
 public:
  void OnSEI(TCheckContext& Context);
  // At the first slice of a primary picture, with the SPS it activates.
  void OnNewPicture(TCheckContext& Context, bool IDR, const Tseq_parameter_set_rbsp& SPS);

 private:
  void CheckTimingPayload(TCheckContext& Context, uint32_t Type, const uint8_t* Payload, uint32_t Size);

  bool FBufferingPeriod = false;  // in the access unit being collected
  bool FPicTiming = false;
};

}  // namespace velarin

// Parameter set checks (H.264 7.4.2.1.1, 7.4.2.2, 7.4.1.2.1, E.2.1, Annex A
// profiles): the range of every element, cropping inside the picture, what
// the profile allows, references to sets that were never sent, and a set
// whose content changes where H.264 does not allow it.
#pragma once

#include <cstdint>
#include <vector>

#include "checker/check_context.h"

namespace velarin {

void CheckSPS(TCheckContext& Context, const Tseq_parameter_set_data& SPS);
// SPS is the set the PPS names, null when it was never sent.
void CheckPPS(TCheckContext& Context, const Tpic_parameter_set_rbsp& PPS, const Tseq_parameter_set_data* SPS);

// Notes a new copy of a set whose id is in use: a changed active SPS must be
// followed by an IDR picture, a changed active PPS must not fall inside a
// picture. Call before the set is stored.
void NoteSPSCopy(TCheckContext& Context, uint32_t Id, const std::vector<uint8_t>& Content);
void NotePPSCopy(TCheckContext& Context, uint32_t Id, const std::vector<uint8_t>& Content);
// At the first slice of a picture (NewPicture) or a further slice, settles
// the copies noted before it.
void SettleParameterSetChanges(TCheckContext& Context, bool NewPicture, bool IDR);

}  // namespace velarin

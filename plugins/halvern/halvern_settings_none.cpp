#include "halvern_settings.h"

namespace velarin {

// Built without Qt: there is no window to show the dialog in.
bool ShowHalvernSettings(uint32_t&) { return false; }

}  // namespace velarin

// The module's settings dialog: one check box per check group.
#pragma once

#include <cstdint>

namespace velarin {

// Shows the dialog when the process has a QApplication (the viewer's window)
// and answers true; Groups takes the new mask when the user confirms. False at
// once, touching nothing, in a process without one (the command line).
bool ShowHalvernSettings(uint32_t& Groups);

}  // namespace velarin

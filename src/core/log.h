// The one log routine of the system: every error line goes through Log, which
// writes it to standard error and hands it to an optional sink (tests use the
// sink to check the exact lines).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velarin {

void Log(std::string_view line);

using TLogSink = std::function<void(const std::string&)>;
// Installs a sink that sees every line; returns the previous one.
TLogSink SetLogSink(TLogSink sink);
// Silences standard error (the sink still sees every line); returns the previous state.
bool SetLogToStderr(bool enabled);

}  // namespace velarin

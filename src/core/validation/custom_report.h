// One report a validation module sent: who sent it, how grave it is, what it
// says and which stream of the file it concerns.
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

struct TCustomReport {
  int32_t Module = 0;         // the sending module's kind flag
  int32_t ReportType = 0;     // TReportType
  std::string ReportMessage;  // UTF-8
  int32_t StreamID = -1;      // negative: no stream
};

}  // namespace velarin

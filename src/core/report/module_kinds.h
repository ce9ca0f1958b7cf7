// Validation module kinds, report types and the texts the report list and the
// report files show for them.
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

// The AVC/H.264 video kind: the only kind this program loads.
constexpr uint32_t kAvcModuleKind = 0x200;

// "Calvex" for the host (0), "Halvern" for the AVC/H.264 kind, the name of
// another known kind, or "Unknown".
const char* ModuleKindName(uint32_t Flag);
// The file name of a kind's module ("Halvern.zebl"), or "" when it has none.
const char* ModuleKindFileName(uint32_t Flag);
// The kind whose name equals Name (trimmed, any case): the host's name first,
// then the single-bit kinds in rising order; 0 when none matches.
uint32_t ModuleKindFromName(const std::string& Name);

enum TReportType : int32_t { kReportNone = 0, kReportInfo = 1, kReportWarning = 2, kReportError = 3 };
// "None", "Info", "Warning", "Error", or "Unknown".
const char* ReportTypeName(int32_t ReportType);
// The stream number in decimal, or "" when it is negative (no stream).
std::string StreamText(int32_t StreamID);

}  // namespace velarin

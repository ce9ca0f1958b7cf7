// How long a container says it is. libavformat reads a cut file to where the
// bytes end and calls that the end; only the container's own structure
// (top-level box, chunk, element or object sizes, an MXF footer's offset)
// tells that more was written than the file now holds. Counts of samples in
// headers are no such proof: an AVI's index may list empty entries that are
// never delivered.
#pragma once

#include <cstdint>
#include <string>

namespace zeb_demux {

// The length FileName's structure declares as libavformat's input format
// FormatName, or -1 where the format declares none (transport and program
// streams, sizes left open by a live writer).
int64_t DeclaredLength(const std::string& FileName, const char* FormatName);

// Whether FileName holds fewer bytes than its container declares.
bool CutShort(const std::string& FileName, const char* FormatName);

}  // namespace zeb_demux

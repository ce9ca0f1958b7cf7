// Names of nal_unit_type values as the NAL list and the tree show them.
#pragma once

#include <cstdint>
#include <string_view>

namespace velarin {

const char* GetNALTypeName(int32_t NALUnitType);
// The first type 0..31 whose name equals Name, or -1.
int32_t GetNALTypeByName(std::string_view Name);

}  // namespace velarin

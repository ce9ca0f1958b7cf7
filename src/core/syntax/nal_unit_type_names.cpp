#include "syntax/nal_unit_type_names.h"

#include "syntax/name_table.h"

namespace velarin {
namespace {
constexpr TNameRange kNALTypeNames[] = {
    {0, 0, "Unspecified"},
    {1, 1, "Coded slice of a non-IDR picture"},
    {2, 2, "Coded slice data partition A"},
    {3, 3, "Coded slice data partition B"},
    {4, 4, "Coded slice data partition C"},
    {5, 5, "Coded slice of an IDR picture"},
    {6, 6, "SEI"},
    {7, 7, "Sequence parameter set"},
    {8, 8, "Picture parameter set"},
    {9, 9, "Access UD"},
    {10, 10, "End of sequence"},
    {11, 11, "End of stream"},
    {12, 12, "Filler data"},
    {13, 13, "Sequence parameter set extension"},
    {14, 14, "Prefix NAL unit"},
    {15, 15, "Subset sequence parameter set"},
    {16, 18, "Reserved"},
    {19, 19, "Coded slice of an auxiliary coded picture without partitioning"},
    {20, 20, "Coded slice extension"},
    {21, 23, "Reserved"},
    {24, 31, "Unspecified"},
};
}  // namespace

const char* GetNALTypeName(int32_t NALUnitType) {
  if (NALUnitType < 0) return "Undefined";
  return LookupName(kNALTypeNames, static_cast<uint32_t>(NALUnitType), "Undefined");
}

int32_t GetNALTypeByName(std::string_view Name) {
  for (int32_t type = 0; type <= 31; ++type)
    if (Name == GetNALTypeName(type)) return type;
  return -1;
}

}  // namespace velarin

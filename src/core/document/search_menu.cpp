/*
 * Defines the Search menu as a fixed table. Each item gives a caption, an action object name and
 * the nal_unit_type its search looks for.
 */
#include "document/search_menu.h"

namespace velarin {

// Entries follow menu order, not type order. The count of 17 must match the extern declaration in
// the header, and each type value is handed unchanged to the next-unit search.
const std::array<TSearchMenuItem, 17> kSearchMenuItems = {{
    {"Find Next SPS", "FindNextSPS1", 7},
    {"Find Next PPS", "FindNextPPS1", 8},
    {"Find Next SEI", "FindNextSEI1", 6},
    {"Find Next IDR Picture", "FindNextIDR1", 5},
    {"Find Next non-IDR Picture", "FindNextnonIDR1", 1},
    {"Find Next SPS Extension", "FindNextSPSExtension1", 13},
    {"Find Next Subset SPS", "FindNextSubset1", 15},
    {"Find Next Prefix NAL", "FindNext2", 14},
    {"Find Next AUD", "FindNextAUD1", 9},
    {"Find Next Data Partition A", "FindNext1", 2},
    {"Find Next Data Partition B", "FindNextDataPartitionB1", 3},
    {"Find Next Data Partition C", "FindNextDataPartitionC1", 4},
    {"Find Next Auxiliary Picture", "FindNextAuxiliaryPicture1", 19},
    {"Find Next Coded Slice Extension", "FindNextCodedSliceExtension1", 20},
    {"Find Next End Of Sequence", "FindNextEndOfSequence1", 10},
    {"Find Next End Of Stream", "FindNextEndOfStream1", 11},
    {"Find Next Filler Data", "FindNextFillerData1", 12},
}};

}  // namespace velarin

// Compares the syntax values of our tree dump with those that FFmpeg's
// trace_headers bitstream filter prints for the same NAL units of a raw Annex B
// stream. FFmpeg is an independent reading of the same syntax: where both show
// an element, the values must agree.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velarin::test {

struct TOracleElement {
  std::string Name;  // canonical, see CanonicalName
  std::string Value;
};

struct TOracleUnit {
  int NalUnitType = -1;
  // Our dump: the unit's index, first start-code byte and length.
  int64_t Index = -1;
  uint64_t Offset = 0;
  uint64_t Length = 0;
  // FFmpeg's trace: the file bytes of the packet that held the unit. Raw input
  // is cut into packets that tile the file, so the ranges follow from the sizes.
  uint64_t PacketBegin = 0;
  uint64_t PacketEnd = UINT64_MAX;
  std::vector<TOracleElement> Elements;
};

struct TOracleMismatch {
  int64_t UnitIndex = -1;
  uint64_t Offset = 0;
  std::string Name;
  std::string Ours;
  std::string Theirs;
};

struct TOracleReport {
  int64_t UnitsCompared = 0;
  int64_t UnitsUnaligned = 0;    // traced units without a unit of ours
  int64_t ElementsCompared = 0;  // shown on both sides
  std::vector<TOracleMismatch> Mismatches;
  std::map<std::string, int64_t> NotShown;  // base name -> count of elements we never show

  void Add(const TOracleReport& Other);
  std::map<std::string, int64_t> MismatchesByName() const;
  // Totals, then the mismatches by name and the names we do not show.
  std::string Summary() const;
};

// "chroma_weight_l0[1,0]" -> "chroma_weight_l0[1][0]", "seq_scaling_list_present_flag[3:Sl_4x4_Inter_Y]"
// -> "seq_scaling_list_present_flag[3]", FFmpeg's names -> H.264's, and no index for the
// elements that FFmpeg prints without one.
std::string CanonicalName(std::string_view Name);
// The name without any index: the key of the per-name counts.
std::string BaseName(std::string_view CanonicalName);

// The output of `ffmpeg -f h264 -i FILE -c copy -copyinkf -bsf:v trace_headers -f null -`
// (standard error); the extradata block before the first packet is skipped.
std::vector<TOracleUnit> ParseFfmpegTrace(std::string_view Text);
// The output of `velarin-cli dump`.
std::vector<TOracleUnit> ParseDump(std::string_view Text);

// For each traced unit, the index of our unit it describes, or -1: the next of
// our units (after the last one taken) with the same nal_unit_type whose bytes
// lie in the traced unit's packet.
std::vector<int64_t> AlignUnits(const std::vector<TOracleUnit>& Theirs, const std::vector<TOracleUnit>& Ours);

// Walks FFmpeg's elements in order; each is compared with the first element of
// ours in the aligned unit that has the same canonical name and was not used yet.
TOracleReport CompareUnits(const std::vector<TOracleUnit>& Theirs, const std::vector<TOracleUnit>& Ours);

}  // namespace velarin::test

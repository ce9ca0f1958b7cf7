#include "trace_oracle.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace velarin::test {

namespace {

// FFmpeg's names where H.264 (and our tree) name the element otherwise.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"gaps_in_frame_num_allowed_flag", "gaps_in_frame_num_value_allowed_flag"},
    // 7.3.2.3.1: payloadType and payloadSize are the sums of the ff_byte values and
    // the last byte; the trace parser folds the ff_byte lines into these values.
    {"last_payload_type_byte", "payloadType"},
    {"last_payload_size_byte", "payloadSize"},
};

// Elements that FFmpeg prints without their loop index while our tree numbers
// them; both sides meet on the bare name and pair up in order.
constexpr std::string_view kIndexFreeNames[] = {
    "memory_management_control_operation", "difference_of_pic_nums_minus1", "long_term_pic_num", "long_term_frame_idx",
    "max_long_term_frame_idx_plus1",
};

constexpr std::string_view kTracePrefix = "[trace_headers @ ";
constexpr std::string_view kPacket = "Packet: ";
constexpr std::string_view kUnitLine = "# unit ";

std::string_view Trim(std::string_view Text) {
  const auto first = Text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = Text.find_last_not_of(" \t\r");
  return Text.substr(first, last - first + 1);
}

std::vector<std::string_view> Lines(std::string_view Text) {
  std::vector<std::string_view> lines;
  while (!Text.empty()) {
    const auto end = Text.find('\n');
    std::string_view line = Text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    Text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string_view> Words(std::string_view Text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (true) {
    at = Text.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    const auto end = Text.find(' ', at);
    words.push_back(Text.substr(at, end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return words;
}

bool AllDigits(std::string_view Text) {
  return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int64_t ToInt(std::string_view Text) { return std::strtoll(std::string(Text).c_str(), nullptr, 10); }

// The ff_byte lines just before a payloadType or payloadSize belong to its value.
void FoldFfBytes(TOracleUnit& Unit, TOracleElement& Element) {
  if (Element.Name != "payloadType" && Element.Name != "payloadSize") return;
  int64_t value = ToInt(Element.Value);
  while (!Unit.Elements.empty() && Unit.Elements.back().Name == "ff_byte") {
    Unit.Elements.pop_back();
    value += 255;
  }
  Element.Value = std::to_string(value);
}

}  // namespace

std::string CanonicalName(std::string_view Name) {
  Name = Trim(Name);
  const auto bracket = Name.find('[');
  std::string base(Name.substr(0, bracket));
  for (const auto& [theirs, ours] : kAliases)
    if (base == theirs) base = ours;
  if (bracket == std::string_view::npos ||
      std::find(std::begin(kIndexFreeNames), std::end(kIndexFreeNames), base) != std::end(kIndexFreeNames))
    return base;

  std::string name = base;
  std::string_view rest = Name.substr(bracket);
  while (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) break;
    // "[3:Sl_4x4_Inter_Y]" names the list after its index; "[i,j]" holds two indexes.
    std::string_view inside = rest.substr(1, close - 1);
    inside = inside.substr(0, inside.find(':'));
    while (true) {
      const auto comma = inside.find(',');
      name += "[" + std::string(Trim(inside.substr(0, comma))) + "]";
      if (comma == std::string_view::npos) break;
      inside.remove_prefix(comma + 1);
    }
    rest.remove_prefix(close + 1);
  }
  return name + std::string(rest);
}

std::string BaseName(std::string_view CanonicalName) {
  return std::string(CanonicalName.substr(0, CanonicalName.find('[')));
}

std::vector<TOracleUnit> ParseFfmpegTrace(std::string_view Text) {
  std::vector<TOracleUnit> units;
  bool inPackets = false;
  uint64_t packetBegin = 0;
  uint64_t packetEnd = 0;
  for (const std::string_view line : Lines(Text)) {
    const auto prefix = line.find(kTracePrefix);
    if (prefix == std::string_view::npos) continue;
    const auto close = line.find("] ", prefix);
    if (close == std::string_view::npos) continue;
    const std::string_view body = line.substr(close + 2);

    if (body.substr(0, kPacket.size()) == kPacket) {
      const uint64_t size = std::strtoull(std::string(body.substr(kPacket.size())).c_str(), nullptr, 10);
      packetBegin = inPackets ? packetEnd : 0;
      packetEnd = packetBegin + size;
      inPackets = true;
      continue;
    }
    if (!inPackets) continue;  // the extradata repeats the first parameter sets

    // "<bit position> <name> <bits> = <value>"; headings and messages have no position.
    const auto words = Words(body);
    if (words.size() < 4 || !AllDigits(words[0])) continue;
    const auto equals = std::find(words.begin() + 2, words.end(), "=");
    if (equals == words.end() || equals + 1 == words.end()) continue;
    TOracleElement element{CanonicalName(words[1]), std::string(*(equals + 1))};

    if (element.Name == "forbidden_zero_bit") {
      units.emplace_back();
      units.back().PacketBegin = packetBegin;
      units.back().PacketEnd = packetEnd;
    }
    if (units.empty()) continue;
    TOracleUnit& unit = units.back();
    if (element.Name == "nal_unit_type") unit.NalUnitType = static_cast<int>(ToInt(element.Value));
    FoldFfBytes(unit, element);
    unit.Elements.push_back(std::move(element));
  }
  return units;
}

std::vector<TOracleUnit> ParseDump(std::string_view Text) {
  std::vector<TOracleUnit> units;
  for (const std::string_view line : Lines(Text)) {
    if (line.substr(0, kUnitLine.size()) == kUnitLine) {
      TOracleUnit unit;
      long long index = 0;
      unsigned long long offset = 0, length = 0;
      int type = -1;
      if (std::sscanf(std::string(line).c_str(), "# unit %lld offset 0x%llx length %llu nal_unit_type %d", &index,
                      &offset, &length, &type) != 4)
        continue;
      unit.Index = index;
      unit.Offset = offset;
      unit.Length = length;
      unit.NalUnitType = type;
      units.push_back(std::move(unit));
      continue;
    }
    // "<padded name> : <value>[ [meaning]] (N bits)"; structure and heading nodes have no " : ".
    const auto separator = line.find(" : ");
    if (units.empty() || separator == std::string_view::npos) continue;
    const std::string_view value = line.substr(separator + 3);
    units.back().Elements.push_back(
        {CanonicalName(line.substr(0, separator)), std::string(value.substr(0, value.find(' ')))});
  }
  return units;
}

std::vector<int64_t> AlignUnits(const std::vector<TOracleUnit>& Theirs, const std::vector<TOracleUnit>& Ours) {
  std::vector<int64_t> aligned;
  size_t next = 0;
  for (const TOracleUnit& unit : Theirs) {
    int64_t found = -1;
    for (size_t j = next; j < Ours.size(); ++j) {
      const TOracleUnit& our = Ours[j];
      // A byte past any start code and before any trailing zero: the unit's packet
      // cannot be mistaken for its neighbour when the two cut the bytes differently.
      const uint64_t inside = our.Offset + std::min<uint64_t>(3, our.Length > 0 ? our.Length - 1 : 0);
      if (inside >= unit.PacketEnd) break;  // our units are in file order
      if (inside < unit.PacketBegin || our.NalUnitType != unit.NalUnitType) continue;
      found = static_cast<int64_t>(j);
      break;
    }
    aligned.push_back(found);
    if (found >= 0) next = static_cast<size_t>(found) + 1;
  }
  return aligned;
}

TOracleReport CompareUnits(const std::vector<TOracleUnit>& Theirs, const std::vector<TOracleUnit>& Ours) {
  TOracleReport report;
  const std::vector<int64_t> aligned = AlignUnits(Theirs, Ours);
  for (size_t i = 0; i < Theirs.size(); ++i) {
    if (aligned[i] < 0) {
      ++report.UnitsUnaligned;
      continue;
    }
    ++report.UnitsCompared;
    const TOracleUnit& our = Ours[static_cast<size_t>(aligned[i])];
    std::vector<bool> used(our.Elements.size(), false);
    for (const TOracleElement& element : Theirs[i].Elements) {
      size_t k = 0;
      while (k < our.Elements.size() && (used[k] || our.Elements[k].Name != element.Name)) ++k;
      if (k == our.Elements.size()) {
        ++report.NotShown[BaseName(element.Name)];
        continue;
      }
      used[k] = true;
      ++report.ElementsCompared;
      if (our.Elements[k].Value != element.Value)
        report.Mismatches.push_back({our.Index, our.Offset, element.Name, our.Elements[k].Value, element.Value});
    }
  }
  return report;
}

void TOracleReport::Add(const TOracleReport& Other) {
  UnitsCompared += Other.UnitsCompared;
  UnitsUnaligned += Other.UnitsUnaligned;
  ElementsCompared += Other.ElementsCompared;
  Mismatches.insert(Mismatches.end(), Other.Mismatches.begin(), Other.Mismatches.end());
  for (const auto& [name, count] : Other.NotShown) NotShown[name] += count;
}

std::map<std::string, int64_t> TOracleReport::MismatchesByName() const {
  std::map<std::string, int64_t> counts;
  for (const TOracleMismatch& mismatch : Mismatches) ++counts[BaseName(mismatch.Name)];
  return counts;
}

std::string TOracleReport::Summary() const {
  int64_t notShown = 0;
  for (const auto& [name, count] : NotShown) notShown += count;
  std::string text = "units compared " + std::to_string(UnitsCompared) + ", units unaligned " +
                     std::to_string(UnitsUnaligned) + ", elements compared " + std::to_string(ElementsCompared) +
                     ", mismatches " + std::to_string(Mismatches.size()) + ", not shown " + std::to_string(notShown) +
                     "\n";
  for (const auto& [name, count] : MismatchesByName()) {
    const auto first = std::find_if(Mismatches.begin(), Mismatches.end(),
                                    [&](const TOracleMismatch& m) { return BaseName(m.Name) == name; });
    char where[64];
    std::snprintf(where, sizeof where, "unit %" PRId64 " offset 0x%016" PRIx64, first->UnitIndex, first->Offset);
    text += "  mismatch " + name + ": " + std::to_string(count) + " (first: " + where + " " + first->Name + " ours " +
            first->Ours + ", ffmpeg " + first->Theirs + ")\n";
  }
  for (const auto& [name, count] : NotShown) text += "  not shown " + name + ": " + std::to_string(count) + "\n";
  return text;
}

}  // namespace velarin::test

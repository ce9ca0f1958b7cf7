#include "decoder/macroblock_summary.h"

#include <algorithm>
#include <cstdio>

namespace velarin {

std::string MacroblockSummary(const TPictureMacroblocks& Macroblocks, const TPlacedMacroblock& Placed,
                              const std::vector<TMotionVectorBlock>& Vectors) {
  const TMacroblock& mb = Placed.Mb;
  const TMbArea area = MbAreaOf(Macroblocks, mb);
  std::string text = "mb " + std::to_string(mb.mb_addr) + " at " + std::to_string(mb.x) + ", " + std::to_string(mb.y) +
                     " (" + std::to_string(area.X) + ", " + std::to_string(area.Y) + ")" + (mb.field ? ", field" : "") +
                     "\n" + MbTypeName(mb.mb_type);
  if (MbTypeInfo(mb.mb_type).NumMbPart == 4 && !IsSkip(mb.mb_type)) {
    text += ":";
    for (const TSubMbType sub : mb.sub_mb_type) text += std::string(" ") + SubMbTypeInfo(sub).Name;
  }
  text += "\nQP " + std::to_string(mb.QPY) + ", cbp " + std::to_string(mb.coded_block_pattern) + ", " +
          std::to_string(mb.bits) + " bits";
  for (const TMotionVectorBlock& v : Vectors) {
    if (v.X < area.X || v.X >= area.X + 16 || v.Y < area.Y || v.Y >= area.Y + area.Height) continue;
    const int32_t ref = BlockRefIdx(mb, v.List, v.X - area.X, v.Y - area.Y);
    char line[128];
    std::snprintf(line, sizeof line, "\n%dx%d at %d, %d: list %d ref %s mv (%d, %d)", v.Width, v.Height, v.X - area.X,
                  v.Y - area.Y, v.List, ref < 0 ? "derived" : std::to_string(ref).c_str(), v.MvX, v.MvY);
    text += line;
  }
  return text;
}

TPictureStatistics PictureStatistics(const TPictureMacroblocks& Macroblocks) {
  TPictureStatistics s;
  int64_t qpSum = 0;
  bool first = true;
  for (const TPlacedMacroblock& p : Macroblocks.All()) {
    const TMbKind kind = MbKindOf(p.Mb);
    ++s.Kinds[static_cast<size_t>(kind)];
    s.QpMin = first ? p.Mb.QPY : std::min(s.QpMin, p.Mb.QPY);
    s.QpMax = first ? p.Mb.QPY : std::max(s.QpMax, p.Mb.QPY);
    first = false;
    qpSum += p.Mb.QPY;
    if (IsIntra(p.Mb.mb_type))
      s.IntraBits += p.Mb.bits;
    else if (IsSkip(p.Mb.mb_type))
      s.SkipBits += p.Mb.bits;
    else
      s.InterBits += p.Mb.bits;
  }
  if (!Macroblocks.All().empty()) s.QpAverage = static_cast<double>(qpSum) / Macroblocks.All().size();
  return s;
}

std::string PictureStatisticsText(const TPictureStatistics& Statistics) {
  std::string text;
  for (size_t kind = 0; kind < Statistics.Kinds.size(); ++kind) {
    if (Statistics.Kinds[kind] == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::string(MbKindInfo(static_cast<TMbKind>(kind)).Name) + " " + std::to_string(Statistics.Kinds[kind]);
  }
  char line[160];
  std::snprintf(line, sizeof line, "\nQP %d / %.2f / %d (min / average / max)", Statistics.QpMin, Statistics.QpAverage,
                Statistics.QpMax);
  text += line;
  text += "\nbits: intra " + std::to_string(Statistics.IntraBits) + ", inter " + std::to_string(Statistics.InterBits) +
          ", skip " + std::to_string(Statistics.SkipBits);
  return text;
}

}  // namespace velarin

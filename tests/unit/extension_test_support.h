// What the SVC and MVC tests share: subset SPS bits written element by element
// and tree lines written independently of the presenters' helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bit_writer.h"
#include "parameter_set_test_support.h"
#include "syntax/subset_seq_parameter_set_rbsp.h"

namespace velarin::test {

// seq_parameter_set_data of a 16x16 4:2:0 (or ChromaFormat) stream, no VUI.
inline void WriteSequenceData(TBitWriter& w, uint32_t Profile, uint32_t ChromaFormat = 1) {
  w.u(8, Profile).u(8, 0).u(8, 10).ue(1);
  if (Profile == 100 || Profile == 83 || Profile == 86 || Profile == 118 || Profile == 128) {
    w.ue(ChromaFormat);
    if (ChromaFormat == 3) w.flag(false);  // separate_colour_plane_flag
    w.ue(0).ue(0).flag(false).flag(false);
  }
  w.ue(0).ue(0).ue(0).ue(1).flag(false).ue(0).ue(0).flag(true).flag(true).flag(false).flag(false);
}

struct TSubsetParse {
  std::unique_ptr<Tsubset_seq_parameter_set_rbsp> Record = std::make_unique<Tsubset_seq_parameter_set_rbsp>();
  bool Parsed = false;
  std::vector<std::string> Log;
};

inline void ParseSubset(const std::vector<uint8_t>& Rbsp, TSubsetParse& Out) {
  TLogCapture log;
  TRbspReader r(Rbsp);
  Out.Parsed = Parse_subset_seq_parameter_set_rbsp(r.reader, *Out.Record);
  Out.Log = log.Lines;
}

// A line of an expected tree: Depth levels of indent, the name padded to Width.
inline std::string Line(int Depth, std::string_view Name, int Width, std::string_view Rest) {
  std::string name(Name);
  if (static_cast<int>(name.size()) < Width) name.append(static_cast<size_t>(Width) - name.size(), ' ');
  return std::string(static_cast<size_t>(Depth) * 2, ' ') + name + " : " + std::string(Rest) + "\n";
}

inline std::string Text(int Depth, std::string_view Text) {
  return std::string(static_cast<size_t>(Depth) * 2, ' ') + std::string(Text) + "\n";
}

// The subtree of the last node whose text is Root, as ToText prints it (the
// SPS data tree holds an empty marker node of the SVC extension's name).
inline std::string Subtree(const TSyntaxTree& Tree, const std::string& Root) {
  const std::string text = Tree.ToText();
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at + 1));
    at = end + 1;
  }
  size_t start = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t indent = lines[i].find_first_not_of(' ');
    if (lines[i].compare(indent, Root.size(), Root) == 0 && lines[i].size() == indent + Root.size() + 1) start = i;
  }
  if (start == lines.size()) return {};
  const size_t depth = lines[start].find_first_not_of(' ');
  std::string out = lines[start].substr(depth);
  for (size_t i = start + 1; i < lines.size() && lines[i].find_first_not_of(' ') > depth; ++i)
    out += lines[i].substr(depth);
  return out;
}

}  // namespace velarin::test

// Builders for SEI units and readers of their trees, shared by the SEI tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bit_writer.h"
#include "log.h"
#include "log_capture.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/sei_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin::test {

// The bytes of a payload written bit by bit, padded with zeros to a whole byte.
inline std::vector<uint8_t> Bytes(TBitWriter writer) { return writer.align_zero().data(); }

// payloadType and payloadSize as the stream codes them: 0xFF per 255, then the rest.
inline void PutHeaderValue(std::vector<uint8_t>& out, uint32_t value) {
  for (; value >= 255; value -= 255) out.push_back(0xFF);
  out.push_back(static_cast<uint8_t>(value));
}

// One message; DeclaredSize replaces the payload's true size when given.
inline std::vector<uint8_t> Message(uint32_t Type, const std::vector<uint8_t>& Payload, int64_t DeclaredSize = -1) {
  std::vector<uint8_t> out;
  PutHeaderValue(out, Type);
  PutHeaderValue(out, static_cast<uint32_t>(DeclaredSize >= 0 ? DeclaredSize : static_cast<int64_t>(Payload.size())));
  out.insert(out.end(), Payload.begin(), Payload.end());
  return out;
}

// An SEI payload (after the NAL header byte): the messages, then the rbsp trailing byte.
inline std::vector<uint8_t> Unit(const std::vector<std::vector<uint8_t>>& Messages, bool Trailing = true) {
  std::vector<uint8_t> out;
  for (const auto& m : Messages) out.insert(out.end(), m.begin(), m.end());
  if (Trailing) out.push_back(0x80);
  return out;
}

// Parameter sets on the heap: the PPS alone holds 32 KiB of slice group ids.
struct TParameterSets {
  std::unique_ptr<Tseq_parameter_set_rbsp> SPS = std::make_unique<Tseq_parameter_set_rbsp>();
  std::unique_ptr<Tpic_parameter_set_rbsp> PPS = std::make_unique<Tpic_parameter_set_rbsp>();
  Tseq_parameter_set_data& Data() { return SPS->seq_parameter_set_data; }
  Tvui_parameters& Vui() { return SPS->seq_parameter_set_data.vui_parameters; }
};

inline std::unique_ptr<Tsei_rbsp> ParseSei(const std::vector<uint8_t>& Payload, const TParameterSets& Sets,
                                           uint32_t NalUnitType = 6) {
  const std::vector<uint8_t> buffer = WithGuard(Payload);
  TBitStream4 reader;
  reader.SetData(buffer.data(), static_cast<int32_t>(Payload.size()));
  auto sei = std::make_unique<Tsei_rbsp>();
  Parse_sei_rbsp(reader, *Sets.SPS, *Sets.PPS, NalUnitType, nullptr, nullptr, *sei);
  return sei;
}

inline std::string SeiTreeText(const Tsei_rbsp& Sei, const TParameterSets& Sets) {
  TSyntaxTree tree;
  const TNodeId root = tree.AddChild(kNoNode, "sei_rbsp( )");
  Update_TreeView_sei_rbsp(tree, root, *Sets.SPS, *Sets.PPS, 6, nullptr, nullptr, Sei);
  return tree.ToText();
}

inline std::string SeiTreeText(const std::vector<uint8_t>& Payload, const TParameterSets& Sets) {
  return SeiTreeText(*ParseSei(Payload, Sets), Sets);
}

// Expected tree lines, written independently of the presenters' helpers.
inline std::string N(int Depth, std::string_view Text) {
  return std::string(static_cast<size_t>(Depth) * 2, ' ') + std::string(Text) + "\n";
}

inline std::string L(int Depth, std::string_view Name, std::string_view Rest) {
  std::string name(Name);
  if (name.size() < 42) name.append(42 - name.size(), ' ');
  return N(Depth, name + " : " + std::string(Rest));
}

// "sei_message( )" with its header and payload name, the message at Depth.
inline std::string Head(int Depth, uint32_t Type, uint32_t Size, std::string_view Name) {
  return N(Depth, "sei_message( )") + L(Depth + 1, "payloadType", std::to_string(Type) + " (v bits)") +
         L(Depth + 1, "payloadSize", std::to_string(Size) + " (v bits)") + N(Depth + 1, "sei_payload( )") +
         N(Depth + 2, Name);
}

// Collects the log lines of its lifetime and keeps them off standard error.
}  // namespace velarin::test

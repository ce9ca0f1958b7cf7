#include "syntax/sei_rbsp.h"

#include <algorithm>

#include "log.h"

namespace velarin {
namespace {

constexpr uint32_t kRbspTrailingByte = 0x80;

// more_rbsp_data( ) at a message boundary: what is left is the stop byte
// followed by zero bytes only (trailing zeros of the unit), or nothing at all.
bool AtEndOfMessages(const TBitStream4& Reader) {
  const int32_t left = Reader.DataSizeLeft();
  if (left <= 0) return true;
  const uint8_t* rest = Reader.NextByte();
  const int32_t from = rest[0] == kRbspTrailingByte ? 1 : 0;
  return std::all_of(rest + from, rest + left, [](uint8_t b) { return b == 0; });
}

}  // namespace

bool Parse_sei_rbsp(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS, const Tpic_parameter_set_rbsp& PPS,
                    uint32_t nal_unit_type, const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                    const Tnal_unit_header_mvc_extension* MvcHeader, Tsei_rbsp& Record) {
  try {
    Record.FCount = 0;
    Record.FMessagesOmitted = false;
    for (auto& message : Record.Fsei_message) message.reset();
    // The nesting message whose payload the reader is still inside, if any.
    int32_t nesting = -1;
    int64_t nestingEnd = 0;
    do {
      if (Record.FCount == kMaxSeiMessages) {
        Record.FMessagesOmitted = true;
        Log("vld: Error in Parse_sei_rbsp - sei_message : more than 16 messages, the rest is not read");
        break;
      }
      auto message = std::make_unique<Tsei_message>();
      if (nesting >= 0 && Reader.ByteIndex() < nestingEnd) message->NestedIn = nesting;
      if (!Parse_sei_message(Reader, SPS, PPS, nal_unit_type, SubsetSPS, MvcHeader, *message)) break;
      if (message->NestedBytes > 0) {
        nesting = static_cast<int32_t>(Record.FCount);
        nestingEnd = Reader.ByteIndex() + int64_t{message->NestedBytes};
      }
      Record.Fsei_message[Record.FCount++] = std::move(message);
    } while (!AtEndOfMessages(Reader));
    return true;
  } catch (...) {
    Log("vld: Error in Parse_sei_rbsp call...");
    return false;
  }
}

bool Update_TreeView_sei_rbsp(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& SPS,
                              const Tpic_parameter_set_rbsp& PPS, uint32_t nal_unit_type,
                              const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                              const Tnal_unit_header_mvc_extension* MvcHeader, const Tsei_rbsp& Record) {
  try {
    std::array<TNodeId, kMaxSeiMessages> payload_nodes;
    payload_nodes.fill(kNoNode);
    const uint32_t count = std::min(Record.FCount, kMaxSeiMessages);
    for (uint32_t i = 0; i < count; ++i) {
      const Tsei_message* message = Record.Fsei_message[i].get();
      if (message == nullptr) continue;
      // A nested message hangs under the payload node of the message that holds it.
      const int32_t holder = message->NestedIn;
      const bool nested = holder >= 0 && static_cast<uint32_t>(holder) < i && payload_nodes[holder] != kNoNode;
      Update_TreeView_sei_message(Tree, nested ? payload_nodes[holder] : Parent, SPS, PPS, nal_unit_type, SubsetSPS,
                                  MvcHeader, *message, payload_nodes[i]);
    }
    if (Record.FMessagesOmitted) Tree.AddChild(Parent, "...");
    return true;
  } catch (...) {
    Log("vld: Error in Update_TreeView_sei_rbsp call...");
    return false;
  }
}

}  // namespace velarin

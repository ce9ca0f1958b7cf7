/*
 * Reads one sei_message and shows it in the syntax tree. Parse reads the type and size, then
 * copies the payload into a TSEIPayloadCopy. It hands the copy's reader to the table row for that
 * type, then moves the main reader past the payload. For the two nesting types it moves only past
 * the nested header and sets NestedBytes, so the caller reads the nested messages as the next
 * ones. Update_TreeView reads the record that Parse filled, so Parse must run first for each
 * message.
 */
#include "syntax/sei_message.h"

#include <algorithm>
#include <string>

#include "log.h"
#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"
#include "syntax/sei_payload_table.h"

namespace velarin {
namespace {

constexpr uint32_t kExtensionByte = 0xFF;
constexpr uint32_t kScalableNesting = 30;
constexpr uint32_t kMvcScalableNesting = 37;

bool IsNesting(uint32_t payloadType) { return payloadType == kScalableNesting || payloadType == kMvcScalableNesting; }

// Each 0xFF byte adds 255 and the first other byte ends the value, so FF FF 05 gives 255 + 255 + 5
// = 515.
uint32_t ReadHeaderValue(TBitStream4& Reader) {
  const TBitStream4::TLoggedElement logged(Reader, TElementCode::ByteRun);
  uint32_t value = 0;
  // The DataSizeLeft check ends a run of 0xFF bytes when the data runs out.
  while (Reader.DataSizeLeft() > 0 && Reader.NextBitsDW(8) == kExtensionByte) {
    Reader.DumpBits(8);
    value += kExtensionByte;
  }
  return value + Reader.Read8BitsDW();
}

void SkipRestOfUnit(TBitStream4& Reader) {
  if (Reader.RemainBits() > 0) Reader.DumpBits(Reader.RemainBits());
}

}  // namespace

bool Read_sei_message_header(TBitStream4& Reader, uint32_t& payloadType, uint32_t& payloadSize) {
  payloadType = ReadHeaderValue(Reader);
  payloadSize = ReadHeaderValue(Reader);
  // A negative RemainBits means the header reads went past the end of the data.
  return Reader.RemainBits() >= 0;
}

// The data is copied and zero guard bytes are added, but the reader is given only Size, so the
// guard bytes do not count as payload.
TSEIPayloadCopy::TSEIPayloadCopy(const uint8_t* Payload, int32_t Size) : FBytes(Payload, Payload + Size) {
  FBytes.resize(FBytes.size() + kBitStreamGuardBytes, 0);
  FReader.SetData(FBytes.data(), Size);
}

bool Parse_sei_message(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS, const Tpic_parameter_set_rbsp& PPS,
                       uint32_t /*nal_unit_type*/, const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                       const Tnal_unit_header_mvc_extension* MvcHeader, Tsei_message& Message) {
  try {
    const bool header = Read_sei_message_header(Reader, Message.payloadType, Message.payloadSize);
    // Clamped at 0 so that a header read past the end gives no bytes rather than a negative count.
    const int64_t bytes_left = std::max<int64_t>(Reader.RemainBits() / 8, 0);
    // An empty payload is legal (filler, reserved types): the message holds
    // no record and the next message follows at once.
    if (Message.payloadSize == 0 && header) return true;
    // A zero size after a bad header, or no data left, ends the unit so that the caller stops
    // reading messages.
    if (Message.payloadSize == 0 || bytes_left == 0) {
      SkipRestOfUnit(Reader);
      return false;
    }
    int64_t size = Message.payloadSize;
    // Example: a payloadSize of 300 with 120 bytes left parses and skips 120 bytes.
    if (size > bytes_left) {
      Log("vld: Error in Parse_sei_message - payloadSize larger than the data left");
      size = bytes_left;
    }
    const int32_t payload_bytes = static_cast<int32_t>(size);
    // The payload parser reads from the copy, so its reads are bounded by payload_bytes, and the
    // main reader stays at the payload start until the skips below.
    TSEIPayloadCopy payload(Reader.NextByte(), payload_bytes);
    TBitStream4& payload_reader = payload.Reader();
    payload_reader.ShareLog(Reader);
    const TSEIPayloadRow& row = SEIPayloadRow(Message.payloadType);
    const TSEIContext context{SPS, PPS, SubsetSPS, MvcHeader};
    // When the row's Read fails, the main reader has not moved past the payload.
    if (row.Read != nullptr && !row.Read(payload_reader, context, Message.Record)) return false;
    if (IsNesting(Message.payloadType)) {
      // The nested messages follow the header inside this payload; they are
      // read as the next messages of the list.
      const int64_t header = payload_reader.ByteIndex() + (payload_reader.BitsTaken() > 0 ? 1 : 0);
      if (header < size) {
        Message.NestedBytes = static_cast<uint32_t>(size - header);
        // Only the header is skipped here; the remaining NestedBytes are parsed as the messages
        // that follow.
        Reader.DumpBits(8 * header);
        return true;
      }
    }
    // The result is ignored, because the main reader moves by size on the next line whatever the
    // payload reader did.
    Goto_end_of_sei_message(payload_reader, 0, static_cast<uint32_t>(payload_bytes));
    Reader.DumpBits(8 * size);
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_sei_message call...");
    return false;
  }
}

// Rounds a partly read byte up, then skips to StartByteIndex + PayloadSize. Example: start 0, at
// byte 5 with 3 bits taken, end becomes 6 and size 10 skips 32 bits. If the parse overran, it
// returns false and leaves the reader at the rounded byte.
bool Goto_end_of_sei_message(TBitStream4& Reader, int32_t StartByteIndex, uint32_t PayloadSize) {
  try {
    int64_t end = Reader.ByteIndex();
    if (Reader.BitsTaken() > 0) {
      Reader.DumpBits(8 - Reader.BitsTaken());
      ++end;
    }
    const int64_t consumed = end - StartByteIndex;
    if (consumed > PayloadSize) {
      Log("vld: Goto_end_of_sei_message: parse size is bigger than payloadSize");
      return false;
    }
    if (consumed < PayloadSize) Reader.DumpBits(8 * (PayloadSize - consumed));
    return true;
  } catch (...) {
    Log("vld: Goto_end_of_sei_message: cannot align to end of sei_message");
    return false;
  }
}

bool Update_TreeView_sei_message(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& SPS,
                                 const Tpic_parameter_set_rbsp& PPS, uint32_t /*nal_unit_type*/,
                                 const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                 const Tnal_unit_header_mvc_extension* MvcHeader, const Tsei_message& Message,
                                 TNodeId& PayloadNode) {
  try {
    const TNodeId message = Tree.AddChild(Parent, "sei_message( )");
    TTreeWriter M(Tree, message, kSeiNameWidth);
    M.Element("payloadType", Message.payloadType, kVariableBits);
    M.Element("payloadSize", Message.payloadSize, kVariableBits);
    Tree.Expand(message);
    const TNodeId sei_payload = M.Node("sei_payload( )");
    PayloadNode = Tree.AddChild(sei_payload, GetSEIPayloadTypeName(Message.payloadType));
    Tree.Expand(sei_payload);
    const TSEIPayloadRow& row = SEIPayloadRow(Message.payloadType);
    // A zero-size payload or a type with no Show function gets only the header nodes and the type
    // name.
    if (Message.payloadSize == 0 || row.Show == nullptr) return true;
    return row.Show(Tree, PayloadNode, TSEIContext{SPS, PPS, SubsetSPS, MvcHeader}, Message.Record);
  } catch (...) {
    Log("tsv: Error in Update_TreeView_sei_message call...");
    return false;
  }
}

}  // namespace velarin

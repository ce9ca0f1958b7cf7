#include "syntax/user_data_unregistered.h"

#include <algorithm>

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {
// Byte order of the GUID text; -1 marks a dash.
constexpr int kGuidLayout[] = {3, 2, 1, 0, -1, 5, 4, -1, 7, 6, -1, 8, 9, -1, 10, 11, 12, 13, 14, 15};

// The bytes as text when every byte is printable ASCII; C strings end in NUL
// bytes, which are dropped. Empty when any other byte is present.
std::string PrintableText(const uint8_t* Bytes, int64_t Count) {
  while (Count > 0 && Bytes[Count - 1] == 0) --Count;
  std::string text(reinterpret_cast<const char*>(Bytes), static_cast<size_t>(Count));
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return {};
  return text;
}
}  // namespace

std::string GetUuidText(const uint8_t (&Bytes)[kUuidBytes]) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "{";
  for (int index : kGuidLayout) {
    if (index < 0) {
      text += '-';
      continue;
    }
    text += kHex[Bytes[index] >> 4];
    text += kHex[Bytes[index] & 0x0F];
  }
  return text + "}";
}

void Parse_user_data_unregistered(TBitStream4& Reader, Tuser_data_unregistered& Record) {
  for (uint8_t& byte : Record.uuid_iso_iec_11578) byte = static_cast<uint8_t>(Reader.Read8BitsDW());
  // The payload reader ends at payloadSize: what is left is the data.
  Record.PayloadText = PrintableText(Reader.NextByte(), std::max<int64_t>(Reader.RemainBits() / 8, 0));
}

void Update_TreeView_user_data_unregistered(TSyntaxTree& Tree, TNodeId Parent, const Tuser_data_unregistered& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Custom("uuid_iso_iec_11578", GetUuidText(Record.uuid_iso_iec_11578), BitsTail(8 * kUuidBytes));
  const TNodeId data = P.Node("user_data_payload_byte[ ]");
  if (!Record.PayloadText.empty()) P.Under(data).Node("\"" + Record.PayloadText + "\"");
}

}  // namespace velarin

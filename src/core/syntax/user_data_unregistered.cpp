#include "syntax/user_data_unregistered.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {
// Byte order of the GUID text; -1 marks a dash.
constexpr int kGuidLayout[] = {3, 2, 1, 0, -1, 5, 4, -1, 7, 6, -1, 8, 9, -1, 10, 11, 12, 13, 14, 15};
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
}

void Update_TreeView_user_data_unregistered(TSyntaxTree& Tree, TNodeId Parent, const Tuser_data_unregistered& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Node(PadName("uuid_iso_iec_11578", kSeiNameWidth) + " : " + GetUuidText(Record.uuid_iso_iec_11578) +
         BitsTail(8 * kUuidBytes));
  P.Node("user_data_payload_byte[ ]");
}

}  // namespace velarin

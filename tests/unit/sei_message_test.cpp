// The SEI message list: header values, the loop over messages, payload limits,
// the list capacity, and the message frame of the tree.
#include "syntax/sei_message.h"

#include <gtest/gtest.h>

#include "sei_test_util.h"
#include "syntax/full_frame_freeze_snapshot.h"
#include "syntax/recovery_point.h"
#include "syntax/user_data_unregistered.h"

namespace velarin::test {
namespace {

std::vector<uint8_t> RecoveryPoint(uint32_t frame_cnt) {
  return Message(6, Bytes(TBitWriter().ue(frame_cnt).flag(true).flag(false).u(2, 1)));
}

TEST(SeiMessageHeader, ExtensionBytesAddUp) {
  struct TCase {
    std::vector<uint8_t> Unit;
    uint32_t Type;
    uint32_t Size;
  };
  std::vector<uint8_t> size_255 = {0x03, 0xFF, 0x00};
  size_255.insert(size_255.end(), 255, 0xFF);
  size_255.push_back(0x80);
  std::vector<uint8_t> size_300 = {0xFF, 0xFF, 0xFF, 0x02, 0xFF, 0x2D};
  size_300.insert(size_300.end(), 300, 0x11);
  size_300.push_back(0x80);
  const TCase cases[] = {
      {{0xFF, 0xFF, 0x05, 0x01, 0xAA, 0x80}, 515, 1},
      {{0xFF, 0x00, 0x01, 0xAA, 0x80}, 255, 1},
      {{0xFE, 0x01, 0xAA, 0x80}, 254, 1},
      {size_255, 3, 255},
      {size_300, 767, 300},
  };
  TParameterSets sets;
  for (const TCase& c : cases) {
    const auto sei = ParseSei(c.Unit, sets);
    ASSERT_EQ(sei->FCount, 1u) << c.Type;
    EXPECT_EQ(sei->Fsei_message[0]->payloadType, c.Type);
    EXPECT_EQ(sei->Fsei_message[0]->payloadSize, c.Size);
  }
}

TEST(SeiMessageList, UserDataUnregisteredKeepsUuidAndSkipsData) {
  const std::vector<uint8_t> unit = {0x05, 0x15, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99,
                                     0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0x80};
  TParameterSets sets;
  const auto sei = ParseSei(unit, sets);
  ASSERT_EQ(sei->FCount, 1u);
  const Tsei_message& m = *sei->Fsei_message[0];
  EXPECT_EQ(m.payloadType, 5u);
  EXPECT_EQ(m.payloadSize, 21u);
  ASSERT_TRUE(m.Record.Get<Tuser_data_unregistered>());
  EXPECT_TRUE(
      std::equal(unit.begin() + 2, unit.begin() + 18, m.Record.Get<Tuser_data_unregistered>()->uuid_iso_iec_11578));
  EXPECT_EQ(SeiTreeText(*sei, sets),
            "sei_rbsp( )\n"
            "  sei_message( )\n"
            "    payloadType                                : 5 (v bits)\n"
            "    payloadSize                                : 21 (v bits)\n"
            "    sei_payload( )\n"
            "      user_data_unregistered( )\n"
            "        uuid_iso_iec_11578                         : {33221100-5544-7766-8899-AABBCCDDEEFF} (128 bits)\n"
            "        user_data_payload_byte[ ]\n");
}

// An encoder's settings string is shown as text; data with any other byte is not.
TEST(SeiMessageList, UserDataUnregisteredShowsPrintableDataAsText) {
  struct TCase {
    std::string Data;
    std::string Text;
  };
  const TCase cases[] = {
      {std::string("x264 - core 164 - options: cabac=1\0", 36), "x264 - core 164 - options: cabac=1"},
      {"plain", "plain"},
      {std::string("line\nbreak", 10), ""},
      {std::string("a\0b", 3), ""},
      {"\xC3\xA9t\xC3\xA9", ""},
      {"", ""},
  };
  TParameterSets sets;
  for (const TCase& c : cases) {
    std::vector<uint8_t> payload(16, 0x42);
    payload.insert(payload.end(), c.Data.begin(), c.Data.end());
    const auto sei = ParseSei(Unit({Message(5, payload)}), sets);
    ASSERT_EQ(sei->FCount, 1u) << c.Data;
    ASSERT_TRUE(sei->Fsei_message[0]->Record.Get<Tuser_data_unregistered>()) << c.Data;
    EXPECT_EQ(sei->Fsei_message[0]->Record.Get<Tuser_data_unregistered>()->PayloadText, c.Text) << c.Data;
    const std::string tree = SeiTreeText(*sei, sets);
    const std::string data_node = "user_data_payload_byte[ ]\n";
    const size_t at = tree.find(data_node);
    ASSERT_NE(at, std::string::npos) << tree;
    EXPECT_EQ(tree.substr(at + data_node.size()), c.Text.empty() ? "" : "          \"" + c.Text + "\"\n") << tree;
  }
}

TEST(SeiMessageList, SeveralMessagesDecodedAndSkippedInOrder) {
  const auto unit = Unit({RecoveryPoint(4), Message(4, {0xB5, 0x00, 0x31}), Message(200, {0x01, 0x02}),
                          Message(3, {0xFF, 0xFF, 0xFF}), RecoveryPoint(9)});
  TParameterSets sets;
  const auto sei = ParseSei(unit, sets);
  ASSERT_EQ(sei->FCount, 5u);
  EXPECT_FALSE(sei->Fsei_message[1]->Record.Get<Trecovery_point>());
  EXPECT_EQ(SeiTreeText(*sei, sets),
            N(0, "sei_rbsp( )") + Head(1, 6, 2, "recovery_point( )") + L(4, "recovery_frame_cnt", "4 (v bits)") +
                L(4, "exact_match_flag", "1 [True] (1 bit)") + L(4, "broken_link_flag", "0 [False] (1 bit)") +
                L(4, "changing_slice_group_idc", "1 (2 bits)") + Head(1, 4, 3, "user_data_registered_itu_t_t35( )") +
                Head(1, 200, 2, "reserved_sei_message( )") + Head(1, 3, 3, "filler_payload( )") +
                Head(1, 6, 2, "recovery_point( )") + L(4, "recovery_frame_cnt", "9 (v bits)") +
                L(4, "exact_match_flag", "1 [True] (1 bit)") + L(4, "broken_link_flag", "0 [False] (1 bit)") +
                L(4, "changing_slice_group_idc", "1 (2 bits)"));
}

TEST(SeiMessageList, MessageOfSizeZeroShowsItsHeaderAndTheNextMessages) {
  TParameterSets sets;
  const auto sei = ParseSei({0x03, 0x00, 0x06, 0x01, 0xC4, 0x80}, sets);
  ASSERT_EQ(sei->FCount, 2u);
  EXPECT_EQ(sei->Fsei_message[0]->payloadSize, 0u);
  ASSERT_TRUE(sei->Fsei_message[1]->Record.Get<Trecovery_point>());
  EXPECT_EQ(SeiTreeText(*sei, sets),
            N(0, "sei_rbsp( )") + Head(1, 3, 0, "filler_payload( )") + Head(1, 6, 1, "recovery_point( )") +
                L(4, "recovery_frame_cnt", "0 (v bits)") + L(4, "exact_match_flag", "1 [True] (1 bit)") +
                L(4, "broken_link_flag", "0 [False] (1 bit)") + L(4, "changing_slice_group_idc", "0 (2 bits)"));
}

TEST(SeiMessageList, EndsWhereAMessageCannotBeKept) {
  struct TCase {
    const char* What;
    std::vector<uint8_t> Unit;
    uint32_t Count;
  };
  const TCase cases[] = {
      {"size 0 keeps its message and all after it", Unit({RecoveryPoint(1), Message(14, {}), RecoveryPoint(2)}), 3},
      {"size 0 first", Unit({Message(14, {}), RecoveryPoint(2)}), 2},
      {"filler of size 0, then a recovery point", {0x03, 0x00, 0x06, 0x01, 0xC4, 0x80}, 2},
      {"size 0 as the last message", Unit({RecoveryPoint(1), Message(3, {})}), 2},
      {"type byte and size 0 past the data", {0x06, 0x01, 0x84, 0x03}, 1},
      {"empty payload", {}, 0},
      {"only the trailing byte", {0x80}, 0},
      {"type byte without size", {0x06}, 0},
      {"0x80 followed by zero bytes ends the list", {0x06, 0x01, 0x84, 0x80, 0x00, 0x00}, 1},
      {"zero bytes without a stop bit end the list", {0x06, 0x01, 0x84, 0x00, 0x00}, 1},
      {"0x80 followed by more goes round once more", {0x06, 0x01, 0x84, 0x80, 0x01, 0x84, 0x80}, 2},
      {"lone type 206 of size 0", {0xCE, 0x00, 0x80}, 1},
  };
  TParameterSets sets;
  for (const TCase& c : cases) EXPECT_EQ(ParseSei(c.Unit, sets)->FCount, c.Count) << c.What;
}

TEST(SeiMessageList, SizeBeyondTheUnitIsCutToTheBytesLeft) {
  TLogCapture log;
  TParameterSets sets;
  // recovery_point claims 40 bytes; one payload byte and the trailing byte are there.
  const auto unit = Unit({Message(6, Bytes(TBitWriter().ue(2).flag(true).flag(true).u(2, 3)), 40)});
  const auto sei = ParseSei(unit, sets);
  ASSERT_EQ(sei->FCount, 1u);
  EXPECT_EQ(sei->Fsei_message[0]->payloadSize, 40u);
  const Trecovery_point& rp = *sei->Fsei_message[0]->Record.Get<Trecovery_point>();
  EXPECT_EQ(rp.recovery_frame_cnt, 2u);
  EXPECT_EQ(rp.exact_match_flag, 1u);
  EXPECT_EQ(rp.broken_link_flag, 1u);
  EXPECT_EQ(rp.changing_slice_group_idc, 3u);
  EXPECT_EQ(log.Lines,
            std::vector<std::string>{"vld: Error in Parse_sei_message - payloadSize larger than the data left"});
}

TEST(SeiMessageList, PayloadReadsNothingBeyondItsDeclaredEnd) {
  TLogCapture log;
  TParameterSets sets;
  // The recovery point needs more than its one byte; the snapshot after it must
  // still be read from its own first byte, and the recovery point must not see it.
  const auto unit = Unit({Message(6, {0x01}), Message(15, Bytes(TBitWriter().ue(5)))});
  const auto sei = ParseSei(unit, sets);
  ASSERT_EQ(sei->FCount, 2u);
  const Trecovery_point& rp = *sei->Fsei_message[0]->Record.Get<Trecovery_point>();
  EXPECT_EQ(rp.recovery_frame_cnt, 127u);  // seven zeros, the one, seven zero bits past the end
  EXPECT_EQ(rp.exact_match_flag, 0u);
  EXPECT_EQ(rp.broken_link_flag, 0u);
  EXPECT_EQ(rp.changing_slice_group_idc, 0u);
  ASSERT_TRUE(sei->Fsei_message[1]->Record.Get<Tfull_frame_snapshot>());
  EXPECT_EQ(sei->Fsei_message[1]->Record.Get<Tfull_frame_snapshot>()->snapshot_id, 5u);
  EXPECT_EQ(log.Lines, std::vector<std::string>{"vld: Goto_end_of_sei_message: parse size is bigger than payloadSize"});
}

TEST(SeiMessageList, HoldsSixteenMessagesAndMarksTheRest) {
  TParameterSets sets;
  std::vector<std::vector<uint8_t>> messages;
  for (uint32_t i = 0; i < 16; ++i) messages.push_back(RecoveryPoint(i));
  {
    TLogCapture log;
    const auto sei = ParseSei(Unit(messages), sets);
    EXPECT_EQ(sei->FCount, 16u);
    EXPECT_FALSE(sei->FMessagesOmitted);
    EXPECT_TRUE(log.Lines.empty());
  }
  messages.push_back(RecoveryPoint(16));
  messages.push_back(RecoveryPoint(17));
  TLogCapture log;
  const auto sei = ParseSei(Unit(messages), sets);
  ASSERT_EQ(sei->FCount, 16u);
  EXPECT_TRUE(sei->FMessagesOmitted);
  EXPECT_EQ(sei->Fsei_message[15]->Record.Get<Trecovery_point>()->recovery_frame_cnt, 15u);
  EXPECT_EQ(log.Lines, std::vector<std::string>{
                           "vld: Error in Parse_sei_rbsp - sei_message : more than 16 messages, the rest is not read"});
  const std::string text = SeiTreeText(*sei, sets);
  EXPECT_TRUE(text.ends_with(L(4, "changing_slice_group_idc", "1 (2 bits)") + N(1, "...")));
}

TEST(GotoEndOfSeiMessage, AlignsAndSkipsToThePayloadEnd) {
  struct TCase {
    int ReadBits;
    uint32_t PayloadSize;
    bool Answer;
    int32_t ByteIndexAfter;
  };
  const TCase cases[] = {
      {0, 4, true, 5},    // nothing read: skip all four
      {3, 4, true, 5},    // a partial byte counts as consumed
      {32, 4, true, 5},   // exactly consumed
      {33, 4, false, 6},  // went past: the reader stays after the alignment
  };
  const std::vector<uint8_t> data = WithGuard(std::vector<uint8_t>(12, 0x55));
  for (const TCase& c : cases) {
    TLogCapture log;
    TBitStream4 reader;
    reader.SetData(data.data(), 12);
    reader.DumpBits(8);  // the payload starts at byte 1
    reader.DumpBits(c.ReadBits);
    EXPECT_EQ(Goto_end_of_sei_message(reader, 1, c.PayloadSize), c.Answer) << c.ReadBits;
    EXPECT_EQ(reader.ByteIndex(), c.ByteIndexAfter) << c.ReadBits;
    EXPECT_EQ(reader.BitsTaken(), 0);
    EXPECT_EQ(log.Lines.size(), c.Answer ? 0u : 1u);
  }
}

TEST(SeiMessageTree, MissingRecordLogsAndTheNextMessageStillShows) {
  TLogCapture log;
  TParameterSets sets;
  Tsei_rbsp sei;
  sei.Fsei_message[0] = std::make_unique<Tsei_message>();
  sei.Fsei_message[0]->payloadType = 1;
  sei.Fsei_message[0]->payloadSize = 2;
  sei.Fsei_message[1] = std::make_unique<Tsei_message>();
  sei.Fsei_message[1]->payloadType = 13;
  sei.Fsei_message[1]->payloadSize = 1;
  sei.Fsei_message[1]->Record.Reset(std::make_unique<Tfull_frame_freeze>(Tfull_frame_freeze{7}));
  sei.FCount = 2;
  EXPECT_EQ(SeiTreeText(sei, sets), N(0, "sei_rbsp( )") + Head(1, 1, 2, "pic_timing( )") +
                                        Head(1, 13, 1, "full_frame_freeze( )") +
                                        L(4, "full_frame_freeze_repetition_period", "7 (v bits)"));
  EXPECT_EQ(log.Lines, std::vector<std::string>{"Error in Update_TreeView_sei_message - pic_timing not initialized."});
}

TEST(SeiMessageTree, NestedMessageHangsUnderItsNestingPayload) {
  TParameterSets sets;
  Tsei_rbsp sei;
  const uint32_t types[] = {30, 13, 13};
  const int32_t nested_in[] = {-1, 0, -1};
  for (uint32_t i = 0; i < 3; ++i) {
    sei.Fsei_message[i] = std::make_unique<Tsei_message>();
    sei.Fsei_message[i]->payloadType = types[i];
    sei.Fsei_message[i]->payloadSize = 1;
    sei.Fsei_message[i]->NestedIn = nested_in[i];
    if (types[i] == 13) sei.Fsei_message[i]->Record.Reset(std::make_unique<Tfull_frame_freeze>(Tfull_frame_freeze{i}));
  }
  sei.FCount = 3;
  EXPECT_EQ(SeiTreeText(sei, sets),
            N(0, "sei_rbsp( )") + Head(1, 30, 1, "scalable_nesting( )") + Head(4, 13, 1, "full_frame_freeze( )") +
                L(7, "full_frame_freeze_repetition_period", "1 (v bits)") + Head(1, 13, 1, "full_frame_freeze( )") +
                L(4, "full_frame_freeze_repetition_period", "2 (v bits)"));
}

TEST(SeiMessageTree, MessageAndPayloadNodesAreExpanded) {
  TParameterSets sets;
  const auto sei = ParseSei(Unit({RecoveryPoint(1)}), sets);
  TSyntaxTree tree;
  const TNodeId root = tree.AddChild(kNoNode, "sei_rbsp( )");
  ASSERT_TRUE(Update_TreeView_sei_rbsp(tree, root, *sets.SPS, *sets.PPS, 6, nullptr, nullptr, *sei));
  const TNodeId message = tree.Children(root)[0];
  const TNodeId sei_payload = tree.Children(message)[2];
  const TNodeId payload = tree.Children(sei_payload)[0];
  EXPECT_TRUE(tree.Expanded(message));
  EXPECT_TRUE(tree.Expanded(sei_payload));
  EXPECT_FALSE(tree.Expanded(payload));
}

}  // namespace
}  // namespace velarin::test

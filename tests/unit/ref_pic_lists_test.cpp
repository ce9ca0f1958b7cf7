// Reference marking and reference lists of short picture sequences whose
// lists were worked out by hand: P frames and fields by picture number, B
// frames and fields by order count, the list 1 swap, long-term references,
// each memory management operation, gaps in frame_num and list modification.
#include "stream/ref_pic_lists.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "stream/picture_boundary.h"
#include "stream/reference_marking.h"

namespace velarin {
namespace {

struct TPic {
  char Kind;  // 'I', 'P' or 'B'
  uint32_t FrameNum;
  int64_t Poc;           // of the frame (both fields) or of the field
  char Structure = 'F';  // 'F' frame, 'T' top field, 'B' bottom field
  uint32_t RefIdc = 1;
  bool IDR = false;
  // Operations {operation, value, value}: 1 difference_of_pic_nums_minus1,
  // 2 long_term_pic_num, 3 difference_of_pic_nums_minus1 and long_term_frame_idx,
  // 4 max_long_term_frame_idx_plus1, 6 long_term_frame_idx.
  std::vector<std::array<uint32_t, 3>> Ops = {};
  // ref_pic_list_modification of list 0: {modification_of_pic_nums_idc, value}.
  std::vector<std::pair<uint32_t, uint32_t>> L0Modification = {};
  bool LongTermReference = false;
};

TPic Idr(int64_t Poc = 0, char Structure = 'F') {
  TPic p{'I', 0, Poc, Structure};
  p.IDR = true;
  return p;
}

struct TRun {
  TRefPicLists Lists;
  TReferenceMarking Marking;
};

// Decodes Pictures in order; the lists are those of the last one, with
// Active entries per list (the PPS default, no override).
TRun Decode(const std::vector<TPic>& Pictures, uint32_t MaxRefFrames = 4, uint32_t Active = 4) {
  Tseq_parameter_set_data sps{};
  sps.log2_max_frame_num_minus4 = 0;  // MaxFrameNum 16
  sps.max_num_ref_frames = MaxRefFrames;
  Tpic_parameter_set_rbsp pps{};
  pps.num_ref_idx_l0_default_active_minus1 = Active - 1;
  pps.num_ref_idx_l1_default_active_minus1 = Active - 1;
  TRun run;
  TSliceKey previous{};
  bool previousSecond = false;
  for (size_t i = 0; i < Pictures.size(); ++i) {
    const TPic& p = Pictures[i];
    Tslice_header h{};
    h.slice_type = p.Kind == 'P' ? 0 : p.Kind == 'B' ? 1 : 2;
    h.frame_num = p.FrameNum;
    h.field_pic_flag = p.Structure != 'F';
    h.bottom_field_flag = p.Structure == 'B';
    Tdec_ref_pic_marking& m = h.dec_ref_pic_marking;
    m.long_term_reference_flag = p.LongTermReference;
    m.adaptive_ref_pic_marking_mode_flag = !p.Ops.empty();
    for (const auto& op : p.Ops) {
      const uint32_t n = m.Count++;
      m.memory_management_control_operation[n] = op[0];
      if (op[0] == 1 || op[0] == 3) m.difference_of_pic_nums_minus1[n] = op[1];
      if (op[0] == 2) m.long_term_pic_num[n] = op[1];
      if (op[0] == 3) m.long_term_frame_idx[n] = op[2];
      if (op[0] == 6) m.long_term_frame_idx[n] = op[1];
      if (op[0] == 4) m.max_long_term_frame_idx_plus1[n] = op[1];
    }
    if (!p.Ops.empty()) m.memory_management_control_operation[m.Count++] = 0;
    Tref_pic_list_modification& mod = h.ref_pic_list_modification;
    mod.ref_pic_list_modification_flag_l0 = !p.L0Modification.empty();
    for (const auto& [idc, value] : p.L0Modification) {
      const uint32_t n = mod.Count1++;
      mod.modification_of_pic_nums_idc[n] = idc;
      (idc == 2 ? mod.long_term_pic_num : mod.abs_diff_pic_num_minus1)[n] = value;
    }
    if (!p.L0Modification.empty()) mod.modification_of_pic_nums_idc[mod.Count1++] = 3;
    const int64_t top = p.Structure == 'B' ? 0 : p.Poc;
    const int64_t bottom = p.Structure == 'T' ? 0 : p.Poc;
    // Fields pair as the stream model pairs them.
    const TSliceKey key = SliceKeyOf(h, p.RefIdc, p.IDR, sps);
    const bool second = i > 0 && SecondFieldOf(previous, previousSecond, key);
    previous = key;
    previousSecond = second;
    run.Marking.Begin(sps, TMarkedPicture{p.IDR, p.RefIdc, p.FrameNum, p.Structure != 'F', p.Structure == 'B', second,
                                          top, bottom, &m});
    if (i + 1 == Pictures.size()) run.Lists = BuildRefPicLists(run.Marking, TListPicture{&h, top, bottom}, sps, pps);
    run.Marking.End();
  }
  return run;
}

struct TListCase {
  const char* Name;
  std::vector<TPic> Pictures;
  const char* List0;  // order counts, "-" for no picture
  const char* List1;  // "" for a P slice
  uint32_t MaxRefFrames = 4;
  uint32_t Active = 4;
};

void PrintTo(const TListCase& Case, std::ostream* Out) { *Out << Case.Name; }

class RefPicLists : public ::testing::TestWithParam<TListCase> {};

TEST_P(RefPicLists, OrderOfTheLastPicture) {
  const TListCase& c = GetParam();
  const TRun run = Decode(c.Pictures, c.MaxRefFrames, c.Active);
  EXPECT_EQ(RefPicListPocs(run.Lists.List[0]), c.List0) << RefPicListText(run.Lists.List[0]);
  EXPECT_EQ(RefPicListPocs(run.Lists.List[1]), c.List1) << RefPicListText(run.Lists.List[1]);
}

const TListCase kListCases[] = {
    {"PFramesByDescendingPicNum", {Idr(), {'P', 1, 4}, {'P', 2, 8}, {'P', 3, 12}}, "8 4 0 -", ""},
    {"SlidingWindowDropsTheOldest", {Idr(), {'P', 1, 4}, {'P', 2, 8}, {'P', 3, 12}}, "8 4 - -", "", 2},
    {"NonReferencePicturesStayOut", {Idr(), {'P', 1, 4, 'F', 0}, {'P', 1, 8}}, "0 - - -", ""},
    {"BFramesBeforeThenAfter", {Idr(), {'P', 1, 8}, {'B', 2, 4, 'F', 0}}, "0 8", "8 0", 4, 2},
    // Both lists would be "4 0": list 1 swaps its first two.
    {"IdenticalListsSwapList1", {Idr(), {'P', 1, 4}, {'B', 2, 8, 'F', 0}}, "4 0", "0 4", 4, 2},
    // The swap compares the whole initial lists, before they are cut.
    {"SwapBeforeTheCut", {Idr(), {'P', 1, 4}, {'B', 2, 8, 'F', 0}}, "4", "0", 4, 1},
    {"NoSwapWithOneEntry", {Idr(), {'B', 1, 4, 'F', 0}}, "0", "0", 4, 1},
    {"LongTermAfterShortTerm", {Idr(), {'P', 1, 4, 'F', 1, false, {{4, 1, 0}, {3, 0, 0}}}, {'P', 2, 8}}, "4 0 - -", ""},
    {"Operation1FreesAFrame",
     {Idr(), {'P', 1, 4}, {'P', 2, 8, 'F', 1, false, {{1, 1, 0}}}, {'P', 3, 12}},
     "8 4 - -",
     ""},
    {"Operation2FreesALongTermFrame",
     {Idr(), {'P', 1, 4, 'F', 1, false, {{4, 1, 0}, {3, 0, 0}}}, {'P', 2, 8, 'F', 1, false, {{2, 0, 0}}}, {'P', 3, 12}},
     "8 4 - -",
     ""},
    // Operation 4 with max_long_term_frame_idx_plus1 0 ends every long-term reference.
    {"Operation4FreesLongTermIndicesAboveTheMaximum",
     {Idr(), {'P', 1, 4, 'F', 1, false, {{4, 2, 0}, {3, 0, 1}}}, {'P', 2, 8, 'F', 1, false, {{4, 1, 0}}}, {'P', 3, 12}},
     "8 4 - -",
     ""},
    {"Operation6MakesTheCurrentPictureLongTerm",
     {Idr(), {'P', 1, 4, 'F', 1, false, {{4, 2, 0}, {6, 1, 0}}}, {'P', 2, 8}, {'P', 3, 12}},
     "8 0 4 -",
     ""},
    // An index given again frees the frame that held it.
    {"Operation3TakesAnIndexOver",
     {Idr(), {'P', 1, 4, 'F', 1, false, {{4, 1, 0}, {6, 0, 0}}}, {'P', 2, 8, 'F', 1, false, {{3, 1, 0}}}, {'P', 3, 12}},
     "8 0 - -",
     ""},
    {"GapsInFrameNumGiveFramesWithoutOrderCount", {Idr(), {'P', 3, 12}}, "- - 0 -", ""},
    {"ModificationMovesAPictureToTheFront",
     {Idr(), {'P', 1, 4}, {'P', 2, 8}, {'P', 3, 12, 'F', 1, false, {}, {{0, 2}}}},
     "0 8 4",
     "",
     4,
     3},
    {"ModificationsPredictFromTheLastOne",
     {Idr(), {'P', 1, 4}, {'P', 2, 8}, {'P', 3, 12, 'F', 1, false, {}, {{0, 2}, {1, 0}}}},
     "0 4 8",
     "",
     4,
     3},
    {"ModificationByLongTermPicNum",
     {Idr(), {'P', 1, 4, 'F', 1, false, {{4, 1, 0}, {3, 0, 0}}}, {'P', 2, 8, 'F', 1, false, {}, {{2, 0}}}},
     "0 4",
     "",
     4,
     2},
    // A difference of MaxPicNum names the same picture again: it stays twice.
    {"ModificationCanNameAPictureTwice",
     {Idr(), {'P', 1, 4}, {'P', 2, 8}, {'P', 3, 12, 'F', 1, false, {}, {{0, 1}, {0, 15}, {0, 0}}}},
     "4 4 0",
     "",
     4,
     3},
    {"ModificationNamingNoPicture",
     {Idr(), {'P', 1, 4}, {'P', 2, 8}, {'P', 3, 12, 'F', 1, false, {}, {{0, 5}}}},
     "- 8 4",
     "",
     4,
     3},
    // Fields: the current parity first, then alternately, by FrameNumWrap.
    {"PFieldsAlternateParity", {Idr(0, 'T'), {'P', 0, 1, 'B'}, {'P', 1, 4, 'T'}}, "0 1 - -", ""},
    {"PSecondFieldUsesTheFirst", {Idr(0, 'T'), {'P', 0, 1, 'B'}, {'P', 1, 4, 'T'}, {'P', 1, 5, 'B'}}, "1 4 0 -", ""},
    {"BFieldsByOrderCount",
     {Idr(0, 'T'), {'P', 0, 1, 'B'}, {'P', 1, 8, 'T'}, {'P', 1, 9, 'B'}, {'B', 2, 4, 'T', 0}},
     "0 1 8 9",
     "8 9 0 1"},
    // Field picture numbers: 2 * FrameNumWrap for the other parity, + 1 for
    // the same; CurrPicNum is 3, so the commands name picture numbers 2 (top of
    // frame_num 1) and 0 (top of frame_num 0).
    {"FieldModificationByParity",
     {Idr(0, 'T'), {'P', 0, 1, 'B'}, {'P', 1, 4, 'T'}, {'P', 1, 5, 'B', 1, false, {}, {{0, 0}, {0, 1}}}},
     "4 0 1",
     "",
     4,
     3},
    // Operation 1 on a field frees that field only: its frame's top field stays.
    {"Operation1OnAFieldFreesThatField",
     {Idr(0, 'T'), {'P', 0, 1, 'B'}, {'P', 1, 4, 'T', 1, false, {{1, 2, 0}}}, {'P', 1, 5, 'B'}},
     "4 0 - -",
     ""},
    // A first field's long-term index goes with its second field.
    {"SecondFieldOfALongTermFieldIsLongTerm",
     {Idr(0, 'T'),
      {'P', 0, 1, 'B'},
      {'P', 1, 4, 'T', 1, false, {{4, 1, 0}, {6, 0, 0}}},
      {'P', 1, 5, 'B'},
      {'P', 2, 8, 'T'}},
     "0 1 4 5",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefPicLists, ::testing::ValuesIn(kListCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RefPicListText, NamesFrameNumLongTermIndexAndParity) {
  const TRun frames = Decode({Idr(), {'P', 1, 4, 'F', 1, false, {{4, 1, 0}, {3, 0, 0}}}, {'P', 2, 8}}, 4, 3);
  EXPECT_EQ(RefPicListText(frames.Lists.List[0]),
            "[0] POC 4 (frame_num 1), [1] POC 0 (LongTermFrameIdx 0), [2] no reference picture");
  const TRun fields = Decode({Idr(0, 'T'), {'P', 0, 1, 'B'}, {'P', 1, 4, 'T'}, {'P', 1, 5, 'B'}}, 4, 2);
  EXPECT_EQ(RefPicListText(fields.Lists.List[0]), "[0] POC 1 bottom (frame_num 0), [1] POC 4 top (frame_num 1)");
  const TRun gap = Decode({Idr(), {'P', 2, 8}}, 4, 1);
  EXPECT_EQ(RefPicListText(gap.Lists.List[0]), "[0] non-existing (frame_num 1)");
  EXPECT_EQ(RefPicListText(Decode({Idr()}).Lists.List[0]), "empty");  // an I slice has no lists
}

// Operation 5: the picture becomes frame_num 0 with its order counts less
// the smaller of them, and every other reference goes.
TEST(ReferenceMarking, Operation5ResetsFrameNumAndOrderCount) {
  const TRun run = Decode({Idr(), {'P', 1, 4}, {'P', 2, 10, 'F', 1, false, {{5, 0, 0}}}});
  ASSERT_EQ(run.Marking.Frames().size(), 1u);
  const TRefFrame& f = run.Marking.Frames()[0];
  EXPECT_EQ(f.FrameNum, 0u);
  EXPECT_EQ(f.Poc[0], 0);
  EXPECT_EQ(f.Poc[1], 0);
  EXPECT_TRUE(run.Marking.LastHadMMCO5());
  EXPECT_EQ(run.Marking.MaxLongTermFrameIdx(), kNoLongTermFrameIndices);
  // The pictures after it number from 0 again.
  const TRun next = Decode({Idr(), {'P', 1, 4}, {'P', 2, 10, 'F', 1, false, {{5, 0, 0}}}, {'P', 1, 2}});
  EXPECT_EQ(RefPicListText(next.Lists.List[0]).substr(0, 23), "[0] POC 0 (frame_num 0)");
}

TEST(ReferenceMarking, IdrWithLongTermReferenceFlag) {
  TPic idr = Idr();
  idr.LongTermReference = true;
  const TRun run = Decode({idr, {'P', 1, 4}}, 4, 2);
  EXPECT_EQ(RefPicListText(run.Lists.List[0]), "[0] POC 0 (LongTermFrameIdx 0), [1] no reference picture");
  EXPECT_EQ(run.Marking.MaxLongTermFrameIdx(), 0);
}

// frame_num counts modulo MaxFrameNum (16): after the wrap the frames of the
// previous round have negative picture numbers and come last.
TEST(RefPicLists, FrameNumWrap) {
  std::vector<TPic> pictures = {Idr()};
  for (uint32_t n = 1; n < 19; ++n) pictures.push_back({'P', n % 16, 4 * int64_t{n}});
  EXPECT_EQ(RefPicListPocs(Decode(pictures, 3, 3).Lists.List[0]), "68 64 60");
}

// Damage never takes the buffer past its size nor out of its arrays.
TEST(ReferenceMarking, DamagedOperationsStayBounded) {
  std::vector<TPic> pictures = {Idr()};
  for (uint32_t n = 1; n < 40; ++n)
    pictures.push_back({'P',
                        n % 16,
                        2 * int64_t{n},
                        'F',
                        1,
                        false,
                        {{6, n, 0}, {3, 0xFFFFFFFFu, 7}, {1, 0xFFFFFFFFu, 0}, {2, 0xFFFFFFFFu, 0}, {9, 0, 0}},
                        {{0, 0xFFFFFFFFu}, {1, 0xFFFFFFFFu}, {2, 0xFFFFFFFFu}, {7, 0}}});
  const TRun run = Decode(pictures, 2, 32);
  EXPECT_LE(run.Marking.Frames().size(), 2u);
  EXPECT_EQ(run.Lists.List[0].size(), 32u);
}

}  // namespace
}  // namespace velarin

// dec_ref_pic_marking_repetition: the repeated marking takes the IDR form when
// the original picture was an IDR picture, and the adaptive form otherwise.
#include <gtest/gtest.h>

#include "sei_test_util.h"
#include "syntax/dec_ref_pic_marking_repetition.h"

namespace velarin::test {
namespace {

// A line of the marking subtree, whose names have their own 38-character column.
std::string M(int Depth, std::string_view Name, std::string_view Rest) {
  std::string name(Name);
  if (name.size() < 38) name.append(38 - name.size(), ' ');
  return N(Depth, name + " : " + std::string(Rest));
}

TEST(SeiDecRefPicMarkingRepetition, IdrOriginalRepeatsTheIdrMarking) {
  TParameterSets sets;
  sets.Data().frame_mbs_only_flag = 1;
  TBitWriter w;
  w.flag(true).ue(0).flag(true).flag(false).u(8, 0xFF);
  const auto sei = ParseSei(Unit({Message(7, Bytes(w))}), sets);
  ASSERT_EQ(sei->FCount, 1u);
  const Tdec_ref_pic_marking& marking =
      sei->Fsei_message[0]->Record.Get<Tdec_ref_pic_marking_repetition>()->dec_ref_pic_marking;
  EXPECT_EQ(marking.no_output_of_prior_pics_flag, 1u);
  EXPECT_EQ(marking.long_term_reference_flag, 0u);
  EXPECT_EQ(SeiTreeText(*sei, sets), N(0, "sei_rbsp( )") + Head(1, 7, 2, "dec_ref_pic_marking_repetition( )") +
                                         L(4, "original_idr_flag", "1 [True] (1 bit)") +
                                         L(4, "original_frame_num", "0 (v bits)") + N(4, "dec_ref_pic_marking( )") +
                                         M(5, "no_output_of_prior_pics_flag", "1 [True] (1 bit)") +
                                         M(5, "long_term_reference_flag", "0 [False] (1 bit)"));
}

TEST(SeiDecRefPicMarkingRepetition, FieldOriginalWithAdaptiveOperations) {
  TParameterSets sets;
  sets.Data().frame_mbs_only_flag = 0;
  TBitWriter w;
  w.flag(false).ue(5).flag(true).flag(true).flag(true).ue(1).ue(3).ue(0);
  const auto payload = Bytes(w);
  const auto sei = ParseSei(Unit({Message(7, payload)}), sets);
  ASSERT_EQ(sei->FCount, 1u);
  EXPECT_EQ(
      SeiTreeText(*sei, sets),
      N(0, "sei_rbsp( )") + Head(1, 7, static_cast<uint32_t>(payload.size()), "dec_ref_pic_marking_repetition( )") +
          L(4, "original_idr_flag", "0 [False] (1 bit)") + L(4, "original_frame_num", "5 (v bits)") +
          L(4, "original_field_pic_flag", "1 [True] (1 bit)") + L(5, "original_bottom_field_flag", "1 [True] (1 bit)") +
          N(4, "dec_ref_pic_marking( )") + M(5, "adaptive_ref_pic_marking_mode_flag", "1 [True] (1 bit)") +
          M(5, "memory_management_control_operation[0]", "1 (v bits)") +
          M(5, "difference_of_pic_nums_minus1[0]", "3 (v bits)") +
          M(5, "memory_management_control_operation[1]", "0 (v bits)"));
}

}  // namespace
}  // namespace velarin::test

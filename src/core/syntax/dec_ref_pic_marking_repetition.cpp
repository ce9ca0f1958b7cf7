#include "syntax/dec_ref_pic_marking_repetition.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {
constexpr uint32_t kIdrSliceNalUnitType = 5;
constexpr uint32_t kNonIdrSliceNalUnitType = 1;

bool FieldFlagsPresent(const Tseq_parameter_set_rbsp& SPS) {
  return SPS.seq_parameter_set_data.frame_mbs_only_flag == 0;
}

uint32_t MarkingNalUnitType(const Tdec_ref_pic_marking_repetition& Record) {
  return Record.original_idr_flag ? kIdrSliceNalUnitType : kNonIdrSliceNalUnitType;
}
}  // namespace

void Parse_dec_ref_pic_marking_repetition(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS,
                                          Tdec_ref_pic_marking_repetition& Record) {
  Record.original_idr_flag = Reader.Read1BitDW();
  Record.original_frame_num = Reader.Read_ue();
  if (FieldFlagsPresent(SPS)) {
    Record.original_field_pic_flag = Reader.Read1BitDW();
    if (Record.original_field_pic_flag) Record.original_bottom_field_flag = Reader.Read1BitDW();
  }
  // A marking longer than its record logs and keeps what fits; the message stays.
  Parse_dec_ref_pic_marking(Reader, MarkingNalUnitType(Record), Record.dec_ref_pic_marking);
}

void Update_TreeView_dec_ref_pic_marking_repetition(TSyntaxTree& Tree, TNodeId Parent,
                                                    const Tseq_parameter_set_rbsp& SPS,
                                                    const Tdec_ref_pic_marking_repetition& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Flag("original_idr_flag", Record.original_idr_flag);
  P.Element("original_frame_num", Record.original_frame_num, kVariableBits);
  if (FieldFlagsPresent(SPS)) {
    const TNodeId field = P.Flag("original_field_pic_flag", Record.original_field_pic_flag);
    if (Record.original_field_pic_flag)
      P.Under(field).Flag("original_bottom_field_flag", Record.original_bottom_field_flag);
  }
  Update_TreeView_dec_ref_pic_marking(Tree, Parent, MarkingNalUnitType(Record), Record.dec_ref_pic_marking);
}

}  // namespace velarin

#include "syntax/deblocking_filter_display_preference.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_deblocking_filter_display_preference(TBitStream4& Reader, Tdeblocking_filter_display_preference& Record) {
  Record.deblocking_display_preference_cancel_flag = Reader.Read1BitDW();
  if (Record.deblocking_display_preference_cancel_flag) return;
  Record.display_prior_to_deblocking_preferred_flag = Reader.Read1BitDW();
  Record.dec_frame_buffering_constraint_flag = Reader.Read1BitDW();
  Record.deblocking_display_preference_repetition_period = Reader.Read_ue();
}

void Update_TreeView_deblocking_filter_display_preference(TSyntaxTree& Tree, TNodeId Parent,
                                                          const Tdeblocking_filter_display_preference& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  const TNodeId cancel =
      P.Flag("deblocking_display_preference_cancel_flag", Record.deblocking_display_preference_cancel_flag);
  if (Record.deblocking_display_preference_cancel_flag) return;
  TTreeWriter C = P.Under(cancel);
  C.Flag("display_prior_to_deblocking_preferred_flag", Record.display_prior_to_deblocking_preferred_flag);
  C.Flag("dec_frame_buffering_constraint_flag", Record.dec_frame_buffering_constraint_flag);
  C.Element("deblocking_display_preference_repetition_period", Record.deblocking_display_preference_repetition_period,
            kVariableBits);
}

}  // namespace velarin

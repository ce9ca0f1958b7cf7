/*
 * Reads the stereo view flags of this SEI, where field_views_flag decides which of two flag groups
 * follows, and shows them as a tree. The branch flags appear as children of the field_views_flag
 * node, while the two self-contained flags sit at the outer level. Parsing does not clear the
 * record, so the members of the group that was not read keep earlier values.
 */
#include "syntax/stereo_video_info.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_stereo_video_info(TBitStream4& Reader, Tstereo_video_info& Record) {
  Record.field_views_flag = Reader.Read1BitDW();
  // A set field_views_flag gives one flag. When it is clear, two flags are read instead.
  if (Record.field_views_flag) {
    Record.top_field_is_left_view_flag = Reader.Read1BitDW();
  } else {
    Record.current_frame_is_left_view_flag = Reader.Read1BitDW();
    Record.next_frame_is_second_view_flag = Reader.Read1BitDW();
  }
  // These two flags are read whichever branch was taken.
  Record.left_view_self_contained_flag = Reader.Read1BitDW();
  Record.right_view_self_contained_flag = Reader.Read1BitDW();
}

void Update_TreeView_stereo_video_info(TSyntaxTree& Tree, TNodeId Parent, const Tstereo_video_info& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  // F writes under the field_views_flag node, so the branch flags nest beneath it.
  TTreeWriter F = P.Under(P.Flag("field_views_flag", Record.field_views_flag));
  if (Record.field_views_flag) {
    F.Flag("top_field_is_left_view_flag", Record.top_field_is_left_view_flag);
  } else {
    F.Flag("current_frame_is_left_view_flag", Record.current_frame_is_left_view_flag);
    F.Flag("next_frame_is_second_view_flag", Record.next_frame_is_second_view_flag);
  }
  P.Flag("left_view_self_contained_flag", Record.left_view_self_contained_flag);
  P.Flag("right_view_self_contained_flag", Record.right_view_self_contained_flag);
}

}  // namespace velarin

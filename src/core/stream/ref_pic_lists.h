// RefPicList0 and RefPicList1 of a slice: the initial order (P by picture
// number, B by order count, fields alternating in parity), the slice's
// ref_pic_list_modification commands, cut to num_ref_idx_active entries.
// Built from the reference marking before the slice's picture is marked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stream/reference_marking.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_data.h"
#include "syntax/slice_header.h"

namespace velarin {

enum class TRefParity : uint8_t { Frame, Top, Bottom };

struct TRefEntry {
  bool Present;  // false: "no reference picture" (past the references there are, or a command named none)
  bool LongTerm;
  bool PocKnown;  // false for a frame inferred for a gap in frame_num
  TRefParity Parity;
  int64_t Poc;  // the field's, or the frame's (the smaller of its two)
  uint32_t FrameNum;
  uint32_t LongTermFrameIdx;
};

struct TRefPicLists {
  std::vector<TRefEntry> List[2];
};

// The slice's own picture: what its header says and its order counts.
struct TListPicture {
  const Tslice_header* Header;
  int64_t TopPoc;
  int64_t BottomPoc;
};

// P, SP and B slices have RefPicList0; B slices RefPicList1 as well.
bool HasRefPicList0(uint32_t slice_type);
bool HasRefPicList1(uint32_t slice_type);

// The lists of a P, SP or B slice (empty for I and SI) under Marking, which
// holds the references before the slice's picture is marked.
TRefPicLists BuildRefPicLists(const TReferenceMarking& Marking, const TListPicture& Picture,
                              const Tseq_parameter_set_data& SPS, const Tpic_parameter_set_rbsp& PPS);

// "[0] POC 8 (frame_num 3), [1] POC 4 bottom (LongTermFrameIdx 0)"; "empty" for none.
std::string RefPicListText(const std::vector<TRefEntry>& List);
// The order counts only, "8 4"; "-" for an entry without a picture.
std::string RefPicListPocs(const std::vector<TRefEntry>& List);

}  // namespace velarin

#include "stream/ref_pic_lists.h"

#include <algorithm>

namespace velarin {
namespace {

// Entries of a list at most: 32 fields.
constexpr uint32_t kMaxListEntries = 32;

struct TContext {
  const TReferenceMarking& Marking;
  const Tslice_header& Header;
  int64_t MaxFrameNum;
  bool Field;
  int Parity;   // of the current field
  int64_t Poc;  // PicOrderCnt of the current picture

  int64_t Wrap(const TRefFrame& f) const { return FrameNumWrapOf(f.FrameNum, Header.frame_num, MaxFrameNum); }
};

TRefEntry EntryOf(const TRefFrame& f, int Field, bool LongTerm) {
  TRefEntry e{};
  e.Present = true;
  e.LongTerm = LongTerm;
  e.PocKnown = !f.NonExisting;
  e.Parity = Field < 0 ? TRefParity::Frame : Field == kTopField ? TRefParity::Top : TRefParity::Bottom;
  e.Poc = Field < 0 ? std::min(f.Poc[0], f.Poc[1]) : f.Poc[Field];
  e.FrameNum = f.FrameNum;
  e.LongTermFrameIdx = f.LongTermFrameIdx;
  return e;
}

bool Is(const TRefFrame& f, int Field, TRefUse Use) { return f.Decoded[Field] && f.Use[Field] == Use; }
bool WholeFrame(const TRefFrame& f, TRefUse Use) { return Is(f, kTopField, Use) && Is(f, kBottomField, Use); }
bool AnyField(const TRefFrame& f, TRefUse Use) { return Is(f, kTopField, Use) || Is(f, kBottomField, Use); }

// The order count a reference is sorted by: of its fields that are short-term references.
int64_t SortPoc(const TRefFrame& f, bool Field) {
  if (!Field) return std::min(f.Poc[0], f.Poc[1]);
  if (Is(f, kTopField, TRefUse::ShortTerm) && Is(f, kBottomField, TRefUse::ShortTerm))
    return std::min(f.Poc[0], f.Poc[1]);
  return Is(f, kTopField, TRefUse::ShortTerm) ? f.Poc[0] : f.Poc[1];
}

using TFrames = std::vector<const TRefFrame*>;

// Frame stores that take part in a list of the current picture's structure.
TFrames Candidates(const TContext& c, TRefUse Use) {
  TFrames out;
  for (const TRefFrame& f : c.Marking.Frames())
    if (c.Field ? AnyField(f, Use) : WholeFrame(f, Use)) out.push_back(&f);
  return out;
}

// Short-term references by order count: those on the near side of the
// current picture first, nearest first, then those on the far side.
TFrames ByPoc(const TContext& c, bool AfterFirst) {
  TFrames before, after;
  for (const TRefFrame* f : Candidates(c, TRefUse::ShortTerm)) {
    if (f->NonExisting) continue;  // no order count to place it by
    // A field pair's first field may share the current field's count; it counts as before.
    (SortPoc(*f, c.Field) <= c.Poc ? before : after).push_back(f);
  }
  const auto poc = [&](const TRefFrame* f) { return SortPoc(*f, c.Field); };
  std::stable_sort(before.begin(), before.end(), [&](auto a, auto b) { return poc(a) > poc(b); });
  std::stable_sort(after.begin(), after.end(), [&](auto a, auto b) { return poc(a) < poc(b); });
  TFrames& first = AfterFirst ? after : before;
  TFrames& second = AfterFirst ? before : after;
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TFrames ByLongTermIndex(const TContext& c) {
  TFrames out = Candidates(c, TRefUse::LongTerm);
  std::stable_sort(out.begin(), out.end(), [](auto a, auto b) { return a->LongTermFrameIdx < b->LongTermFrameIdx; });
  return out;
}

// Frames as they are; for a field, the fields of the frames alternately,
// the current parity first, each parity in the frames' order, the rest of
// one parity after the other runs out.
void Append(const TContext& c, const TFrames& Frames, TRefUse Use, std::vector<TRefEntry>& List) {
  const bool longTerm = Use == TRefUse::LongTerm;
  if (!c.Field) {
    for (const TRefFrame* f : Frames) List.push_back(EntryOf(*f, -1, longTerm));
    return;
  }
  const int parities[2] = {c.Parity, 1 - c.Parity};
  size_t next[2] = {0, 0};
  for (;;) {
    bool took = false;
    for (int k = 0; k < 2; ++k) {
      const int field = parities[k];
      while (next[k] < Frames.size() && !Is(*Frames[next[k]], field, Use)) ++next[k];
      if (next[k] < Frames.size()) {
        List.push_back(EntryOf(*Frames[next[k]++], field, longTerm));
        took = true;
      }
    }
    if (!took) return;
  }
}

std::vector<TRefEntry> Initial(const TContext& c, bool B, int ListIndex) {
  std::vector<TRefEntry> list;
  TFrames shortTerm;
  if (B) {
    shortTerm = ByPoc(c, ListIndex == 1);
  } else {
    shortTerm = Candidates(c, TRefUse::ShortTerm);
    std::stable_sort(shortTerm.begin(), shortTerm.end(), [&](auto a, auto b) { return c.Wrap(*a) > c.Wrap(*b); });
  }
  Append(c, shortTerm, TRefUse::ShortTerm, list);
  Append(c, ByLongTermIndex(c), TRefUse::LongTerm, list);
  return list;
}

bool SamePicture(const TRefEntry& a, const TRefEntry& b) {
  return a.Present == b.Present && a.LongTerm == b.LongTerm && a.Parity == b.Parity && a.Poc == b.Poc &&
         a.FrameNum == b.FrameNum && (!a.LongTerm || a.LongTermFrameIdx == b.LongTermFrameIdx);
}

// The picture a modification names, or an absent entry.
TRefEntry Named(const TContext& c, bool LongTerm, int64_t Number) {
  for (const TRefFrame& f : c.Marking.Frames()) {
    const TRefUse use = LongTerm ? TRefUse::LongTerm : TRefUse::ShortTerm;
    const int64_t base = LongTerm ? int64_t{f.LongTermFrameIdx} : c.Wrap(f);
    if (!c.Field) {
      if (WholeFrame(f, use) && base == Number) return EntryOf(f, -1, LongTerm);
      continue;
    }
    for (int field = 0; field < 2; ++field)
      if (Is(f, field, use) && FieldNumber(base, field == c.Parity) == Number) return EntryOf(f, field, LongTerm);
  }
  return TRefEntry{};
}

void Modify(const TContext& c, const Tref_pic_list_modification& m, int ListIndex, std::vector<TRefEntry>& List) {
  const uint32_t flag = ListIndex == 0 ? m.ref_pic_list_modification_flag_l0 : m.ref_pic_list_modification_flag_l1;
  if (flag == 0) return;
  const uint32_t first = ListIndex == 0 ? 0 : kModificationEntriesPerList;
  const uint32_t count = std::min(ListIndex == 0 ? m.Count1 : m.Count2, kModificationEntriesPerList);
  const int64_t maxPicNum = c.Field ? 2 * int64_t{c.MaxFrameNum} : c.MaxFrameNum;
  const int64_t currPicNum = c.Field ? 2 * int64_t{c.Header.frame_num} + 1 : c.Header.frame_num;
  const size_t size = List.size();
  int64_t pred = currPicNum;
  size_t refIdx = 0;
  for (uint32_t n = 0; n < count && refIdx < size; ++n) {
    const uint32_t i = first + n;
    const uint32_t idc = m.modification_of_pic_nums_idc[i];
    if (idc > 2) break;  // 3 ends the list; anything else is damage
    TRefEntry named;
    int64_t picNum = 0;
    if (idc < 2) {
      const int64_t diff = (int64_t{m.abs_diff_pic_num_minus1[i]} + 1) % maxPicNum;
      pred = idc == 0 ? (pred - diff + maxPicNum) % maxPicNum : (pred + diff) % maxPicNum;
      picNum = pred > currPicNum ? pred - maxPicNum : pred;
      named = Named(c, false, picNum);
    } else {
      named = Named(c, true, m.long_term_pic_num[i]);
    }
    // The named picture goes in at refIdx; its later copy leaves the list.
    List.insert(List.begin() + static_cast<std::ptrdiff_t>(refIdx), named);
    ++refIdx;
    size_t kept = refIdx;
    for (size_t k = refIdx; k < List.size(); ++k)
      if (!(named.Present && SamePicture(List[k], named))) List[kept++] = List[k];
    List.resize(size);
  }
}

}  // namespace

bool HasRefPicList0(uint32_t slice_type) { return slice_type <= 9 && slice_type % 5 != 2 && slice_type % 5 != 4; }
bool HasRefPicList1(uint32_t slice_type) { return slice_type <= 9 && slice_type % 5 == 1; }

TRefPicLists BuildRefPicLists(const TReferenceMarking& Marking, const TListPicture& Picture,
                              const Tseq_parameter_set_data& SPS, const Tpic_parameter_set_rbsp& PPS) {
  TRefPicLists lists;
  const Tslice_header& h = *Picture.Header;
  if (!HasRefPicList0(h.slice_type)) return lists;
  const bool b = HasRefPicList1(h.slice_type);
  const bool field = h.field_pic_flag != 0;
  const int parity = h.bottom_field_flag != 0 ? kBottomField : kTopField;
  const int64_t poc =
      !field ? std::min(Picture.TopPoc, Picture.BottomPoc) : (parity == kTopField ? Picture.TopPoc : Picture.BottomPoc);
  const TContext c{Marking, h, MaxFrameNum(SPS), field, parity, poc};
  for (int x = 0; x < (b ? 2 : 1); ++x) lists.List[x] = Initial(c, b, x);
  std::vector<TRefEntry>& l0 = lists.List[0];
  std::vector<TRefEntry>& l1 = lists.List[1];
  if (b && l1.size() > 1 && std::equal(l0.begin(), l0.end(), l1.begin(), l1.end(), SamePicture))
    std::swap(l1[0], l1[1]);
  for (int x = 0; x < (b ? 2 : 1); ++x) {
    const uint32_t active = std::min(NumRefIdxActiveMinus1(h, PPS, x), kMaxListEntries - 1) + 1;
    lists.List[x].resize(active, TRefEntry{});
    Modify(c, h.ref_pic_list_modification, x, lists.List[x]);
  }
  return lists;
}

std::string RefPicListText(const std::vector<TRefEntry>& List) {
  if (List.empty()) return "empty";
  static constexpr const char* kParity[] = {"", " top", " bottom"};
  std::string out;
  for (size_t i = 0; i < List.size(); ++i) {
    const TRefEntry& e = List[i];
    if (i > 0) out += ", ";
    out += "[" + std::to_string(i) + "] ";
    if (!e.Present) {
      out += "no reference picture";
      continue;
    }
    out += e.PocKnown ? "POC " + std::to_string(e.Poc) : std::string("non-existing");
    out += kParity[static_cast<int>(e.Parity)];
    out += e.LongTerm ? " (LongTermFrameIdx " + std::to_string(e.LongTermFrameIdx) + ")"
                      : " (frame_num " + std::to_string(e.FrameNum) + ")";
  }
  return out;
}

std::string RefPicListPocs(const std::vector<TRefEntry>& List) {
  std::string out;
  for (const TRefEntry& e : List) {
    if (!out.empty()) out += ' ';
    out += e.Present && e.PocKnown ? std::to_string(e.Poc) : "-";
  }
  return out;
}

}  // namespace velarin

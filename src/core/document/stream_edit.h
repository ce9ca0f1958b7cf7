// Edits of a stream's element values, made on a working copy of the file:
// each edit rewrites one unit of the copy and is kept only when the copy's
// tree of that unit then differs from the one before in the edited value
// alone, so an edit never changes which elements are read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velarin {

class TStreamEdit {
 public:
  // Starts from a copy of Source at Work (overwritten); false with Message
  // when it cannot be written.
  bool Begin(const std::string& Source, const std::string& Work, std::string& Message);
  // Sets the element named Name (as the tree shows it, "offset_for_ref_frame[2]"
  // for an array's) of the unit at Offset of the source to Value; false with
  // a message that says why not, the copy unchanged.
  bool Set(int64_t Offset, const std::string& Name, int64_t Value, std::string& Message);
  int32_t Count() const { return FCount; }
  const std::string& Work() const { return FWork; }

 private:
  // Where the unit at the source's Offset lies in the copy: units after one
  // whose length an edit changed have moved.
  int64_t WorkOffset(int64_t Offset) const;
  std::string FWork;
  int32_t FCount = 0;
  struct TMove {
    int64_t Offset;  // of the edited unit, in the source
    int64_t Bytes;   // its new length less its old
  };
  std::vector<TMove> FMoves;
};

// "value" as an element's new value: decimal, or hexadecimal after 0x.
bool ParseEditValue(const std::string& Text, int64_t& Value);

}  // namespace velarin

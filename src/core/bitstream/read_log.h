// Where the reads of a parse lay in its RBSP, so that the tree built from the
// parsed record afterwards can tell each element node its bits.
#pragma once

#include <cstdint>
#include <vector>

namespace velarin {

// The code an element was read in; the editor writes a new value in the same.
enum class TElementCode : uint8_t {
  None,
  Fixed,    // u(n), f(n), b(8)
  Ue,       // ue(v)
  Se,       // se(v)
  ByteRun,  // an SEI payloadType or payloadSize: 0xFF bytes, then the last byte
  Cavlc,    // a macroblock element under CAVLC (ue, se, te, me or a VLC table)
  Cabac,    // a macroblock element under CABAC: the bits the engine took for it
};

struct TLoggedRead {
  int64_t FirstBit = 0;  // from the start of the data the log's first reader was given
  int32_t Bits = 0;
  TElementCode Code = TElementCode::None;
};

using TReadLog = std::vector<TLoggedRead>;

// Where an element's bits lie in the file: its first bit (file offset * 8 +
// bit, the most significant first) and its length in the RBSP, so an element
// across a 00 00 03 does not count the 03. Headings and derived values have none.
struct TBitPlace {
  int64_t FirstBit = -1;
  int64_t Bits = 0;
  int64_t EndBit = -1;  // the file's bit after its last, past any 03 inside it
  TElementCode Code = TElementCode::None;

  bool Known() const { return FirstBit >= 0; }
  // Whether some bit of [From, To) of the file lies in the place's span.
  bool Overlaps(int64_t From, int64_t To) const { return Known() && From < EndBit && To > FirstBit; }
};

}  // namespace velarin

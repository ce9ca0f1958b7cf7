// The stream as a decoder follows it, unit by unit: the parameter sets in
// force, each coded slice of the base parsed once with its sets, the primary
// picture it belongs to and where access units begin. The analysis builders,
// the checker and the decoder library's access-unit splitter all read the
// stream through it.
#pragma once

#include <cstdint>

#include "stream/access_unit_boundary.h"
#include "stream/parameter_set_store.h"
#include "stream/picture_boundary.h"
#include "stream/picture_tracker.h"
#include "stream/slice_ids.h"
#include "syntax/slice_header.h"

namespace velarin {

// Gives the RBSP of the unit being taken from its header byte on, at most
// MaxBytes of the unit, followed by the reader's guard bytes; false when the
// unit cannot be read or, asked again with more bytes, has no more to give.
// A reference to the caller's callable: it is made for every unit, so it
// allocates nothing.
class TRbspRead {
 public:
  template <typename TRead>
  TRbspRead(TRead& Read)  // NOLINT: made implicitly from any such callable
      : FRead(&Read), FCall([](void* R, int32_t MaxBytes, const uint8_t*& Rbsp, int32_t& Size) {
          return (*static_cast<TRead*>(R))(MaxBytes, Rbsp, Size);
        }) {}
  bool operator()(int32_t MaxBytes, const uint8_t*& Rbsp, int32_t& Size) const {
    return FCall(FRead, MaxBytes, Rbsp, Size);
  }

 private:
  void* FRead;
  bool (*FCall)(void*, int32_t, const uint8_t*&, int32_t&);
};

enum class TSliceParse : uint8_t {
  None,    // not a coded slice of the base
  Empty,   // no slice header byte after the NAL unit header
  NoPPS,   // the PPS it names was never sent
  NoSPS,   // that PPS names an SPS that was never sent
  Parsed,
};

struct TSliceContext {
  uint32_t nal_unit_type = 0;
  uint32_t nal_ref_idc = 0;
  TSliceIds Ids;
  TSliceSets Sets;
  Tslice_header Header{};
  TSliceKey Key{};
  bool Complete = false;  // every nested structure was read
  bool Cut = false;       // the data ended inside the header
  // Of the unit's RBSP, its header byte included, up to the end of
  // slice_header( ) (of a partition A, of its slice_id): where the data begin.
  int64_t HeaderBits = 0;
  uint32_t slice_id = 0;  // of a partition A, which its partitions B and C name
  int64_t Picture = -1;   // decode-order index of its primary picture (fields singly)
};

struct TUnitStep {
  TOpening Opening = TOpening::None;  // for units other than base slices
  TSliceParse Slice = TSliceParse::None;
  TSliceStart AccessUnit = TSliceStart::None;  // for base slices
  TPictureStep Picture;
};

class TStreamModel {
 public:
  // Takes the next unit of the stream, of NALUnitType; Offset is where it
  // begins in the file. Only the units the model needs are read.
  TUnitStep Take(uint32_t NALUnitType, int64_t Offset, const TRbspRead& Read);
  // The last coded slice of the base taken, valid until the next.
  const TSliceContext& Slice() const { return FSlice; }
  const TParameterSetStore& Sets() const { return FSets; }
  const TPictureTracker& Pictures() const { return FPictures; }

 private:
  void TakeSPS(int64_t Offset, const TRbspRead& Read);
  void TakePPS(int64_t Offset, const TRbspRead& Read);
  void TakeSubsetSPS(const TRbspRead& Read);
  void TakeSlice(const TRbspRead& Read, TUnitStep& Step);

  TParameterSetStore FSets;
  TPictureTracker FPictures;
  TAccessUnitBoundary FBoundary;
  TSliceContext FSlice;
};

}  // namespace velarin

#include "stream/slice_ids.h"

namespace velarin {

bool PeekSliceIds(TBitStream4 Reader, TSliceIds& Ids) {
  Ids.first_mb_in_slice = Reader.Read_ue();
  Ids.slice_type = Reader.Read_ue();
  Ids.pic_parameter_set_id = Reader.Read_ue();
  return !Reader.EndOfStream();
}

bool PeekSliceIds(const uint8_t* Payload, int32_t Size, TSliceIds& Ids) {
  TBitStream4 reader;
  Ids = TSliceIds{};
  return Size > 0 && reader.SetData(Payload, Size) == S_OK && PeekSliceIds(reader, Ids);
}

}  // namespace velarin

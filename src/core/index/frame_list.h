// Frames (a coded picture with the non-VCL units before it) and GOPs (runs of
// frames that start with an I frame) built from the NAL map. Both lists grow in
// passes while the indexer is still extending the map; each pass resumes where
// the previous one stopped, so the whole build is one walk over the map. The
// builders are plain objects so they can be driven over any map prefix.
#pragma once

#include <cstdint>
#include <vector>

#include "index/h264_map_store.h"

namespace velarin {

struct TH264FrameRecord {
  int64_t Offset;     // first byte of the frame's first unit
  int64_t FrameSize;  // bytes up to the next frame (the last frame: to the end of its last unit)
  int32_t FrameType;  // 0 I, 1 P, 2 B, 3 SI, 4 SP, 7 other (from its first slice)
  int32_t GOPIndex;   // number of its GOP, from 0
};

struct TH264GOPRecord {
  int64_t Offset;           // Offset of its first frame
  int64_t GOPSize;          // sum of its frames' sizes
  int32_t FirstFrameIndex;  // index of its first frame in the frame list
  int32_t FrameCount;
};

class TFrameListBuilder {
 public:
  // Extends the list with the first Count records of Map. The last record
  // decides how the last frame ends, so that frame is listed only when Finished
  // says the map is complete; the list is then ready and never changes again.
  void Update(const TH264MapStore& Map, int64_t Count, bool Finished);
  const std::vector<TH264FrameRecord>& Frames() const { return FFramesList; }
  bool Ready() const { return FFramesListReady; }

 private:
  struct TPending {
    TH264FrameRecord Frame;
    bool InsidePicture;
  };
  // A slice opens the picture of the pending frame and gives it its type.
  static void StartPicture(TPending& Pending, const TH264Map& Slice);
  void Emit(TH264FrameRecord Frame, int64_t FrameEnd, int64_t MapIndex);

  std::vector<TH264FrameRecord> FFramesList;
  bool FFramesListReady = false;
  int64_t FLastFrameOffset = 0;  // start of the frame being assembled
  int64_t FLastFrameMap = 0;     // map index where the next pass resumes
  int32_t FGOPCount = 0;         // GOP number of the next frame
};

class TGOPListBuilder {
 public:
  // Extends the GOP list from the frame list; the last GOP is listed only when
  // the frame list is ready, which makes this list ready too.
  void Update(const std::vector<TH264FrameRecord>& Frames, bool FramesReady);
  const std::vector<TH264GOPRecord>& GOPs() const { return FGOPsList; }
  bool Ready() const { return FGOPsListReady; }

 private:
  std::vector<TH264GOPRecord> FGOPsList;
  bool FGOPsListReady = false;
  int64_t FLastGOPFrame = 0;  // first frame of the GOP being assembled
};

}  // namespace velarin

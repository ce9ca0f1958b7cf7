// The stream table of a container as the extraction dialog and the command
// line show it, and the output name proposed for an extracted stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demux/zeb_demux_ex.h"

namespace velarin {

struct TDemuxStreamInfo {
  int32_t ProgramID = 0;
  int32_t StreamID = 0;
  int32_t MediaType = 0;
};

// The dialog lists at most this many streams.
constexpr int32_t kMaxListedStreams = 128;

// The first Limit streams of the accepted container (all of them with a
// negative Limit); false when the library cannot say how many there are or
// a stream's description cannot be read.
bool ReadDemuxStreams(TZebDemuxEx& Demux, int32_t Limit, std::vector<TDemuxStreamInfo>& Streams);

// SaveFolder + the container's name without folder and extension + "_" +
// four digits + the extension of MediaType, with the first number whose file
// does not exist yet (clip_0000.264, then clip_0001.264...).
std::string ProposeOutputName(const std::string& FileNameIn, const std::string& SaveFolder, int32_t MediaType);

// The folder of FileName with a trailing separator.
std::string FolderOf(const std::string& FileName);

}  // namespace velarin

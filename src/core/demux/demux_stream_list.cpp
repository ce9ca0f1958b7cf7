#include "demux/demux_stream_list.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "demux/demux_media_types.h"

namespace velarin {

bool ReadDemuxStreams(TZebDemuxEx& Demux, int32_t Limit, std::vector<TDemuxStreamInfo>& Streams) {
  Streams.clear();
  int32_t count = 0;
  if (!Demux.GetStreamsCount(&count)) return false;
  if (Limit >= 0 && count > Limit) count = Limit;
  for (int32_t i = 0; i < count; ++i) {
    TDemuxStreamInfo info;
    if (!Demux.GetStreamMediaType(i, &info.ProgramID, &info.StreamID, &info.MediaType)) return false;
    Streams.push_back(info);
  }
  return true;
}

std::string ProposeOutputName(const std::string& FileNameIn, const std::string& SaveFolder, int32_t MediaType) {
  namespace fs = std::filesystem;
  const std::string stem = fs::path(FileNameIn).stem().string();
  const std::string extension = MediaTypeExtension(MediaType);
  for (int counter = 0;; ++counter) {
    char number[16];
    std::snprintf(number, sizeof number, "_%.4d", counter);
    const std::string name = SaveFolder + stem + number + extension;
    struct stat info {};
    // Also a dangling link counts as taken. A folder that cannot be looked
    // into gets this name; writing there then fails with a message.
    if (::lstat(name.c_str(), &info) != 0) return name;
  }
}

std::string FolderOf(const std::string& FileName) {
  const std::string folder = std::filesystem::path(FileName).parent_path().string();
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

}  // namespace velarin

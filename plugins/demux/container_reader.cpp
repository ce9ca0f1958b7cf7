#include "container_reader.h"

#include <algorithm>

#include "matroska_tracks.h"
#include "media_type_code.h"

namespace zeb_demux {
namespace {

// A stream listed in several programs counts for the first.
int32_t ProgramOf(const AVFormatContext& Context, unsigned StreamIndex) {
  for (unsigned p = 0; p < Context.nb_programs; ++p) {
    const AVProgram& program = *Context.programs[p];
    for (unsigned s = 0; s < program.nb_stream_indexes; ++s)
      if (program.stream_index[s] == StreamIndex) return program.program_num;
  }
  return 0;
}

bool HasProRes(const AVFormatContext& Context) {
  for (unsigned i = 0; i < Context.nb_streams; ++i)
    if (Context.streams[i]->codecpar->codec_id == AV_CODEC_ID_PRORES) return true;
  return false;
}

}  // namespace

int TContainerReader::Interrupted(void* Self) { return static_cast<TContainerReader*>(Self)->FAbort.load() ? 1 : 0; }

bool TContainerReader::Open(const std::string& FileName, const TContainerFamily& Family, bool ProbeStreams) {
  Close();
  FContext = avformat_alloc_context();
  if (FContext == nullptr) return false;
  FContext->interrupt_callback = {&TContainerReader::Interrupted, this};
  // avformat_open_input frees the context when it fails.
  if (avformat_open_input(&FContext, FileName.c_str(), nullptr, nullptr) < 0) {
    FContext = nullptr;
    return false;
  }
  // The format is known once the header is read (and the codecs of a
  // QuickTime file with it): a file of another family is refused before the
  // costly stream probing.
  if (!FamilyAccepts(Family, FContext->iformat->name, HasProRes(*FContext)) ||
      (ProbeStreams && avformat_find_stream_info(FContext, nullptr) < 0) || FContext->nb_streams == 0) {
    Close();
    return false;
  }
  for (unsigned i = 0; i < FContext->nb_streams; ++i) {
    const AVStream& stream = *FContext->streams[i];
    FStreams.push_back({ProgramOf(*FContext, i), stream.id, MediaTypeCode(stream.codecpar->codec_id),
                        static_cast<int>(stream.codecpar->codec_id)});
  }
  // libavformat makes one stream per track entry it supports, in file order:
  // the numbers match the streams when every entry became one.
  if (std::string(FContext->iformat->name).rfind("matroska", 0) == 0) {
    const std::vector<int64_t> numbers = MatroskaTrackNumbers(FileName);
    if (numbers.size() == FStreams.size())
      for (size_t i = 0; i < numbers.size(); ++i)
        FStreams[i].StreamID = static_cast<int32_t>(std::min<int64_t>(numbers[i], INT32_MAX));
  }
  return true;
}

void TContainerReader::Close() {
  if (FContext != nullptr) avformat_close_input(&FContext);
  FStreams.clear();
}

}  // namespace zeb_demux

#include "stream_commands.h"

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "bitstream/bit_stream4.h"
#include "document/format_probes.h"
#include "document/velarin_document.h"
#include "document_access.h"
#include "index/h264_mapper_thread.h"
#include "io/read_only_file.h"
#include "syntax/nal_unit_type_names.h"
#include "syntax/slice_type.h"

namespace velarin::cli {
namespace {

// slice_type of a coded slice extension, whose header the indexer does not
// peek: one short read of the unit's head.
int32_t ExtensionSliceType(const TReadOnlyFile& File, int64_t HeaderOffset, int64_t Size) {
  constexpr int64_t kHeadBytes = 64;
  // Zeroed guard bytes past the data keep the bit reader's look-ahead inside.
  std::array<uint8_t, kHeadBytes + kBitStreamGuardBytes> head{};
  const int64_t got = File.ReadAt(HeaderOffset, head.data(), std::min(Size, kHeadBytes));
  return got > 0 ? UnitSliceType(head.data(), got) : -1;
}

void NALRow(TTableWriter& Table, const TNALPack& Pack) {
  Table.RowOf(kNALColumnCount, [&](std::string& Out, size_t Column) {
    AppendNALPackColumnText(Out, Pack, static_cast<TNALColumn>(Column));
  });
}

std::vector<std::string> NALColumns() {
  std::vector<std::string> columns;
  for (int c = 0; c < kNALColumnCount; ++c) columns.emplace_back(NALColumnCaption(static_cast<TNALColumn>(c)));
  return columns;
}

const std::vector<int> kNALWidths = {18, 10, 16, 34, 8};

const char* FrameTypeName(int32_t FrameType) {
  static constexpr const char* kNames[] = {"I", "P", "B", "SI", "SP"};
  return FrameType >= 0 && FrameType < 5 ? kNames[FrameType] : "other";
}

}  // namespace

int RunProbe(const TOptions& Options) {
  if (!CheckReadable(Options.File)) return 1;
  const TProbeResult kind = ProbeFile(Options.File);
  if (kind == TProbeResult::Missing || kind == TProbeResult::Unreadable) {
    // Gone or changed between the two looks.
    std::fprintf(stderr, "velarin-cli: %s: cannot be read\n", Options.File.c_str());
    return 1;
  }
  std::printf("%s: %s\n", Options.File.c_str(), ProbeResultName(kind));
  return 0;
}

int RunNals(const TOptions& Options) {
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  TH264MapperThread& mapper = *document.Mapper();
  TTableWriter table(stdout, Options.Format, NALColumns(), kNALWidths);
  int64_t printed = 0;
  // Rows stream out as the indexer appends them.
  for (;;) {
    const bool finished = mapper.Finished();
    const bool running = mapper.Running();
    const int64_t count = mapper.MapCount();
    for (; printed < count; ++printed) {
      TH264Map map;
      if (!mapper.MapRecord(printed, map)) break;
      const uint8_t header = mapper.MapHeaderByte(printed);
      const bool listSlice = map.NALUnitType == 1 || map.NALUnitType == 5;
      const int64_t headerAt = map.Offset + map.NALByteIdx;
      const int32_t sliceType = listSlice ? map.SliceType
                                : map.NALUnitType == 20
                                    ? ExtensionSliceType(document.File(), headerAt, map.NALUnitSize - map.NALByteIdx)
                                    : -1;
      // The map's 64-bit length: a unit may pass 2 GiB.
      const TNALPack pack{map.Offset, map.NALUnitSize, map.NALByteIdx == 4 ? 1u : 0x100u | header, header, sliceType};
      NALRow(table, pack);
    }
    if (finished && printed >= mapper.MapCount()) return ReportShrink(Options, document) ? 1 : 0;
    if (!finished && !running) {
      std::fprintf(stderr, "velarin-cli: indexing stopped before the end of %s\n", Options.File.c_str());
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int RunFrames(const TOptions& Options) {
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  if (!WaitForIndexer(Options, *document.Mapper())) return 1;
  std::vector<TH264FrameRecord> frames;
  document.Mapper()->GetH264FramesList(frames);
  {
    TTableWriter table(stdout, Options.Format, {"Frame", "Offset", "FrameSize", "FrameType", "GOPIndex"},
                       {8, 18, 10, 10, 8});
    for (size_t i = 0; i < frames.size(); ++i)
      table.Row({std::to_string(i), FormatOffset(frames[i].Offset), std::to_string(frames[i].FrameSize),
                 FrameTypeName(frames[i].FrameType), std::to_string(frames[i].GOPIndex)});
  }
  return ReportShrink(Options, document) ? 1 : 0;
}

int RunGops(const TOptions& Options) {
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  if (!WaitForIndexer(Options, *document.Mapper())) return 1;
  std::vector<TH264GOPRecord> gops;
  document.Mapper()->GetH264GOPsList(gops);
  {
    TTableWriter table(stdout, Options.Format, {"GOP", "Offset", "GOPSize", "FirstFrameIndex", "FrameCount"},
                       {6, 18, 10, 15, 10});
    for (size_t i = 0; i < gops.size(); ++i)
      table.Row({std::to_string(i), FormatOffset(gops[i].Offset), std::to_string(gops[i].GOPSize),
                 std::to_string(gops[i].FirstFrameIndex), std::to_string(gops[i].FrameCount)});
  }
  return ReportShrink(Options, document) ? 1 : 0;
}

int RunPage(const TOptions& Options) {
  int64_t at = 0, rows = 32;
  if (Options.Has("at") && !Options.Integer("at", at)) return 2;
  if (Options.Has("rows") && !Options.Integer("rows", rows)) return 2;
  if (at < 0 || rows < 1 || rows > kMaxPageRows) {
    std::fprintf(stderr, "velarin-cli: --at must be 0 or more and --rows 1 to %d\n", kMaxPageRows);
    return 2;
  }
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  document.RefreshPosition(at, static_cast<int32_t>(rows));
  TTableWriter table(stdout, Options.Format, NALColumns(), kNALWidths);
  for (int32_t i = 0; i < document.Page().Count; ++i) NALRow(table, document.Page().Packs[i]);
  return 0;
}

int RunSummary(const TOptions& Options) {
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  const TProbeResult kind = ProbeFile(Options.File);
  TH264MapperThread& mapper = *document.Mapper();
  if (!WaitForIndexer(Options, mapper)) return 1;
  std::map<int32_t, int64_t> byType;
  const int64_t count = mapper.MapCount();
  for (int64_t i = 0; i < count; ++i) {
    TH264Map map;
    if (mapper.MapRecord(i, map)) ++byType[map.NALUnitType];
  }
  std::vector<TH264FrameRecord> frames;
  std::vector<TH264GOPRecord> gops;
  mapper.GetH264GOPsList(gops);
  mapper.GetH264FramesList(frames);
  std::array<int64_t, 8> byFrameType{};
  for (const auto& f : frames) ++byFrameType[static_cast<size_t>(f.FrameType) & 7];

  std::printf("File: %s\n", Options.File.c_str());
  std::printf("Size: %lld bytes\n", static_cast<long long>(document.FileSize()));
  std::printf("Probe: %s\n", ProbeResultName(kind));
  std::printf("NAL units: %lld\n", static_cast<long long>(count));
  for (const auto& [type, n] : byType)
    std::printf("  %2d  %-64s %lld\n", type, GetNALTypeName(type), static_cast<long long>(n));
  std::printf("Frames: %zu (I %lld, P %lld, B %lld, SI %lld, SP %lld, other %lld)\n", frames.size(),
              static_cast<long long>(byFrameType[0]), static_cast<long long>(byFrameType[1]),
              static_cast<long long>(byFrameType[2]), static_cast<long long>(byFrameType[3]),
              static_cast<long long>(byFrameType[4]), static_cast<long long>(byFrameType[7]));
  std::printf("GOPs: %zu\n", gops.size());
  return ReportShrink(Options, document) ? 1 : 0;
}

}  // namespace velarin::cli

#include "macroblock_commands.h"

#include <cstdio>
#include <optional>
#include <string>

#include "analysis/macroblock_walk.h"
#include "analysis/slice_data_workers.h"
#include "document/status_text.h"
#include "document_access.h"
#include "io/offset_text.h"
#include "slice_data/partition_group.h"
#include "table_writer.h"

namespace velarin::cli {
namespace {

std::string SubMbTypes(const TMacroblock& Mb) {
  if (MbTypeInfo(Mb.mb_type).NumMbPart != 4 || IsSkip(Mb.mb_type)) return "";
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += ' ';
    text += SubMbTypeInfo(Mb.sub_mb_type[i]).Name;
  }
  return text;
}

void SayFailure(const TSliceMacroblocks& Slice) {
  const TSliceDataError& e = Slice.Data->Error;
  std::fprintf(stderr, "velarin-cli: the slice at %s stops at macroblock %d, bit %lld: %s (H.264 %s)\n",
               FormatOffset(Slice.Offset).c_str(), e.mb_addr, static_cast<long long>(e.bit), e.Reason.c_str(),
               e.Clause.c_str());
}

}  // namespace

int RunMbs(const TOptions& Options) {
  if (Options.Has("offset") && Options.Has("index")) {
    std::fprintf(stderr, "velarin-cli: mbs takes at most one of --offset 0xHEX and --index N\n");
    return 2;
  }
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  const bool one = Options.Has("offset") || Options.Has("index");
  int64_t target = -1;
  if (one) {
    if (const int status = ChosenUnitOffset(Options, document, target); status != 0) return status;
  }
  TH264MapperThread& mapper = *document.Mapper();
  if (!WaitForIndexer(Options, mapper)) return 1;

  // One slice is read alone, and the walk ends after its unit (and the
  // partitions B and C of a partition A): the slices before it are only
  // numbered.
  int64_t count = mapper.MapCount();
  TSliceWanted wanted;
  if (one) {
    if (const std::optional<int64_t> at = UnitIndexAt(mapper, target)) {
      TH264Map next{};
      count = *at + 1;
      while (count < mapper.MapCount() && mapper.MapRecord(count, next) &&
             ContinuesPartitionGroup(static_cast<uint32_t>(next.NALUnitType) & 0x1F))
        ++count;
    }
    wanted = [&](const TSliceContext&, int64_t, int64_t Offset) { return Offset == target; };
  }
  bool found = false;
  bool failed = false;
  {
    TTableWriter table(stdout, Options.Format,
                       {"picture", "slice", "mb_addr", "x", "y", "field", "mb_type", "sub_mb_types", "qp", "cbp",
                        "transform_8x8", "bits"},
                       {7, 5, 7, 4, 4, 5, 16, 47, 4, 4, 13, 6});
    WalkMacroblocks(
        document.File(), [&](int64_t Index, TH264Map& Record) { return mapper.MapRecord(Index, Record); }, count,
        [&](const TSliceMacroblocks& Slice) {
          found = true;
          for (const TMacroblock& mb : Slice.Data->Macroblocks)
            table.Row({std::to_string(Slice.Picture), std::to_string(Slice.SliceInPicture), std::to_string(mb.mb_addr),
                       std::to_string(mb.x), std::to_string(mb.y), mb.field ? "1" : "0", MbTypeName(mb.mb_type),
                       SubMbTypes(mb), std::to_string(mb.QPY), std::to_string(mb.coded_block_pattern),
                       mb.transform_size_8x8_flag ? "1" : "0", std::to_string(mb.bits)});
          if (Slice.Data->Failed) {
            SayFailure(Slice);
            failed = true;
          }
          return !one;
        },
        one ? 0 : TSliceDataWorkers::ForThisMachine(), wanted);
  }
  if (one && !found) {
    std::fprintf(stderr, "velarin-cli: the unit at %s is not a coded slice whose sets were sent\n",
                 FormatOffset(target).c_str());
    return 1;
  }
  if (ReportShrink(Options, document)) return 1;
  return failed ? 1 : 0;
}

}  // namespace velarin::cli

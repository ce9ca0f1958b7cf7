/*
 * Runs the timeline, hrd and bitrate commands over one opened document. Each command opens the
 * document and waits in BuildTimeline while the picture timeline grows with the indexer. It then
 * leaves out pictures past a cut the file took while it was read, writes one table to standard
 * output, and gets its exit code from EndAfterTable. Timeline also walks every slice's macroblocks
 * to count them per picture. Hrd runs the buffer model once per schedule, and bitrate first reads
 * its window from --window.
 */
#include "analysis_commands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "analysis/bitrate.h"
#include "analysis/hrd_model.h"
#include "analysis/macroblock_walk.h"
#include "analysis/mapper_feed.h"
#include "analysis/picture_timeline.h"
#include "analysis/slice_data_workers.h"
#include "document_access.h"
#include "io/offset_text.h"

namespace velarin::cli {
namespace {

// Answers an empty cell for any value HasTime turns down, so unknown times and rates leave their
// column blank; otherwise the value with Decimals digits after the point, e.g. 0.04 with 6 gives
// 0.040000.
std::string Number(double Value, int Decimals) {
  if (!HasTime(Value)) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", Decimals, Value);
  return text;
}

// Builds the timeline as the indexer goes, until both are done.
bool BuildTimeline(const TOptions& Options, TVelarinDocument& Document, TPictureTimelineBuilder& Builder) {
  TH264MapperThread& mapper = *Document.Mapper();
  for (;;) {
    // Running is read before the update, so an indexer that ends between the two calls still has
    // its last records taken in before the loop decides it stopped.
    const bool running = mapper.Running();
    UpdatePictureTimeline(Builder, mapper);
    if (Builder.Ready()) return true;
    // Stopped without finishing means the timeline can never become ready, so the loop gives up
    // with false instead of waiting forever.
    if (!running && !mapper.Finished()) {
      std::fprintf(stderr, "velarin-cli: indexing stopped before the end of %s\n", Options.File.c_str());
      return false;
    }
    // Each 20 ms pass lets the builder take whatever the indexer has mapped so far.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// What the macroblocks of one picture are, from its slices' data.
struct TMacroblockCounts {
  // Intra, Inter, Skip and Direct split every macroblock read between them, so Count is the number
  // read for the picture; QpSum adds each macroblock's QP_Y for the average.
  int64_t Intra = 0, Inter = 0, Skip = 0, Direct = 0;
  int64_t QpSum = 0;
  int64_t Count() const { return Intra + Inter + Skip + Direct; }
};

// Reads every slice's macroblocks; Counts gets one entry per picture in
// decode order. Says so on standard error when a slice's data stop early.
void CountMacroblocks(const TOptions& Options, TVelarinDocument& Document, std::vector<TMacroblockCounts>& Counts) {
  TH264MapperThread& mapper = *Document.Mapper();
  bool complete = true;
  WalkMacroblocks(
      Document.File(), [&](int64_t Index, TH264Map& Record) { return mapper.MapRecord(Index, Record); },
      mapper.MapCount(), [&](const TSliceMacroblocks& Slice) {
        // A slice with no picture is skipped. Counts grows to the highest picture index seen, so a
        // picture that no slice reached keeps all-zero counts.
        if (Slice.Picture < 0) return true;
        if (static_cast<size_t>(Slice.Picture) >= Counts.size()) Counts.resize(static_cast<size_t>(Slice.Picture) + 1);
        TMacroblockCounts& c = Counts[static_cast<size_t>(Slice.Picture)];
        for (const TMacroblock& mb : Slice.Data->Macroblocks) {
          // The order of the tests decides the class: intra first, then skip, then B_Direct_16x16,
          // and whatever is left counts as inter.
          if (IsIntra(mb.mb_type))
            ++c.Intra;
          else if (IsSkip(mb.mb_type))
            ++c.Skip;
          else if (mb.mb_type == TMbType::B_Direct_16x16)
            ++c.Direct;
          else
            ++c.Inter;
          c.QpSum += mb.QPY;
        }
        // Only the first slice that stops early is reported, so a damaged stream prints one line,
        // not one per slice; the macroblocks read before the stop are still counted.
        if (Slice.Data->Failed && complete) {
          std::fprintf(stderr,
                       "velarin-cli: %s: the slice at %s stops at macroblock %d (%s); the macroblock counts of its "
                       "picture are partial\n",
                       Options.File.c_str(), FormatOffset(Slice.Offset).c_str(), Slice.Data->Error.mb_addr,
                       Slice.Data->Error.Reason.c_str());
          complete = false;
        }
        // True keeps the walk going over the remaining slices.
        return true;
      },
      TSliceDataWorkers::ForThisMachine());
}

// A cut made after the indexer passed it shows only now, before the table is
// written: the pictures past it are left out. Answers the size the file had
// when it was opened, or -1 when it has not shrunk.
int64_t LeaveOutWhatIsGone(TVelarinDocument& Document, TPictureTimelineBuilder& Builder) {
  const int64_t opened = NoteShrinkBeforeOutput(Document);
  if (opened >= 0) Builder.CutAt(Document.FileSize());
  return opened;
}

// The command's status once its table is written.
int EndAfterTable(const TOptions& Options, TVelarinDocument& Document, int64_t ShrunkFrom) {
  // Without a shrink before output, the status is 1 only when ReportShrink answers true. After a
  // shrink the table left pictures out, so the status is always 1.
  if (ShrunkFrom < 0) return ReportShrink(Options, Document) ? 1 : 0;
  SayShrink(Options, ShrunkFrom, Document);
  return 1;
}

}  // namespace

int RunTimeline(const TOptions& Options) {
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  TPictureTimelineBuilder builder(document.File());
  if (!BuildTimeline(Options, document, builder)) return 1;
  // A slice whose data stop early still counts what was read; standard error says so.
  std::vector<TMacroblockCounts> counts;
  CountMacroblocks(Options, document, counts);
  // The cut comes after the macroblock walk and before the table, so the rows written never reach
  // past the file's present end.
  const int64_t shrunkFrom = LeaveOutWhatIsGone(document, builder);
  {
    TTableWriter table(
        stdout, Options.Format,
        {"decode_order", "display_order", "offset",        "size",      "structure",          "slice_types",
         "nal_ref_idc",  "idr",           "frame_num",     "poc",       "top_poc",            "bottom_poc",
         "qp_min",       "qp_avg",        "qp_max",        "dts",       "pts",                "clock",
         "recovery_frame_cnt", "other_layer_units", "refs", "intra_mbs", "inter_mbs", "skip_mbs",
         "direct_mbs",   "mb_qp_avg"},
        {12, 13, 12, 9, 9, 11, 11, 3, 9, 6, 7, 10, 6, 6, 6, 10, 10, 12, 18, 17, 16, 9, 9, 8, 10, 9});
    const std::vector<TPictureRecord>& pictures = builder.Pictures();
    for (size_t i = 0; i < pictures.size(); ++i) {
      const TPictureRecord& p = pictures[i];
      // The QP columns stay blank for a picture with no slices, whose QpMin and QpMax come from no
      // slice.
      const bool qp = p.SliceCount > 0;
      // Counts can be shorter than the picture list, since it only grows to the last picture a
      // slice named; pictures past it get zero counts.
      const TMacroblockCounts mbs = i < counts.size() ? counts[i] : TMacroblockCounts{};
      // HasMbs guards the mb_qp_avg division and blanks the macroblock cells when Count is 0; e.g.
      // a QpSum of 3300 over 100 macroblocks gives 33.00.
      const bool hasMbs = mbs.Count() > 0;
      // A field leaves the other field's order count blank: a bottom field has no top_poc and a
      // top field no bottom_poc, while a frame fills both.
      table.Row({std::to_string(i),
                 std::to_string(p.DisplayOrder),
                 std::to_string(p.Offset),
                 std::to_string(p.Size),
                 PictureStructureName(p.Structure),
                 SliceTypesText(p.SliceTypes),
                 std::to_string(p.NalRefIdc),
                 p.IDR ? "1" : "0",
                 std::to_string(p.FrameNum),
                 std::to_string(p.Poc),
                 p.Structure == TPictureStructure::BottomField ? "" : std::to_string(p.TopPoc),
                 p.Structure == TPictureStructure::TopField ? "" : std::to_string(p.BottomPoc),
                 qp ? std::to_string(p.QpMin) : "",
                 qp ? Number(QpAverage(p), 2) : "",
                 qp ? std::to_string(p.QpMax) : "",
                 Number(p.Dts, 6),
                 Number(p.Pts, 6),
                 Number(p.ClockTime, 6),
                 p.RecoveryFrameCnt >= 0 ? std::to_string(p.RecoveryFrameCnt) : "",
                 std::to_string(p.OtherLayerUnits),
                 p.RefPocs,
                 hasMbs ? std::to_string(mbs.Intra) : "",
                 hasMbs ? std::to_string(mbs.Inter) : "",
                 hasMbs ? std::to_string(mbs.Skip) : "",
                 hasMbs ? std::to_string(mbs.Direct) : "",
                 hasMbs ? Number(static_cast<double>(mbs.QpSum) / static_cast<double>(mbs.Count()), 2) : ""});
    }
  }
  return EndAfterTable(Options, document, shrunkFrom);
}

int RunHrd(const TOptions& Options) {
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  TPictureTimelineBuilder builder(document.File());
  if (!BuildTimeline(Options, document, builder)) return 1;
  // The cut comes before the schedules are derived, so no model runs over pictures past the file's
  // present end.
  const int64_t shrunkFrom = LeaveOutWhatIsGone(document, builder);
  const std::vector<THrdSchedule> schedules = GetHrdSchedules(builder);
  if (schedules.empty()) {
    std::fprintf(stderr, "velarin-cli: %s has no HRD parameters and no known level to assume them from\n",
                 Options.File.c_str());
    return 1;
  }
  {
    TTableWriter table(stdout, Options.Format,
                       {"schedule", "bit_rate", "cpb_size", "cbr", "decode_order", "bits", "arrival_start",
                        "arrival_end", "removal", "fullness_before", "fullness_after", "event", "late"},
                       {22, 11, 11, 3, 12, 10, 13, 13, 13, 15, 15, 9, 4});
    // There is one block of rows per schedule, one row per picture of its trace. The schedule's
    // name, rate, buffer size and CBR flag repeat on every row.
    for (const THrdSchedule& schedule : schedules) {
      const THrdTrace trace = RunHrdModel(builder, schedule);
      const std::string name = ScheduleName(schedule, builder.Timing());
      for (const THrdPicture& h : trace.Pictures)
        table.Row({name, Number(schedule.BitRate, 0), Number(schedule.CpbSize, 0), schedule.Cbr ? "1" : "0",
                   std::to_string(h.Picture), std::to_string(h.Bits), Number(h.ArrivalStart, 6),
                   Number(h.ArrivalEnd, 6), Number(h.Removal, 6), Number(h.FullnessBefore, 0),
                   Number(h.FullnessAfter, 0), HrdEventName(h.Event), h.Late ? "1" : "0"});
    }
  }
  return EndAfterTable(Options, document, shrunkFrom);
}

int RunBitrate(const TOptions& Options) {
  double window = 1;
  if (Options.Has("window")) {
    const std::string& text = Options.Values.at("window");
    char* end = nullptr;
    // Strtod stops at the first character it cannot use, so *end must be the terminator: "2s" or
    // "1 " is refused. The negated range test also refuses NaN, which compares false against both
    // bounds.
    window = std::strtod(text.c_str(), &end);
    // From a millisecond, shorter than any picture's duration, to an hour: a
    // rate over less than that is no bit rate a stream has, and its digits
    // would run off the table.
    if (text.empty() || *end != 0 || !(window >= 0.001 && window <= 3600)) {
      std::fprintf(stderr, "velarin-cli: --window must be a number of seconds from 0.001 to 3600\n");
      // A bad option value ends with 2 before the file is opened.
      return 2;
    }
  }
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  TPictureTimelineBuilder builder(document.File());
  if (!BuildTimeline(Options, document, builder)) return 1;
  const int64_t shrunkFrom = LeaveOutWhatIsGone(document, builder);
  // The row loop reads pictures with the points' index, so points must not have more entries than
  // the builder has pictures.
  const std::vector<TBitratePoint> points = ComputeBitrates(builder, window);
  const TBitrateLimits limits = GetBitrateLimits(builder);
  {
    TTableWriter table(
        stdout, Options.Format,
        {"decode_order", "time", "size", "window_bitrate", "gop", "gop_bitrate", "max_br", "hrd_bit_rate", "timing"},
        {12, 12, 9, 14, 6, 12, 11, 12, 8});
    const auto& pictures = builder.Pictures();
    for (size_t i = 0; i < points.size(); ++i)
      table.Row({std::to_string(i), Number(points[i].Time, 6), std::to_string(pictures[i].Size),
                 Number(points[i].WindowBitrate, 0), std::to_string(points[i].GOP), Number(points[i].GOPBitrate, 0),
                 limits.MaxBR > 0 ? Number(limits.MaxBR, 0) : "",
                 limits.HrdBitRate > 0 ? Number(limits.HrdBitRate, 0) : "",
                 limits.AssumedTiming ? "assumed" : "stream"});
  }
  return EndAfterTable(Options, document, shrunkFrom);
}

}  // namespace velarin::cli

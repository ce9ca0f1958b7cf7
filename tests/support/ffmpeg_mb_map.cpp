/*
 * Reads the per-macroblock maps that FFmpeg's H.264 decoder logs, and runs ffmpeg to get that log.
 * ParseFfmpegMbMaps splits the log into lines and keeps those whose bracketed context starts with
 * "h264 @ ". Within each context, a "New frame" line opens a map and every readable row after it
 * is appended to that map. ReadRow accepts a row with or without a leading luma-line number, and
 * ReadCells cuts it into five-character cells that ReadCell checks. Only the maps of the context
 * that began the last map are returned.
 */
#include "ffmpeg_mb_map.h"

#include <charconv>
#include <map>
#include <string_view>

#include "fixtures.h"

namespace velarin::test {
namespace {

constexpr size_t kCellChars = 5;
constexpr std::string_view kNewFrame = "New frame, type: ";
constexpr std::string_view kDecoder = "h264 @ ";
constexpr std::string_view kTypes = "PiISdD><X";
constexpr std::string_view kPartitions = " +-|";

bool ReadCell(std::string_view Text, TFfmpegMbCell& Cell) {
  // The QP is printed as "%2d": a leading space means one digit at Text[1], otherwise there are
  // two digits at Text[0] and Text[1]. For example, " 7>- " reads 7.
  const std::string_view qp = Text.substr(Text[0] == ' ' ? 1 : 0, Text[0] == ' ' ? 1 : 2);
  const auto [end, error] = std::from_chars(qp.data(), qp.data() + qp.size(), Cell.Qp);
  // A non-digit, or a number that does not fill the whole QP field, rejects the cell.
  if (error != std::errc() || end != qp.data() + qp.size()) return false;
  Cell.Type = Text[2];
  Cell.Partition = Text[3];
  Cell.Field = Text[4] == '=';
  // The type and partition must come from the known sets, and the fifth character may only be ' '
  // or '='.
  return kTypes.find(Cell.Type) != std::string_view::npos &&
         kPartitions.find(Cell.Partition) != std::string_view::npos && (Text[4] == ' ' || Cell.Field);
}

bool ReadCells(std::string_view Text, std::vector<TFfmpegMbCell>& Row) {
  Row.clear();
  // Empty text, or a length that is not a multiple of five, is not a row. On a bad cell, Row keeps
  // the cells read so far, but false is returned.
  if (Text.empty() || Text.size() % kCellChars != 0) return false;
  for (size_t at = 0; at < Text.size(); at += kCellChars) {
    TFfmpegMbCell cell;
    if (!ReadCell(Text.substr(at, kCellChars), cell)) return false;
    Row.push_back(cell);
  }
  return true;
}

// Newer FFmpeg versions put the row's first luma line ("%*d ") in front.
bool ReadRow(std::string_view Text, std::vector<TFfmpegMbCell>& Row) {
  if (ReadCells(Text, Row)) return true;
  // Tries the form spaces, digits, one space, cells. For example, "  32  26I  " yields the cells
  // after "32 ".
  size_t at = Text.find_first_not_of(' ');
  const size_t digits = at;
  while (at < Text.size() && Text[at] >= '0' && Text[at] <= '9') ++at;
  // At least one digit is needed, followed by a space.
  if (at == digits || at >= Text.size() || Text[at] != ' ') return false;
  return ReadCells(Text.substr(at + 1), Row);
}

struct TDecoderMaps {
  std::vector<TFfmpegMbMap> Maps;
  // Open is set by a "New frame" line and cleared by the first unreadable line after a row.
  bool Open = false;  // the last map may take more rows
};

}  // namespace

std::vector<TFfmpegMbMap> ParseFfmpegMbMaps(const std::string& Log, std::string& Error) {
  Error.clear();
  std::map<std::string, TDecoderMaps, std::less<>> decoders;
  std::string last;  // the decoder that began the last map
  std::vector<TFfmpegMbCell> row;
  std::string_view rest = Log;
  while (!rest.empty()) {
    const size_t newline = rest.find('\n');
    std::string_view line = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    // Drops the carriage return of a CRLF line ending.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t close = line.find("] ");
    // Lines that are not of the form "[context] text" are skipped.
    if (line.size() < 2 || line[0] != '[' || close == std::string_view::npos) continue;
    const std::string_view context = line.substr(1, close - 1);
    if (!context.starts_with(kDecoder)) continue;
    const std::string_view text = line.substr(close + 2);
    // Maps are kept per context, so the probing decoder's maps never mix with the output
    // decoder's.
    TDecoderMaps& decoder = decoders[std::string(context)];
    if (text.starts_with(kNewFrame)) {
      TFfmpegMbMap map;
      // The picture type is the character right after "New frame, type: ", or '?' when the line
      // ends there.
      map.PictureType = text.size() > kNewFrame.size() ? text[kNewFrame.size()] : '?';
      decoder.Maps.push_back(map);
      decoder.Open = true;
      last = context;
      continue;
    }
    // Rows count only after a "New frame" line of the same context.
    if (!decoder.Open) continue;
    TFfmpegMbMap& map = decoder.Maps.back();
    if (!ReadRow(text, row)) {
      // The column header of newer versions comes before the first row.
      if (map.Height > 0) decoder.Open = false;
      continue;
    }
    // Each row is checked against the width the earlier rows set. Only the first such error is
    // kept.
    if (map.Height > 0 && static_cast<int>(row.size()) != map.Width && Error.empty())
      Error = "a row of map " + std::to_string(decoder.Maps.size() - 1) + " has " + std::to_string(row.size()) +
              " cells, its first " + std::to_string(map.Width);
    map.Width = static_cast<int>(row.size());
    map.Cells.insert(map.Cells.end(), row.begin(), row.end());
    ++map.Height;
  }
  if (last.empty()) return {};
  // last is only set from a context already in the map, so the find succeeds.
  std::vector<TFfmpegMbMap> maps = std::move(decoders.find(last)->second.Maps);
  for (size_t i = 0; i < maps.size() && Error.empty(); ++i)
    if (maps[i].Height == 0) Error = "map " + std::to_string(i) + " has no rows";
  return maps;
}

bool FfmpegMbMaps(const std::string& Stream, std::vector<TFfmpegMbMap>& Maps, std::string& Error) {
  // "repeat" keeps equal rows from being folded into "Last message repeated";
  // strict compliance makes the decoder hold pictures for the deepest
  // reordering a stream without bitstream_restriction may need, so that its
  // output follows the order counts instead of guessing the delay.
  const std::string command = "ffmpeg -hide_banner -nostats -loglevel repeat+debug -threads 1 -strict 1 "
                              "-debug mb_type+qp -i '" + Stream + "' -f null - 2>&1";
  std::string log;
  // The command ends with 2>&1, so the log captured here is ffmpeg's standard error.
  const int status = RunCommand(command, &log);
  if (status != 0) {
    Error = "ffmpeg ended with status " + std::to_string(status) + ": " + command;
    return false;
  }
  Maps = ParseFfmpegMbMaps(log, Error);
  // A run that succeeds but logs no map also counts as an error.
  if (Error.empty() && Maps.empty()) Error = "ffmpeg printed no map: " + command;
  return Error.empty();
}

}  // namespace velarin::test

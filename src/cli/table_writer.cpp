#include "table_writer.h"

#include <unistd.h>

#include "output_flush.h"
#include "report/report_text.h"

namespace velarin::cli {

bool ParseFormat(const std::string& Name, TFormat& Format) {
  if (Name == "text")
    Format = TFormat::Text;
  else if (Name == "csv")
    Format = TFormat::Csv;
  else if (Name == "json")
    Format = TFormat::Json;
  else
    return false;
  return true;
}

std::string JsonString(const std::string& Text) {
  std::string out = "\"";
  for (const unsigned char c : Text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

namespace {
// Appends one line of Cells (no line break) to Line.
void AppendJoined(std::string& Line, const std::vector<std::string>& Cells, TFormat Format,
                  const std::vector<int>& Widths) {
  for (size_t i = 0; i < Cells.size(); ++i) {
    if (Format == TFormat::Csv) {
      if (i) Line += ',';
      AppendCsvField(Line, Cells[i]);
    } else {
      if (i) Line += "  ";
      Line += Cells[i];
      const int width = i < Widths.size() && i + 1 < Cells.size() ? Widths[i] : 0;
      if (static_cast<int>(Cells[i].size()) < width) Line.append(width - Cells[i].size(), ' ');
    }
  }
}
}  // namespace

TTableWriter::TTableWriter(std::FILE* Out, TFormat Format, std::vector<std::string> Columns,
                           std::vector<int> TextWidths)
    : FOut(Out),
      FFormat(Format),
      FColumns(std::move(Columns)),
      FWidths(std::move(TextWidths)),
      FBatched(::isatty(::fileno(Out)) == 0) {
  if (FFormat == TFormat::Json)
    std::fputs("[", FOut);
  else
    Row(FColumns);
}

TTableWriter::~TTableWriter() {
  Write();
  if (FFormat == TFormat::Json) std::fputs(FFirstRow ? "]\n" : "\n]\n", FOut);
  FlushOutput(FOut);
}

void TTableWriter::Row(const std::vector<std::string>& Cells) {
  if (FFormat != TFormat::Json) {
    AppendJoined(FLines, Cells, FFormat, FWidths);
    FLines += '\n';
  } else {
    FLines += FFirstRow ? "\n  {" : ",\n  {";
    for (size_t i = 0; i < Cells.size() && i < FColumns.size(); ++i)
      FLines += (i ? ", " : "") + JsonString(FColumns[i]) + ": " + JsonString(Cells[i]);
    FLines += '}';
  }
  FFirstRow = false;
  if (!FBatched || FLines.size() >= kBatchBytes) Write();
}

void TTableWriter::Write() {
  // A write that fails within the call (the stream's buffer filled) comes back short.
  if (std::fwrite(FLines.data(), 1, FLines.size(), FOut) != FLines.size()) KeepOutputError(FOut);
  FLines.clear();
}

}  // namespace velarin::cli

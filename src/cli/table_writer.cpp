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
  RowOf(Cells.size(), [&](std::string& Out, size_t Column) { Out += Cells[Column]; });
}

bool TTableWriter::IsPlainCsvRow(size_t Start, size_t Columns) const {
  return PlainCsvRecord(std::string_view(FLines).substr(Start), Columns == 0 ? 0 : Columns - 1);
}

void TTableWriter::AppendCsv(size_t Column, const std::string& Text) {
  if (Column) FLines += ',';
  AppendCsvField(FLines, Text);
}

void TTableWriter::AppendOther(size_t Column, size_t Columns, const std::string& Text) {
  if (FFormat == TFormat::Json) {
    if (Column == 0) FLines += FFirstRow ? "\n  {" : ",\n  {";
    if (Column < FColumns.size()) FLines += (Column ? ", " : "") + JsonString(FColumns[Column]) + ": " + JsonString(Text);
    if (Column + 1 == Columns) FLines += '}';
    return;
  }
  if (Column) FLines += "  ";
  FLines += Text;
  const int width = Column < FWidths.size() && Column + 1 < Columns ? FWidths[Column] : 0;
  if (static_cast<int>(Text.size()) < width) FLines.append(width - Text.size(), ' ');
}

void TTableWriter::EndRow() {
  if (FFormat != TFormat::Json) FLines += '\n';
  FFirstRow = false;
  if (!FBatched || FLines.size() >= kBatchBytes) Write();
}

void TTableWriter::Write() {
  // A write that fails within the call (the stream's buffer filled) comes back short.
  if (std::fwrite(FLines.data(), 1, FLines.size(), FOut) != FLines.size()) KeepOutputError(FOut);
  FLines.clear();
}

}  // namespace velarin::cli

#include "table_writer.h"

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
std::string CsvCell(const std::string& Text) {
  if (Text.find_first_of(",\"\r\n") == std::string::npos) return Text;
  std::string out = "\"";
  for (const char c : Text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string Joined(const std::vector<std::string>& Cells, TFormat Format, const std::vector<int>& Widths) {
  std::string line;
  for (size_t i = 0; i < Cells.size(); ++i) {
    if (Format == TFormat::Csv) {
      if (i) line += ',';
      line += CsvCell(Cells[i]);
    } else {
      if (i) line += "  ";
      line += Cells[i];
      const int width = i < Widths.size() && i + 1 < Cells.size() ? Widths[i] : 0;
      if (static_cast<int>(Cells[i].size()) < width) line.append(width - Cells[i].size(), ' ');
    }
  }
  return line;
}
}  // namespace

TTableWriter::TTableWriter(std::FILE* Out, TFormat Format, std::vector<std::string> Columns,
                           std::vector<int> TextWidths)
    : FOut(Out), FFormat(Format), FColumns(std::move(Columns)), FWidths(std::move(TextWidths)) {
  if (FFormat == TFormat::Json)
    std::fputs("[", FOut);
  else
    std::fprintf(FOut, "%s\n", Joined(FColumns, FFormat, FWidths).c_str());
}

TTableWriter::~TTableWriter() {
  if (FFormat == TFormat::Json) std::fputs(FFirstRow ? "]\n" : "\n]\n", FOut);
  std::fflush(FOut);
}

void TTableWriter::Row(const std::vector<std::string>& Cells) {
  if (FFormat != TFormat::Json) {
    std::fprintf(FOut, "%s\n", Joined(Cells, FFormat, FWidths).c_str());
  } else {
    std::string object = FFirstRow ? "\n  {" : ",\n  {";
    for (size_t i = 0; i < Cells.size() && i < FColumns.size(); ++i)
      object += (i ? ", " : "") + JsonString(FColumns[i]) + ": " + JsonString(Cells[i]);
    std::fputs((object + "}").c_str(), FOut);
  }
  FFirstRow = false;
}

}  // namespace velarin::cli

// Prints tables row by row as aligned text, CSV or JSON, so long listings
// stream while the indexer is still running: each row at once to a terminal,
// otherwise in writes of 64 KiB.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velarin::cli {

enum class TFormat { Text, Csv, Json };
bool ParseFormat(const std::string& Name, TFormat& Format);

class TTableWriter {
 public:
  TTableWriter(std::FILE* Out, TFormat Format, std::vector<std::string> Columns, std::vector<int> TextWidths);
  ~TTableWriter();
  void Row(const std::vector<std::string>& Cells);
  // A row of Columns cells, Cell(Out, Column) appending each one's text to Out:
  // straight into the output, without a string a cell, for long listings.
  template <typename TCell>
  void RowOf(size_t Columns, const TCell& Cell) {
    const size_t start = FLines.size();
    if (FFormat == TFormat::Csv) {
      for (size_t c = 0; c < Columns; ++c) {
        if (c) FLines += ',';
        Cell(FLines, c);
      }
      if (!IsPlainCsvRow(start, Columns)) {
        // Some cell needs quotes: the row again, cell by cell.
        FLines.resize(start);
        for (size_t c = 0; c < Columns; ++c) {
          FCell.clear();
          Cell(FCell, c);
          AppendCsv(c, FCell);
        }
      }
    } else {
      for (size_t c = 0; c < Columns; ++c) {
        FCell.clear();
        Cell(FCell, c);
        AppendOther(c, Columns, FCell);
      }
    }
    EndRow();
  }

 private:
  bool IsPlainCsvRow(size_t Start, size_t Columns) const;
  void AppendCsv(size_t Column, const std::string& Text);
  // A text or JSON cell.
  void AppendOther(size_t Column, size_t Columns, const std::string& Text);
  void EndRow();
  // Rows go out in writes of about this size, or one at a time to a terminal.
  static constexpr size_t kBatchBytes = size_t{1} << 16;
  void Write();

  std::FILE* FOut;
  TFormat FFormat;
  std::vector<std::string> FColumns;
  std::vector<int> FWidths;
  const bool FBatched;
  bool FFirstRow = true;
  std::string FLines;  // rows not yet written
  std::string FCell;
};

std::string JsonString(const std::string& Text);

}  // namespace velarin::cli

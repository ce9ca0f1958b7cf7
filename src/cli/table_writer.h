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

 private:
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
};

std::string JsonString(const std::string& Text);

}  // namespace velarin::cli

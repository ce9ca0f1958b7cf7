// Prints tables row by row as aligned text, CSV or JSON, so long listings
// stream while the indexer is still running.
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
  std::FILE* FOut;
  TFormat FFormat;
  std::vector<std::string> FColumns;
  std::vector<int> FWidths;
  bool FFirstRow = true;
  std::string FLine;
};

std::string JsonString(const std::string& Text);

}  // namespace velarin::cli

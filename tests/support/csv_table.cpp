/*
 * Splits each line at commas and keys every later line's cells by the first line's column names.
 */
#include "csv_table.h"

#include <sstream>

namespace velarin::test {

TTable Csv(const std::string& Text) {
  std::istringstream in(Text);
  std::vector<std::string> header;
  TTable rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream cellsIn(line);
    for (std::string cell; std::getline(cellsIn, cell, ',');) cells.push_back(cell);
    // getline drops an empty last cell, so a trailing comma adds it back.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    if (header.empty()) {
      header = cells;
      continue;
    }
    std::map<std::string, std::string> row;
    // Missing cells leave their column absent from the row, and cells beyond the header are
    // dropped.
    for (size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

}  // namespace velarin::test

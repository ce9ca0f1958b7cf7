// The CSV tables the command line writes, read back by column name: plain
// cells without quotes, the first line the header.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velarin::test {

using TTable = std::vector<std::map<std::string, std::string>>;

TTable Csv(const std::string& Text);

}  // namespace velarin::test

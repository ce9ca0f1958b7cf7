// Command-line words: velarin-cli COMMAND FILE [OUTPUT] [--format text|csv|json] [--at OFFSET]
// [--rows N] [--offset 0xHEX] [--index N] [--type T] [--from OFFSET] [--stream N] [--fourcc F] [--force]
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "table_writer.h"

namespace velarin::cli {

struct TOptions {
  std::string Command;
  std::string File;
  std::string Output;  // the file the tools write (remove, extract, demux, decode, snapshot)
  TFormat Format = TFormat::Text;
  bool Force = false;             // open a stream that fails the format test
  bool Verbose = false;           // print the diagnostic log on standard error
  std::vector<std::string> Sets;  // every --set NAME=VALUE of edit, in order
  std::map<std::string, std::string>
      Values;  // --at, --rows, --offset, --index, --type, --from, --stream, --fourcc, --report, --only, --modules

  bool Has(const std::string& Name) const { return Values.count(Name) != 0; }
  // Decimal or 0x-prefixed hexadecimal; false (with a message) when malformed.
  bool Integer(const std::string& Name, int64_t& Value) const;
};

// False with a message on standard error when the words are not understood.
bool ParseOptions(int argc, char** argv, TOptions& Options);
void PrintUsage(std::FILE* Out);

}  // namespace velarin::cli

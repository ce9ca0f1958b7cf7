#include "edit_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "document/stream_edit.h"
#include "document/velarin_document.h"
#include "document_access.h"
#include "output_target.h"

namespace velarin::cli {

int RunEdit(const TOptions& Options) {
  if (Options.Has("offset") == Options.Has("index") || Options.Sets.empty() || Options.Output.empty()) {
    std::fprintf(stderr,
                 "velarin-cli: edit needs FILE, one of --offset 0xHEX and --index N, --set NAME=VALUE and OUT\n");
    return 2;
  }
  struct TSet {
    std::string Name;
    int64_t Value;
  };
  std::vector<TSet> sets;
  for (const std::string& set : Options.Sets) {
    const size_t equals = set.find('=');
    int64_t value = 0;
    if (equals == std::string::npos || equals == 0 || !ParseEditValue(set.substr(equals + 1), value)) {
      std::fprintf(stderr, "velarin-cli: --set needs NAME=VALUE with a number, not \"%s\"\n", set.c_str());
      return 2;
    }
    sets.push_back({set.substr(0, equals), value});
  }
  if (!AcceptOutputTarget(Options.File, Options.Output)) return 1;
  int64_t offset = 0;
  {
    TVelarinDocument document;
    if (!OpenDocument(Options, document)) return 1;
    if (const int status = ChosenUnitOffset(Options, document, offset); status != 0) return status;
  }
  // The edits are made on a working copy, which becomes the output once all are made.
  const std::string work =
      (std::filesystem::temp_directory_path() / ("velarin-edit-" + std::to_string(::getpid()) + ".264")).string();
  TStreamEdit edit;
  std::string message;
  if (!edit.Begin(Options.File, work, message)) {
    std::fprintf(stderr, "velarin-cli: %s\n", message.c_str());
    return 1;
  }
  std::error_code error;
  for (const TSet& set : sets) {
    if (!edit.Set(offset, set.Name, set.Value, message)) {
      std::fprintf(stderr, "velarin-cli: %s; %s was not written\n", message.c_str(), Options.Output.c_str());
      std::filesystem::remove(work, error);
      return 1;
    }
  }
  TOutputFile out;
  bool written = CreateOutput(Options.File, Options.Output, out);
  if (written) {
    std::ifstream in(work, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (written && (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0))
      written = out.Write(reinterpret_cast<const uint8_t*>(buffer.data()), in.gcount());
    if (!written) std::fprintf(stderr, "velarin-cli: cannot write %s\n", Options.Output.c_str());
    written = written && CommitOutput(out, Options.Output);
  }
  std::filesystem::remove(work, error);
  return written ? 0 : 1;
}

}  // namespace velarin::cli

// Switching the open document to a file a tool wrote, or reloading the same
// file after it was edited in place. The window supplies its own unload and
// load (they refresh every view); the core decides the questions and the
// fallback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/prompt.h"

namespace velarin {

class TVelarinDocument;

// Where the NAL list stands: the offset its page starts at and the selected row (-1: none).
struct TListPlace {
  int64_t PageOffset = 0;
  int32_t SelectedRow = -1;
};

struct TDocumentSwitch {
  std::function<std::string()> CurrentFileName;
  std::function<void()> UnloadFile;
  std::function<bool(const std::string& FileName, bool UnsecureLoad)> LoadFile;
  // A window's list, read before a reload and put back after it; a bare document has none.
  std::function<TListPlace()> ListPlace;
  std::function<void(const TListPlace& Place)> RestoreListPlace;
};

// The switch of a bare document (command line, tests).
TDocumentSwitch DocumentSwitch(TVelarinDocument& Document);

// Offers to open FileName; on Yes the current document is replaced by it, and
// when that fails the previous file is opened again.
void OpenGeneratedFile(TPrompt& Prompt, const std::string& FileName, const TDocumentSwitch& Switch);

// Closes the document and loads the same file again, the list where it was.
bool ReloadDocument(const TDocumentSwitch& Switch);

}  // namespace velarin

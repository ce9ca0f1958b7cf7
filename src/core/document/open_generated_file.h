// Switching the open document to a file a tool wrote, or reloading the same
// file after it was edited in place. The window supplies its own unload and
// load (they refresh every view); the core decides the questions and the
// fallback.
#pragma once

#include <functional>
#include <string>

#include "document/prompt.h"

namespace velarin {

class TVelarinDocument;

struct TDocumentSwitch {
  std::function<std::string()> CurrentFileName;
  std::function<void()> UnloadFile;
  std::function<bool(const std::string& FileName, bool UnsecureLoad)> LoadFile;
};

// The switch of a bare document (command line, tests).
TDocumentSwitch DocumentSwitch(TVelarinDocument& Document);

// Offers to open FileName; on Yes the current document is replaced by it, and
// when that fails the previous file is opened again.
void OpenGeneratedFile(TPrompt& Prompt, const std::string& FileName, const TDocumentSwitch& Switch);

// Closes the document and loads the same file again.
bool ReloadDocument(const TDocumentSwitch& Switch);

}  // namespace velarin

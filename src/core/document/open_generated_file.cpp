#include "document/open_generated_file.h"

#include "document/velarin_document.h"
#include "log.h"

namespace velarin {

TDocumentSwitch DocumentSwitch(TVelarinDocument& Document) {
  return {
      [&Document] { return Document.FileName(); },
      [&Document] { Document.UnloadFile(); },
      [&Document](const std::string& FileName, bool UnsecureLoad) { return Document.LoadFile(FileName, UnsecureLoad); },
      {},
      {}};
}

void OpenGeneratedFile(TPrompt& Prompt, const std::string& FileName, const TDocumentSwitch& Switch) {
  if (!Prompt.AskYesNo(TPromptKind::Confirmation,
                       "The operation has completed. Do you want to open the newly generated file?"))
    return;
  const std::string previous = Switch.CurrentFileName();
  Switch.UnloadFile();
  if (Switch.LoadFile(FileName, true)) return;
  Log("Error in TForm1.OpenGeneratedFile - cannot open generated file.");
  Prompt.Show(TPromptKind::Error, "There was an error while opening the generated file.");
  if (!previous.empty()) Switch.LoadFile(previous, true);
}

bool ReloadDocument(const TDocumentSwitch& Switch) {
  const std::string current = Switch.CurrentFileName();
  // The user edited the unit they were looking at: the list stays on it.
  const TListPlace place = Switch.ListPlace ? Switch.ListPlace() : TListPlace{};
  Switch.UnloadFile();
  // The user opened this file before, so it is taken as it is now.
  if (current.empty() || !Switch.LoadFile(current, true)) return false;
  if (Switch.RestoreListPlace) Switch.RestoreListPlace(place);
  return true;
}

}  // namespace velarin

#include "document/open_flow.h"

#include "io/read_only_file.h"
#include "log.h"

namespace velarin {

bool OpenStreamFile(TDocumentHost& Host, const std::string& FileName, TOpenSource Source, TPrompt& Prompt) {
  try {
    // A path that cannot be read at all (missing, a folder, no permission) is
    // said so at once: no format question can make it open.
    const std::string unreadable = DescribeUnreadable(FileName);
    if (!unreadable.empty()) {
      Prompt.Show(TPromptKind::Error, unreadable);
      return false;
    }
    // The open document stays until the new file is accepted.
    if (Host.LoadFile(FileName, false)) return true;
    bool cancelled = false;
    if (Host.TryDemuxFile(FileName, cancelled)) return true;
    if (cancelled) return false;
    if (Source == TOpenSource::Drop) {
      Prompt.Show(TPromptKind::Error, "Unsupported file format.");
      return false;
    }
    if (!Prompt.AskYesNo(TPromptKind::Warning, kNotAStreamQuestion)) return false;
    return Host.LoadFile(FileName, true);
  } catch (...) {
    Log("Error in TForm1.Open1Click call...");
    return false;
  }
}

}  // namespace velarin

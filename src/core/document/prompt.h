// Messages and Yes/No questions for the user, behind an interface so that the
// flows that show them run the same in the window, on the command line and in
// tests.
#pragma once

#include <string>

namespace velarin {

enum class TPromptKind { Error, Warning, Information, Confirmation };

class TPrompt {
 public:
  virtual ~TPrompt() = default;
  virtual void Show(TPromptKind Kind, const std::string& Text) = 0;
  // True when the user answers Yes.
  virtual bool AskYesNo(TPromptKind Kind, const std::string& Text) = 0;
};

}  // namespace velarin

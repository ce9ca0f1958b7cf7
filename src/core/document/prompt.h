// Message boxes as the core sees them: a question with its buttons and the
// answer, or a message to acknowledge. The window answers with real message
// boxes, tests with a script, the command line on standard error.
#pragma once

#include <string>

namespace velarin {

enum class TQuestionKind {
  OkCancel,  // a confirmation answered with OK or Cancel
  YesNo,     // a confirmation answered with Yes or No
};

enum class TAnswer { Ok, Cancel, Yes, No };

enum class TMessageKind { Error, Warning, Information };

class TPrompt {
 public:
  virtual ~TPrompt() = default;
  virtual TAnswer Ask(TQuestionKind Kind, const std::string& Text) = 0;
  virtual void Tell(TMessageKind Kind, const std::string& Text) = 0;
};

}  // namespace velarin

// The prompt of the window: message boxes.
#pragma once

#include "document/prompt.h"

class QWidget;

namespace velarin::gui {

class TMessageBoxPrompt : public TPrompt {
 public:
  explicit TMessageBoxPrompt(QWidget* Parent = nullptr) : FParent(Parent) {}
  void SetParent(QWidget* Parent) { FParent = Parent; }
  void Show(TPromptKind Kind, const std::string& Text) override;
  bool AskYesNo(TPromptKind Kind, const std::string& Text) override;

 private:
  QWidget* FParent;
};

}  // namespace velarin::gui

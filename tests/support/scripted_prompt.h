// A prompt for tests: records every message and question, and answers the
// questions from a script (No once the script is used up).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "document/prompt.h"

namespace velarin::test {

class TScriptedPrompt : public TPrompt {
 public:
  struct TEntry {
    TPromptKind Kind;
    std::string Text;
  };
  void Show(TPromptKind Kind, const std::string& Text) override {
    Seen.push_back({Kind, Text});
    if (OnPrompt) OnPrompt();
  }
  bool AskYesNo(TPromptKind Kind, const std::string& Text) override {
    Seen.push_back({Kind, Text});
    if (OnPrompt) OnPrompt();
    if (Answers.empty()) return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TEntry& entry : Seen) texts.push_back(entry.Text);
    return texts;
  }

  // Called as each message or question appears (to look at the screen then).
  std::function<void()> OnPrompt;
  std::deque<bool> Answers;
  std::vector<TEntry> Seen;
};

}  // namespace velarin::test

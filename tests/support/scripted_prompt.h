// A prompt answered by a script: each question takes the next answer in
// order, and every question and message is recorded for the test to check.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "document/prompt.h"

namespace velarin::test {

class TScriptedPrompt : public TPrompt {
 public:
  struct TEntry {
    bool Question;
    int Kind;  // TQuestionKind or TMessageKind
    std::string Text;
  };

  void Script(std::initializer_list<TAnswer> Answers) { FAnswers.insert(FAnswers.end(), Answers); }

  TAnswer Ask(TQuestionKind Kind, const std::string& Text) override {
    FLog.push_back({true, static_cast<int>(Kind), Text});
    if (FAnswers.empty()) {
      FUnscripted = true;
      return Kind == TQuestionKind::YesNo ? TAnswer::No : TAnswer::Cancel;
    }
    const TAnswer answer = FAnswers.front();
    FAnswers.pop_front();
    return answer;
  }
  void Tell(TMessageKind Kind, const std::string& Text) override {
    FLog.push_back({false, static_cast<int>(Kind), Text});
  }

  const std::vector<TEntry>& Log() const { return FLog; }
  // Every text asked or told, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TEntry& entry : FLog) texts.push_back(entry.Text);
    return texts;
  }
  // True when a question came that the script did not answer.
  bool Unscripted() const { return FUnscripted; }
  bool AllAnswersUsed() const { return FAnswers.empty(); }

 private:
  std::deque<TAnswer> FAnswers;
  std::vector<TEntry> FLog;
  bool FUnscripted = false;
};

}  // namespace velarin::test

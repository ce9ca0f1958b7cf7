#include "checker/check_context.h"

namespace velarin {

void TCheckContext::ReportAt(TCheckGroup Group, TCheckType Type, const char* Clause, const std::string& Text,
                             int64_t Offset, int64_t AtFrame) {
  if (!On(Group)) return;
  if (Type == TCheckType::Error) ++FErrors;
  if (Type == TCheckType::Warning) ++FWarnings;
  int64_t& count = FPerRule[{static_cast<uint32_t>(Group), Clause}];
  if (++count > kMessagesPerRule) return;
  FSink.OnMessage(TCheckMessage{Type, Group, Offset, AtFrame, Clause, Text});
}

void TCheckContext::Summary(const char* Clause, const std::string& Text, int64_t Offset, int64_t AtFrame) {
  FSink.OnMessage(TCheckMessage{TCheckType::Info, TCheckGroup::Nal, Offset, AtFrame, Clause, Text});
}

void TCheckContext::ReportLeftOut() {
  for (const auto& [rule, count] : FPerRule) {
    if (count <= kMessagesPerRule) continue;
    FSink.OnMessage(TCheckMessage{TCheckType::Info, static_cast<TCheckGroup>(rule.first), 0, 0, rule.second,
                                  std::to_string(count - kMessagesPerRule) +
                                      " further findings of this clause in group \"" + CheckGroupName(rule.first) +
                                      "\" are not listed"});
  }
}

}  // namespace velarin

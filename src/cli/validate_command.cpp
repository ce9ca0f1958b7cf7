#include "validate_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "document_access.h"
#include "io/dynamic_library.h"
#include "table_writer.h"
#include "io/output_file.h"
#include "validation/check_groups.h"
#include "report/module_kinds.h"
#include "validation/report_replace.h"
#include "validation/validation_session.h"

namespace velarin::cli {
namespace {

constexpr int kExitClean = 0;
constexpr int kExitErrors = 1;
constexpr int kExitNotRun = 2;

// The modules live next to the program, as the window finds them.
std::string ModulesFolder(const TOptions& Options) {
  if (!Options.Has("modules")) return ProgramFolder();
  std::string folder = Options.Values.at("modules");
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool CheckReportTarget(const TOptions& Options) {
  if (!Options.Has("report")) return true;
  const std::string& target = Options.Values.at("report");
  const TOutputTarget check = target.empty() ? TOutputTarget::IsFolder : CheckOutputTarget(Options.File, target);
  if (check == TOutputTarget::IsFolder) {
    std::fprintf(stderr, "velarin-cli: --report needs a file name, not \"%s\"\n", target.c_str());
    return false;
  }
  if (check == TOutputTarget::IsInput) {
    std::fprintf(stderr, "velarin-cli: %s is the input file itself; choose another report file\n", target.c_str());
    return false;
  }
  // Asked before the modules run, which may take long: a report the user
  // named .docx is not written as plain text under that name.
  if (!KnownReportFormat(target)) {
    std::fprintf(stderr, "velarin-cli: %s: unknown report format; the report file's name must end in %s\n",
                 target.c_str(), KnownReportExtensions().c_str());
    return false;
  }
  return true;
}

std::string Joined(const std::set<std::string>& Names) {
  std::string text;
  for (const std::string& name : Names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

// Narrows each module with check groups to the groups --only names; false
// (with the known names) when a name is no module's group.
bool ApplyOnly(const TOptions& Options, TValidationSession& Session) {
  if (!Options.Has("only")) return true;
  const std::vector<std::string> wanted = SplitGroupList(Options.Values.at("only"));
  std::set<std::string> known;
  std::set<std::string> unknownToAll(wanted.begin(), wanted.end());
  std::vector<std::pair<ICalvexControl*, uint32_t>> masks;
  for (TValidationSession::TModuleEntry& entry : Session.Modules()) {
    const std::optional<TCheckGroups> groups = GetCheckGroups(entry.Module->Control());
    if (!groups) continue;
    known.insert(groups->Names.begin(), groups->Names.end());
    std::vector<std::string> unknown;
    const uint32_t mask = CheckGroupsMask(wanted, groups->Names, unknown);
    for (const std::string& name : wanted)
      if (std::find(unknown.begin(), unknown.end(), name) == unknown.end()) unknownToAll.erase(name);
    masks.emplace_back(entry.Module->Control(), mask);
  }
  if (wanted.empty() || !unknownToAll.empty()) {
    std::fprintf(stderr, "velarin-cli: unknown check group%s \"%s\"; known groups: %s\n",
                 unknownToAll.size() > 1 ? "s" : "", wanted.empty() ? "" : Joined(unknownToAll).c_str(),
                 Joined(known).c_str());
    return false;
  }
  for (const auto& [control, mask] : masks)
    if (!SetCheckGroups(control, mask)) {
      std::fprintf(stderr, "velarin-cli: a validation module refused the check groups %s\n",
                   Options.Values.at("only").c_str());
      return false;
    }
  return true;
}

}  // namespace

int RunValidate(const TOptions& Options) {
  if (!CheckReadable(Options.File) || !CheckReportTarget(Options)) return kExitNotRun;
  const std::string folder = ModulesFolder(Options);
  // Every module this program loads, checked whatever the window last used.
  TValidationSession session(folder, kAvcModuleKind, Options.File, -1);
  session.LoadValidationModules();
  if (session.Modules().empty()) {
    std::fprintf(stderr, "velarin-cli: no validation module in %s (%s)\n", folder.c_str(),
                 ModuleKindFileName(kAvcModuleKind));
    return kExitNotRun;
  }
  if (!ApplyOnly(Options, session)) return kExitNotRun;

  const bool showProgress = ::isatty(STDERR_FILENO) == 1;
  size_t printed = 0;
  int errors = 0;
  {
    TTableWriter table(stdout, Options.Format, {"module", "type", "message", "stream"}, {8, 7, 60, 6});
    TValidationHooks hooks;
    hooks.ReportsArrived = [&] {
      for (const size_t count = session.ReportCount(); printed < count; ++printed) {
        const TCustomReport report = session.ReportAt(printed);
        if (report.ReportType == kReportError) ++errors;
        table.Row({ModuleKindName(static_cast<uint32_t>(report.Module)), ReportTypeName(report.ReportType),
                   report.ReportMessage, StreamText(report.StreamID)});
      }
    };
    if (showProgress)
      hooks.Progress = [](const std::string& Text, int) { std::fprintf(stderr, "\r%s ", Text.c_str()); };
    session.StartValidation(hooks);
    if (showProgress) std::fputc('\n', stderr);
  }
  if (session.ModulesStarted() == 0) {
    std::fprintf(stderr, "velarin-cli: no validation module could validate %s\n", Options.File.c_str());
    return kExitNotRun;
  }
  if (Options.Has("report")) {
    const std::string& target = Options.Values.at("report");
    if (SaveReportReplacing(*KnownReportFormat(target), Options.File, target, session.Reports()) !=
        TReportSaveResult::Saved) {
      std::fprintf(stderr, "velarin-cli: cannot write the report %s\n", target.c_str());
      return kExitNotRun;
    }
  }
  return errors > 0 ? kExitErrors : kExitClean;
}

}  // namespace velarin::cli

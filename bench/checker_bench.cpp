// checker_bench FILE [GROUPS]: one run of the Halvern module over FILE through
// the validation host, as the window and the command line drive it (load from
// the program's folder, open, start, poll, stop, close). Prints the wall time
// and the counts of the reports. GROUPS is the check-group mask (default: the
// module's own).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "validation/validation_session.h"

using namespace velarin;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: checker_bench FILE [GROUPS]\n");
    return 2;
  }
  TValidationSession session(VELARIN_PLUGIN_DIR "/", 0x200, argv[1], -1);
  session.LoadValidationModules();
  if (session.Modules().empty()) {
    std::fprintf(stderr, "Halvern.zebl not found in %s\n", VELARIN_PLUGIN_DIR);
    return 2;
  }
  if (argc > 2) {
    void* object = nullptr;
    ICalvexControl* control = session.Modules()[0].Module->Control();
    if (control->QueryInterface(IID_ICalvexCheckGroups, &object) == S_OK_RESULT) {
      auto* groups = static_cast<ICalvexCheckGroups*>(object);
      groups->SetCheckGroups(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0)));
      groups->Release();
    }
  }
  const auto start = std::chrono::steady_clock::now();
  TValidationHooks hooks;
  session.StartValidation(hooks);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int counts[4] = {};
  for (const TCustomReport& r : session.Reports())
    if (r.ReportType >= 0 && r.ReportType <= 3) ++counts[r.ReportType];
  std::printf("%.3f s, %zu reports: %d errors, %d warnings, %d infos\n", seconds, session.ReportCount(), counts[3],
              counts[2], counts[1]);
  for (const TCustomReport& r : session.Reports())
    if (r.ReportType >= 2 && std::getenv("CHECKER_BENCH_LIST") != nullptr) std::printf("%s\n", r.ReportMessage.c_str());
  return 0;
}

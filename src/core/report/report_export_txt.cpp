#include "report/maker.h"
#include "report/module_kinds.h"
#include "report/report_export_text_formats.h"
#include "report/report_text.h"

namespace velarin {
namespace {

constexpr size_t kFrameWidth = 54;

// "//", eight spaces, the text padded to fill the frame, "//".
std::string FrameLine(const std::string& Text) { return "//        " + PadRight(Text, kFrameWidth - 12) + "//"; }

std::string Row(const std::string& Number, const std::string& Module, const std::string& Stream,
                const std::string& Type, const std::string& Message) {
  return PadRight(Number, 5) + "|" + PadRight(Module, 30) + "|" + PadRight(Stream, 6) + "|" + PadRight(Type, 10) + "|" +
         PadRight(Message, 50);
}

std::vector<std::string> Head(const std::string& FileName) {
  const std::string slashes(kFrameWidth, '/');
  return {slashes,
          FrameLine("Media Validation Report"),
          FrameLine(kMakerName),
          FrameLine(kMakerWebAddress),
          slashes,
          "",
          "FileName: " + FileName,
          "",
          "Validation Report",
          "",
          Row("#", "Module", "Stream", "Type", "Message"),
          std::string(104, '-')};
}

std::vector<std::string> Report(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                                int32_t StreamID) {
  return {Row(std::to_string(Index + 1), ModuleKindName(static_cast<uint32_t>(Module)), StreamText(StreamID),
              ReportTypeName(ReportType), ReportMessage)};
}

std::vector<std::string> Tail() { return {}; }

}  // namespace

const TTextReportLayout kTxtReportLayout = {"TZebReportExportTXT", "TXT", Head, Report, Tail};

}  // namespace velarin

// The PDF report: a title and the maker's web address in the page header, the
// creation time and "Page n/m" in the footer, the validated file, then the
// reports as a five-column table that runs over as many pages as it needs.
// The pages are laid out when the report is closed, once the page count is
// known.
#pragma once

#include <array>
#include <vector>

#include "report/report_export.h"

namespace velarin {

class TZebReportExportPDF : public TZebReportExport {
 public:
  TZebReportExportPDF() : TZebReportExport("TZebReportExportPDF", "PDF", "") {}
  ~TZebReportExportPDF() override { Destroy(); }

 protected:
  bool Begin(const std::string& FileName) override;
  bool Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
             int32_t StreamID) override;
  bool End() override;

 private:
  std::string FMediaFileName;
  std::string FCreated;  // hh:nn:ss dd.mm.yyyy
  std::vector<std::array<std::string, 5>> FRows;
};

}  // namespace velarin

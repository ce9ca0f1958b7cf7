// The XML report file.
#pragma once

#include "validation/report_export.h"

namespace velarin {

class TZebReportExportXML : public TTextReportExport {
 public:
  TZebReportExportXML() : TTextReportExport("TZebReportExportXML", "XML") {}
  ~TZebReportExportXML() override { Destroy(); }

 protected:
  bool Begin(const std::string& FileName, const std::string& ReportFileName) override;
  bool Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
             int32_t StreamID) override;
  bool End() override;
};

}  // namespace velarin

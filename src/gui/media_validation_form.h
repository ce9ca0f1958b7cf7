// TMediaValidationForm, the "Media Validation" window: the validation modules
// loaded for the open file, checked as they were the last time; a run of the
// checked modules one after the other with its progress; every report they
// send in a coloured list with running counts; and the list saved as an XML,
// CSV, text, HTML or PDF report. The window drives the same validation
// session as the command line. The main window docks it beside the list; a
// double-click on a finding asks the list to show its unit.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "document/prompt.h"
#include "validation/validation_session.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTableView;

namespace velarin::gui {

class TReportListModel;

class TMediaValidationForm : public QDialog {
  Q_OBJECT
 public:
  // ValidationModulesFolder ends in the separator; LastUsedModulesMask names
  // the kinds checked at first (-1: all).
  TMediaValidationForm(QWidget* Owner, TPrompt& Prompt, const std::string& ValidationModulesFolder,
                       uint32_t ModulesFlags, const std::string& FileName, int32_t LastUsedModulesMask);
  ~TMediaValidationForm() override;

  // Loads the modules, lists them and sets the caption.
  void LoadValidationModules();
  // The kinds of the checked modules, kept for the next time.
  int32_t LastUsedModulesMask() const { return FSession.UsedModulesMask(); }
  bool Running() const { return FRunning; }
  // Where a saved report goes: the desktop's application for its type unless a test says otherwise.
  void SetOpenReport(std::function<void(const QString&)> OpenReport) { FOpenReport = std::move(OpenReport); }

  TValidationSession& Session() { return FSession; }
  QListWidget* ModulesList() const { return FModules; }
  QTableView* ReportView() const { return FReportView; }
  TReportListModel* ReportModel() const { return FReportModel; }

  void StartValidation();
  void StopValidation();
  void SaveReport();
  void ShowModuleSettings();

 signals:
  // A finding that names its unit was double-clicked: Offset is the unit's.
  void FindingActivated(int64_t Offset);

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void reject() override;

 private:
  void BuildControls();
  void ModuleCheckClicked(QListWidgetItem* Item);
  void SetRunning(bool Running);
  void VisualizeReports();
  void ShowProgress(const std::string& Text, int Percent);
  void ReportDoubleClicked(const QModelIndex& Index);

  TPrompt& FPrompt;
  std::string FFileName;
  TValidationSession FSession;
  bool FRunning = false;
  std::function<void(const QString&)> FOpenReport;

  QListWidget* FModules = nullptr;
  QPushButton* FSettings = nullptr;
  QLineEdit* FInfos = nullptr;
  QLineEdit* FWarnings = nullptr;
  QLineEdit* FErrors = nullptr;
  QTableView* FReportView = nullptr;
  TReportListModel* FReportModel = nullptr;
  QPushButton* FStart = nullptr;
  QPushButton* FStop = nullptr;
  QPushButton* FSave = nullptr;
  QLabel* FProgressText = nullptr;
  QProgressBar* FProgressBar = nullptr;
  QPushButton* FClose = nullptr;
};

}  // namespace velarin::gui

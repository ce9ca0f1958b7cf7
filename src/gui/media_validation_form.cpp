#include "media_validation_form.h"

#include <sys/stat.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "checker/check_message.h"
#include "io/dynamic_library.h"
#include "log.h"
#include "qt_settings_store.h"
#include "report_list_model.h"
#include "io/output_file.h"
#include "validation/check_groups.h"
#include "validation/report_replace.h"

namespace velarin::gui {
namespace {

// The filters of the save dialog, the first one matching the proposed name.
const char* const kSaveFilters[] = {"HTML File (*.html)", "PDF File (*.pdf)",  "XML File (*.xml)",
                                    "CSV File (*.csv)",   "Text File (*.txt)", "All Files (*)"};
// The window's first client size, for the list's columns as they start.
constexpr QSize kFirstSize(1004, 352);
// Room around a cell's text (margins and the grid line).
constexpr int kCellPadding = 12;

QLineEdit* MakeCounter(const char* Name) {
  auto* counter = new QLineEdit(QStringLiteral("0"));
  counter->setObjectName(QString::fromLatin1(Name));
  counter->setReadOnly(true);
  counter->setAlignment(Qt::AlignRight);
  return counter;
}

QPushButton* MakeButton(const QString& Text, const char* Name) {
  auto* button = new QPushButton(Text);
  button->setObjectName(QString::fromLatin1(Name));
  button->setAutoDefault(false);
  return button;
}

bool FileExists(const std::string& FileName) {
  struct stat info {};
  return ::stat(FileName.c_str(), &info) == 0;
}

}  // namespace

TMediaValidationForm::TMediaValidationForm(QWidget* Owner, TPrompt& Prompt, const std::string& ValidationModulesFolder,
                                           uint32_t ModulesFlags, const std::string& FileName,
                                           int32_t LastUsedModulesMask)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowMaximizeButtonHint),
      FPrompt(Prompt),
      FFileName(FileName),
      FSession(ValidationModulesFolder, ModulesFlags, FileName, LastUsedModulesMask),
      FOpenReport([](const QString& Path) { QDesktopServices::openUrl(QUrl::fromLocalFile(Path)); }) {
  try {
    setObjectName(QStringLiteral("MediaValidationForm"));
    setWindowTitle(QStringLiteral("Media Validation"));
    BuildControls();
    resize(kFirstSize.expandedTo(minimumSizeHint()));
    QScreen* screen = Owner != nullptr ? Owner->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) move(screen->availableGeometry().center() - rect().center());
  } catch (...) {
    Log("Error in TMediaValidationForm.FormCreate call...");
  }
}

TMediaValidationForm::~TMediaValidationForm() {
  // The list goes before the modules: it holds copies only, but nothing may
  // paint it while they unload.
  FReportView->setModel(nullptr);
}

void TMediaValidationForm::BuildControls() {
  auto* reportGroup = new QGroupBox(QStringLiteral("Media Validation Report"));
  auto* reportColumn = new QVBoxLayout(reportGroup);
  FReportView = new QTableView;
  FReportView->setObjectName(QStringLiteral("lvReport"));
  FReportModel = new TReportListModel(this);
  FReportView->setModel(FReportModel);
  FReportView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FReportView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FReportView->setShowGrid(true);
  FReportView->setWordWrap(false);
  FReportView->setTextElideMode(Qt::ElideNone);
  FReportView->verticalHeader()->hide();
  // Rows as high as a line of text and a small icon, as a report list is.
  const int icon = FReportView->style()->pixelMetric(QStyle::PM_SmallIconSize);
  FReportView->setIconSize(QSize(icon, icon));
  FReportView->verticalHeader()->setDefaultSectionSize(std::max(QFontMetrics(FReportView->font()).height(), icon) + 6);
  FReportView->horizontalHeader()->setStretchLastSection(false);
  FReportView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const QFontMetrics metrics(FReportView->font());
  // Each column at least as wide as its caption and its widest fixed text.
  const char* const widest[] = {"999", "Unknown", "Stream", "Warning", "Message"};
  for (int column = 0; column < kReportColumnCount; ++column) {
    const int caption = metrics.horizontalAdvance(QString::fromLatin1(ReportColumnCaption(column))) + kCellPadding;
    const int text = metrics.horizontalAdvance(QString::fromLatin1(widest[column])) + kCellPadding;
    FReportView->setColumnWidth(column, std::max({ReportColumnWidth(column), caption, text}));
  }
  reportColumn->addWidget(FReportView);
  connect(FReportView, &QAbstractItemView::doubleClicked, this, &TMediaValidationForm::ReportDoubleClicked);

  auto* modulesGroup = new QGroupBox(QStringLiteral("Validation Modules"));
  auto* modulesColumn = new QVBoxLayout(modulesGroup);
  FModules = new QListWidget;
  FModules->setObjectName(QStringLiteral("clbValidationModules"));
  connect(FModules, &QListWidget::itemChanged, this, &TMediaValidationForm::ModuleCheckClicked);
  FSettings = MakeButton(QStringLiteral("Validation Module &Settings"), "btnSettings");
  connect(FSettings, &QPushButton::clicked, this, &TMediaValidationForm::ShowModuleSettings);
  modulesColumn->addWidget(FModules);
  modulesColumn->addWidget(FSettings);

  auto* countsGroup = new QGroupBox(QStringLiteral("Validation Reports"));
  auto* counts = new QFormLayout(countsGroup);
  FInfos = MakeCounter("edInfos");
  FWarnings = MakeCounter("edWarnings");
  FErrors = MakeCounter("edErrors");
  counts->addRow(QStringLiteral("Infos"), FInfos);
  counts->addRow(QStringLiteral("Warnings"), FWarnings);
  counts->addRow(QStringLiteral("Errors"), FErrors);

  auto* side = new QVBoxLayout;
  side->addWidget(modulesGroup, 1);
  side->addWidget(countsGroup);
  auto* top = new QHBoxLayout;
  top->addWidget(reportGroup, 1);
  top->addLayout(side);

  FStart = MakeButton(QStringLiteral("S&tart Validation"), "btnStartValidation");
  FStop = MakeButton(QStringLiteral("St&op Validation"), "btnStoptValidation");
  FSave = MakeButton(QStringLiteral("Save &Report"), "btnSaveReport");
  FClose = MakeButton(QStringLiteral("&Close"), "btnClose");
  FStop->setEnabled(false);
  FSave->setEnabled(false);
  FProgressText = new QLabel(QStringLiteral("Progress:"));
  FProgressText->setObjectName(QStringLiteral("lbPorgress"));
  FProgressBar = new QProgressBar;
  FProgressBar->setObjectName(QStringLiteral("prbProgress"));
  FProgressBar->setRange(0, 100);
  FProgressBar->setValue(0);
  connect(FStart, &QPushButton::clicked, this, &TMediaValidationForm::StartValidation);
  connect(FStop, &QPushButton::clicked, this, &TMediaValidationForm::StopValidation);
  connect(FSave, &QPushButton::clicked, this, &TMediaValidationForm::SaveReport);
  connect(FClose, &QPushButton::clicked, this, &QDialog::accept);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(FStart);
  bottom->addWidget(FStop);
  bottom->addWidget(FSave);
  bottom->addWidget(FProgressText);
  bottom->addWidget(FProgressBar, 1);
  bottom->addWidget(FClose);

  auto* column = new QVBoxLayout(this);
  column->addLayout(top, 1);
  column->addLayout(bottom);
}

void TMediaValidationForm::LoadValidationModules() {
  try {
    FSession.LoadValidationModules();
    TQtSettingsStore store;
    LoadCheckGroupsSettings(store, FSession);
    const QSignalBlocker quiet(FModules);
    FModules->clear();
    for (const TValidationSession::TModuleEntry& entry : FSession.Modules()) {
      auto* item = new QListWidgetItem(QString::fromStdString(entry.Module->Name()), FModules);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
    }
    if (FModules->count() > 0) FModules->setCurrentRow(0);
    setWindowTitle(QString::fromStdString(FSession.Caption("Media Validation")));
  } catch (...) {
    Log("Error in TMediaValidationForm.FormShow call...");
  }
}

void TMediaValidationForm::ModuleCheckClicked(QListWidgetItem* Item) {
  try {
    const int row = FModules->row(Item);
    if (row < 0) return;
    FSession.SetChecked(static_cast<size_t>(row), Item->checkState() == Qt::Checked);
    // A module of a kind this window does not run is unchecked again at once.
    const Qt::CheckState state = FSession.Modules()[row].Checked ? Qt::Checked : Qt::Unchecked;
    if (Item->checkState() != state) Item->setCheckState(state);
  } catch (...) {
    Log("vld: Error in TMediaValidationForm.clbValidationModulesClickCheck call...");
  }
}

void TMediaValidationForm::SetRunning(bool Running) {
  FRunning = Running;
  FSettings->setEnabled(!Running);
  FClose->setEnabled(!Running);
  FStart->setEnabled(!Running);
  FSave->setEnabled(!Running);
  FStop->setEnabled(Running);
  (Running ? FStop : FStart)->setFocus();
}

void TMediaValidationForm::StartValidation() {
  if (FRunning) return;
  bool started = false;
  try {
    TValidationHooks hooks;
    hooks.Started = [this, &started] {
      started = true;
      SetRunning(true);
      FReportModel->Clear();
      for (QLineEdit* counter : {FInfos, FWarnings, FErrors}) counter->setText(QStringLiteral("0"));
    };
    hooks.Progress = [this](const std::string& Text, int Percent) { ShowProgress(Text, Percent); };
    hooks.ProcessMessages = [] { QCoreApplication::processEvents(); };
    hooks.ReportsArrived = [this] { VisualizeReports(); };
    switch (FSession.StartValidation(hooks)) {
      case TValidationSession::TStartResult::NoFile:
        FPrompt.Show(TPromptKind::Information, "No file loaded.");
        return;
      case TValidationSession::TStartResult::NoModulesSelected:
        FPrompt.Show(TPromptKind::Information, "No validation modules selected.");
        return;
      case TValidationSession::TStartResult::Done:
        break;
      case TValidationSession::TStartResult::Stopped:
        // The bar keeps where the run stopped; the text says what that means.
        FProgressText->setText(FProgressText->text() + QStringLiteral(" ...Stopped: the run is incomplete."));
        break;
    }
    VisualizeReports();
  } catch (...) {
    Log("Error in TMediaValidationForm.btnValidationClick call...");
  }
  if (started) SetRunning(false);
}

void TMediaValidationForm::StopValidation() {
  if (FRunning) FSession.StopValidation();
}

void TMediaValidationForm::ShowProgress(const std::string& Text, int Percent) {
  FProgressText->setText(QString::fromStdString(Text));
  FProgressBar->setValue(std::clamp(Percent, 0, 100));
}

void TMediaValidationForm::ReportDoubleClicked(const QModelIndex& Index) {
  if (!Index.isValid()) return;
  const QString message = FReportModel->Text(Index.row(), kReportColumnMessage);
  if (const std::optional<int64_t> offset = CheckMessageOffset(message.toStdString())) emit FindingActivated(*offset);
}

void TMediaValidationForm::VisualizeReports() {
  try {
    if (!FReportModel->AppendNew(FSession)) return;
    const TReportCounts& counts = FReportModel->Counts();
    FInfos->setText(QString::number(counts.Infos));
    FWarnings->setText(QString::number(counts.Warnings));
    FErrors->setText(QString::number(counts.Errors));
    // The number and message columns grow with what they must show whole.
    const QFontMetrics metrics(FReportView->font());
    const int number = metrics.horizontalAdvance(QString::number(FReportModel->rowCount())) +
                       FReportView->iconSize().width() + 2 * kCellPadding;
    if (number > FReportView->columnWidth(kReportColumnNumber))
      FReportView->setColumnWidth(kReportColumnNumber, number);
    const int message = metrics.horizontalAdvance(FReportModel->LongestMessage()) + kCellPadding;
    if (message > FReportView->columnWidth(kReportColumnMessage))
      FReportView->setColumnWidth(kReportColumnMessage, message);
  } catch (...) {
    Log("Error in TMediaValidationForm.VisualizeReports call...");
  }
}

void TMediaValidationForm::ShowModuleSettings() {
  try {
    const int row = FModules->currentRow();
    if (row < 0 || row >= static_cast<int>(FSession.Modules().size())) return;
    const TValidationSession::TModuleEntry& entry = FSession.Modules()[row];
    ICalvexControl* control = entry.Module->Control();
    if (control == nullptr) return;
    control->ShowSettings(0);
    // The module's check groups as its dialog left them, for the next time.
    TQtSettingsStore store;
    SaveCheckGroupsSetting(store, entry.Module->Name(), control);
  } catch (...) {
    Log("Error in TMediaValidationForm.btnSettingsClick call...");
  }
}

void TMediaValidationForm::SaveReport() {
  try {
    if (FReportModel->rowCount() == 0) {
      FPrompt.Show(TPromptKind::Information, "Report list is empty.");
      return;
    }
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the question below is the one asked
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    QStringList filters;
    for (const char* filter : kSaveFilters) filters << QString::fromLatin1(filter);
    dialog.setNameFilters(filters);
    dialog.selectFile(QString::fromStdString(ProposedReportFileName(FFileName)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string target = dialog.selectedFiles().first().toStdString();
    if (CheckOutputTarget(FFileName, target) == TOutputTarget::IsInput) {
      FPrompt.Show(TPromptKind::Error, "The report cannot be written over the validated file.");
      return;
    }
    if (FileExists(target) && !FPrompt.AskYesNo(TPromptKind::Confirmation, "Report not saved. Do you want to save it?"))
      return;
    switch (SaveReportReplacing(ReportFormatFromFileName(target), FFileName, target, FSession.Reports())) {
      case TReportSaveResult::Saved:
        // A report sent into a FIFO or a device is no file to show.
        if (RegularFileExists(target)) FOpenReport(QString::fromStdString(target));
        break;
      case TReportSaveResult::CannotReplace:
        FPrompt.Show(TPromptKind::Error, "Cannot delete destination file.");
        break;
      case TReportSaveResult::Failed:
        FPrompt.Show(TPromptKind::Error, "Error saving report.");
        break;
    }
  } catch (...) {
    Log("Error in TMediaValidationForm.btnSaveReportClick call...");
  }
}

void TMediaValidationForm::closeEvent(QCloseEvent* Event) {
  // A running validation is stopped with its own button, never by closing.
  if (FRunning) {
    Event->ignore();
    return;
  }
  QDialog::closeEvent(Event);
}

void TMediaValidationForm::reject() {
  if (!FRunning) QDialog::reject();
}

}  // namespace velarin::gui

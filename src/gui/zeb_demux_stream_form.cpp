#include "zeb_demux_stream_form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "demux/demux_media_types.h"
#include "log.h"
#include "processing_form.h"
#include "wait_cursor.h"

namespace velarin::gui {
namespace {

constexpr const char* kUndescribedStream = "(not described by the library)";

// The dialog's log lines end in CR LF.
void LogLine(const std::string& Text) { Log(Text + "\r\n"); }

QTableWidgetItem* Cell(const std::string& Text) {
  auto* item = new QTableWidgetItem(QString::fromStdString(Text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

TZebDemuxStreamForm::TZebDemuxStreamForm(QWidget* Parent, TPrompt& Prompt)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FPrompt(Prompt) {
  setWindowTitle(QStringLiteral("Extract Elementary Stream"));
  setObjectName(QStringLiteral("ZebDemuxStreamForm"));
  ListViewStreamInfo = new QTableWidget(0, 3, this);
  ListViewStreamInfo->setObjectName(QStringLiteral("ListViewStreamInfo"));
  ListViewStreamInfo->setHorizontalHeaderLabels(
      {QStringLiteral("Prog ID"), QStringLiteral("Stream ID"), QStringLiteral("Stream Type")});
  // The ids take the width of their header or their widest number, whatever the font and scale.
  for (int column : {0, 1})
    ListViewStreamInfo->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  ListViewStreamInfo->horizontalHeader()->setStretchLastSection(true);
  ListViewStreamInfo->verticalHeader()->hide();
  ListViewStreamInfo->setShowGrid(true);
  ListViewStreamInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListViewStreamInfo->setSelectionMode(QAbstractItemView::SingleSelection);
  ListViewStreamInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListViewStreamInfo->setMinimumWidth(60 + 60 + 185 + 4);

  leOutputFileName = new QLineEdit(this);
  leOutputFileName->setObjectName(QStringLiteral("leOutputFileName"));
  leOutputFileName->setReadOnly(true);
  btnSaveFile = new QPushButton(QStringLiteral("..."), this);
  btnSaveFile->setObjectName(QStringLiteral("btnSaveFile"));
  btnDemuxAndLoad = new QPushButton(QStringLiteral("Demultiplex and Load"), this);
  btnDemuxAndLoad->setObjectName(QStringLiteral("btnDemuxAndLoad"));
  btnDemuxAndLoad->setEnabled(false);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  auto* output = new QHBoxLayout;
  output->addWidget(leOutputFileName, 1);
  output->addWidget(btnSaveFile);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnDemuxAndLoad);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListViewStreamInfo, 1);
  layout->addWidget(new QLabel(QStringLiteral("Output Filename"), this));
  layout->addLayout(output);
  layout->addLayout(buttons);

  connect(ListViewStreamInfo, &QTableWidget::itemSelectionChanged, this,
          &TZebDemuxStreamForm::ListViewStreamInfoSelectItem);
  connect(ListViewStreamInfo, &QTableWidget::cellDoubleClicked, this, &TZebDemuxStreamForm::ListViewStreamInfoDblClick);
  connect(btnSaveFile, &QPushButton::clicked, this, &TZebDemuxStreamForm::btnSaveFileClick);
  connect(btnDemuxAndLoad, &QPushButton::clicked, this, &TZebDemuxStreamForm::btnDemuxAndLoadClick);
  connect(btnCancel, &QPushButton::clicked, this, &TZebDemuxStreamForm::reject);
  // The size line follows the extraction a few times a second.
  FProgressTimer = new QTimer(this);
  FProgressTimer->setInterval(100);
  connect(FProgressTimer, &QTimer::timeout, this,
          [this] { UpdateLastMessageToProcessingForm(QString::fromStdString(ExtractedSizeLine(FBytes.load()))); });
}

TZebDemuxStreamForm::~TZebDemuxStreamForm() {
  // Only reached with an extraction running when the application goes down under the dialog.
  if (FExtraction == nullptr) return;
  FCancel = true;
  FExtraction->wait();
  delete FExtraction;
  CloseProcessingForm();
  QApplication::restoreOverrideCursor();
}

void TZebDemuxStreamForm::reject() {
  if (FExtraction != nullptr) {
    FCancel = true;
    return;
  }
  QDialog::reject();
}

void TZebDemuxStreamForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (FShown) return;
  FShown = true;
  FormShow();
}

void TZebDemuxStreamForm::FormShow() {
  leOutputFileName->setText(QString::fromStdString(FSaveFolder));
  RefreshStreamList();
  if (ListViewStreamInfo->rowCount() > 0) ListViewStreamInfo->selectRow(0);
}

void TZebDemuxStreamForm::RefreshStreamList() {
  if (FDemux == nullptr) {
    LogLine("vld: Error in TZebDemuxStreamForm.RefreshStreamList - demultiplexer not set.");
    return;
  }
  int32_t count = 0;
  if (!FDemux->GetStreamsCount(&count)) {
    LogLine("vld: Error in TZebDemuxStreamForm.RefreshStreamList - could not get the stream count.");
    return;
  }
  ListViewStreamInfo->setRowCount(0);
  FStreamInfo.clear();
  TWaitCursor hourglass;
  try {
    for (int32_t i = 0; i < count && i < kMaxListedStreams; ++i) {
      TDemuxStreamInfo info;
      // A stream the library cannot describe is listed as such; its media
      // type (0) never matches, so it cannot be extracted.
      const bool described = FDemux->GetStreamMediaType(i, &info.ProgramID, &info.StreamID, &info.MediaType);
      if (!described) {
        LogLine("vld: Error in TZebDemuxStreamForm.RefreshStreamList - could not get the description of stream " +
                std::to_string(i) + ".");
        info = TDemuxStreamInfo();
      }
      FStreamInfo.push_back(info);
      ListViewStreamInfo->insertRow(i);
      ListViewStreamInfo->setItem(i, 0, Cell(described ? std::to_string(info.ProgramID) : "?"));
      ListViewStreamInfo->setItem(i, 1, Cell(described ? std::to_string(info.StreamID) : "?"));
      ListViewStreamInfo->setItem(i, 2, Cell(described ? MediaTypeName(info.MediaType) : kUndescribedStream));
    }
  } catch (...) {
    LogLine("vld: Error in RefreshStreamList call...");
  }
}

int TZebDemuxStreamForm::SelectedStream() const {
  const QList<QTableWidgetSelectionRange> ranges = ListViewStreamInfo->selectedRanges();
  if (ranges.isEmpty()) return -1;
  const int row = ranges.first().topRow();
  return row >= 0 && row < static_cast<int>(FStreamInfo.size()) ? row : -1;
}

void TZebDemuxStreamForm::ListViewStreamInfoSelectItem() {
  try {
    const int row = SelectedStream();
    if (row < 0) {
      btnDemuxAndLoad->setEnabled(false);
      return;
    }
    const TDemuxStreamInfo& info = FStreamInfo[static_cast<size_t>(row)];
    FFileNameOut = ProposeOutputName(FFileNameIn, FSaveFolder, info.MediaType);
    leOutputFileName->setText(QString::fromStdString(FFileNameOut));
    btnDemuxAndLoad->setEnabled(MediaTypeMatches(FMediaType, info.MediaType));
  } catch (...) {
    LogLine("vld: Error in TZebDemuxStreamForm.ListViewStreamInfoSelectItem call...");
  }
}

void TZebDemuxStreamForm::ListViewStreamInfoDblClick() {
  try {
    const int row = SelectedStream();
    if (row < 0 || !MediaTypeMatches(FMediaType, FStreamInfo[static_cast<size_t>(row)].MediaType)) return;
    btnDemuxAndLoad->click();
  } catch (...) {
    LogLine("vld: Error in TZebDemuxStreamForm.ListViewStreamInfoDblClick call...");
  }
}

void TZebDemuxStreamForm::btnSaveFileClick() {
  try {
    const QString chosen =
        QFileDialog::getSaveFileName(this, QString(), QString::fromStdString(FFileNameOut),
                                     QStringLiteral("All Files (*)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return;
    const auto askOkCancel = [this](const std::string& Text) {
      QMessageBox box(QMessageBox::Question, QStringLiteral("Velarin"), QString::fromStdString(Text),
                      QMessageBox::Ok | QMessageBox::Cancel, this);
      return box.exec() == QMessageBox::Ok;
    };
    if (!AcceptChosenOutput(chosen.toStdString(), FFileNameIn, askOkCancel, FPrompt)) return;
    FFileNameOut = chosen.toStdString();
    const QFileInfo file(chosen);
    if (file.dir().exists() && !file.fileName().isEmpty()) leOutputFileName->setText(chosen);
  } catch (...) {
    LogLine("vld: Error in TZebDemuxStreamForm.btnSaveFileClick call...");
  }
}

void TZebDemuxStreamForm::SetChoiceEnabled(bool Enabled) {
  ListViewStreamInfo->setEnabled(Enabled);
  btnSaveFile->setEnabled(Enabled);
  const int row = SelectedStream();
  btnDemuxAndLoad->setEnabled(Enabled && row >= 0 &&
                              MediaTypeMatches(FMediaType, FStreamInfo[static_cast<size_t>(row)].MediaType));
}

void TZebDemuxStreamForm::btnDemuxAndLoadClick() {
  const int row = SelectedStream();
  if (FExtraction != nullptr || FDemux == nullptr || row < 0) return;
  // The container is never written over, whatever name was chosen; the
  // dialog stays up for another choice.
  const std::string refusal = OutputRefusal(FFileNameIn, FFileNameOut);
  if (!refusal.empty()) {
    FPrompt.Show(TPromptKind::Error, refusal);
    return;
  }
  // An existing file of that name is replaced only once the extraction is over.
  FOut = std::make_unique<TOutputFile>();
  if (!FOut->Create(FFileNameOut)) {
    FOut.reset();
    FPrompt.Show(TPromptKind::Error, WithFileName(kCannotCreateOutput, FFileNameOut));
    return;
  }
  SetChoiceEnabled(false);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  FCancel = false;
  FBytes = 0;
  TZebDemuxEx* demux = FDemux;
  TOutputFile* out = FOut.get();
  // Made before the processing window lets events through, so that a stop
  // asked for from then on finds the extraction it is meant for.
  FExtraction = QThread::create([this, demux, out, row] {
    FResult = ExtractDemuxStream(*demux, row, *out, [this](int64_t Bytes) {
      FBytes = Bytes;
      return !FCancel.load();
    });
  });
  connect(FExtraction, &QThread::finished, this, &TZebDemuxStreamForm::ExtractionEnded, Qt::QueuedConnection);
  ShowProcessingForm(this);
  if (TProcessingForm* progress = ProcessingForm())
    connect(progress->btnCancel, &QPushButton::clicked, this, [this] { FCancel = true; });
  AddMessageToProcessingForm(QString::fromUtf8(kDemultiplexingLine));
  AddMessageToProcessingForm(QString::fromStdString(ExtractedSizeLine(0)));
  FProgressTimer->start();
  FExtraction->start();
}

void TZebDemuxStreamForm::ExtractionEnded() {
  FProgressTimer->stop();
  // The thread has emitted its last signal: this wait only sees it leave.
  FExtraction->wait();
  delete FExtraction;
  FExtraction = nullptr;
  CloseProcessingForm();
  QApplication::restoreOverrideCursor();
  std::unique_ptr<TOutputFile> out = std::move(FOut);
  const TExtractionResult result = FResult;
  if (result.End == TExtractionEnd::Cancelled && result.Bytes == 0) {
    // Stopped before a byte arrived: as if the dialog had been cancelled.
    out->Discard();
    QDialog::reject();
    return;
  }
  if (result.End == TExtractionEnd::NoData) {
    out->Discard();
    FPrompt.Show(TPromptKind::Error, WithFileName(kNoStreamData, FFileNameOut));
    SetChoiceEnabled(true);
    return;
  }
  // Also a cancelled or broken-off extraction keeps what it wrote: the
  // window opens it and says that it is incomplete.
  if (!out->Commit()) {
    FPrompt.Show(TPromptKind::Error, WithFileName(kCannotCreateOutput, FFileNameOut));
    SetChoiceEnabled(true);
    return;
  }
  FIncomplete = result.End != TExtractionEnd::Complete;
  accept();
}

bool TZebDemuxStreamDialog::Execute(TZebDemuxEx& Demux, const std::string& FileNameIn, int32_t MediaType,
                                    const std::string& SaveFolder, std::string& FileNameOut, bool& Incomplete) {
  TZebDemuxStreamForm form(FParent, FPrompt);
  form.SetDemux(&Demux);
  form.SetFileNameIn(FileNameIn);
  form.SetMediaType(MediaType);
  form.SetSaveFolder(SaveFolder);
  if (form.exec() != QDialog::Accepted) return false;
  FileNameOut = form.FileNameOut();
  Incomplete = form.Incomplete();
  return true;
}

namespace {
std::string& LibraryFolder() {
  static std::string folder;
  return folder;
}
}  // namespace

void SetDemuxLibraryFolder(const std::string& Folder) { LibraryFolder() = Folder; }

bool TryDemuxContainer(QWidget* Window, TDocumentHost& Host, const std::string& FileName, bool& Cancelled,
                       std::string& SaveFolder, TPrompt& Prompt) {
  TZebDemuxStreamDialog dialog(Window, Prompt);
  const std::string folder =
      LibraryFolder().empty() ? QCoreApplication::applicationDirPath().toStdString() + "/" : LibraryFolder();
  return TryDemuxFile(Host, FileName, Cancelled, SaveFolder, dialog, Prompt, folder);
}

}  // namespace velarin::gui

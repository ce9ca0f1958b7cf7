#include "velarin_form.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include "document/clipboard_text.h"
#include "document/search_menu.h"
#include "frame_diagram_form.h"
#include "graphs/graph_settings.h"
#include "hex_view.h"
#include "log.h"
#include "nal_list_view.h"
#include "nal_page_model.h"
#include "picture_timeline_form.h"
#include "qt_settings_store.h"
#include "stream_graph_commands.h"
#include "stream_tools.h"
#include "syntax_tree_model.h"
#include "wait_cursor.h"
#include "wheel_key_filter.h"

namespace velarin::gui {
namespace {

constexpr const char* kOpenFilter =
    "All Media Files  (*.264; *.h264; *.avc; *.mpeg; *.mpg; *.ts; *.m2ts; *.mp4; *.mxf)"
    ";;H264 ES Files (*.264; *.h264; *.avc)"
    ";;Media Containers (*.mpeg; *.mpg; *.ts; *.m2ts; *.mp4; *.mxf)"
    ";;All Files (*.*)";
constexpr int kDesignInfoColWidth = 60;

// The Remove items of the Tools menu; captions and the rest of each command come from the core's table.
struct TRemoveMenuItem {
  const char* Name;
  int NALUnitType;
};
constexpr TRemoveMenuItem kRemoveMenuItems[] = {
    {"RemoveSEI1", 6}, {"RemoveAUD1", 9}, {"RemovenonIDRSlices1", 1}, {"RemoveSPS1", 7}, {"RemovePPS1", 8},
};

QFont FixedPitchFont(int PointSize) {
  QFont font(QStringLiteral("Courier New"), PointSize);
  if (!QFontDatabase::families().contains(font.family())) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(PointSize);
  }
  return font;
}

bool ListKeyOf(int QtKey, TListKey& Key) {
  switch (QtKey) {
    case Qt::Key_Up:
      Key = TListKey::Up;
      return true;
    case Qt::Key_Down:
      Key = TListKey::Down;
      return true;
    case Qt::Key_PageUp:
      Key = TListKey::PageUp;
      return true;
    case Qt::Key_PageDown:
      Key = TListKey::PageDown;
      return true;
    case Qt::Key_Home:
      Key = TListKey::Home;
      return true;
    case Qt::Key_End:
      Key = TListKey::End;
      return true;
    default:
      return false;
  }
}

// Draws every node the tree marks expanded.
void ExpandMarked(QTreeView* View, const TSyntaxTreeModel& Model, const TSyntaxTree& Tree) {
  for (TNodeId node = 0; node < Tree.Count(); ++node)
    if (Tree.Expanded(node)) View->expand(Model.IndexOf(node));
}

}  // namespace

TVelarinForm::TVelarinForm(TPrompt& Prompt, QWidget* Parent)
    : QMainWindow(Parent), FPrompt(Prompt), FDecoder(FDocument), FNavigator(FDocument) {
  BuildControls();
  BuildMenus();
  FFrameDiagramForm = std::make_unique<TFrameDiagramFrm>(this);
  FPictureTimelineForm = std::make_unique<TPictureTimelineFrm>(this);
  qApp->installEventFilter(new TWheelKeyFilter(this));
  RefreshCaption();
}

TVelarinForm::~TVelarinForm() {
  FFrameDiagramForm.reset();  // before the document and its indexer, which its list refers to
  FPictureTimelineForm.reset();
  // The views still hold the models over the page and the tree: detach them first.
  FListView->setModel(nullptr);
  FTreeView->setModel(nullptr);
}

void TVelarinForm::BuildControls() {
  // The design's small dialog font, so that the default column widths fit their texts.
  QFont small = QApplication::font();
  small.setPointSize(8);
  setFont(small);
  resize(FSettings.FormWidth, FSettings.FormHeight);
  move(FSettings.FormLeft, FSettings.FormTop);

  auto* panel2 = new QWidget;
  auto* listRow = new QHBoxLayout(panel2);
  listRow->setContentsMargins(0, 0, 0, 0);
  listRow->setSpacing(0);
  FListView = new TNALListView;
  FListView->setObjectName(QStringLiteral("ListView1"));
  FPageModel = new TNALPageModel(FDocument.Page(), this);
  FListView->setModel(FPageModel);
  const int widths[] = {FSettings.OffsetColWidth, FSettings.LenColWidth, FSettings.StartCodeColWidth,
                        FSettings.NALColWidth, kDesignInfoColWidth};
  for (int column = 0; column < kNALColumnCount; ++column) FListView->setColumnWidth(column, widths[column]);
  FListScrollBar = new QScrollBar(Qt::Vertical);
  FListScrollBar->setObjectName(QStringLiteral("ScrollBar1"));
  FListScrollBar->setRange(0, 0);
  FListScrollBar->setPageStep(10);
  FListScrollBar->setFocusPolicy(Qt::NoFocus);
  FListScrollBar->installEventFilter(this);
  listRow->addWidget(FListView);
  listRow->addWidget(FListScrollBar);

  FTreeView = new QTreeView;
  FTreeView->setObjectName(QStringLiteral("TreeView1"));
  FTreeView->setHeaderHidden(true);
  FTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTreeView->setIndentation(19);
  FTreeView->setFont(FixedPitchFont(9));
  FTreeModel = new TSyntaxTreeModel(FTree, this);
  FTreeModel->SetFont(FTreeView->font());
  FTreeView->setModel(FTreeModel);

  FSplitter = new QSplitter(Qt::Horizontal);
  FSplitter->addWidget(panel2);
  FSplitter->addWidget(FTreeView);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setSizes({FSettings.Panel2Width, std::max(FSettings.FormWidth - FSettings.Panel2Width, 1)});

  auto* panel1 = new QWidget;
  panel1->setFixedHeight(210);
  auto* bottom = new QHBoxLayout(panel1);
  bottom->setContentsMargins(0, 0, 0, 0);
  auto* hexColumn = new QVBoxLayout;
  auto* caption = new QLabel(QStringLiteral("Hex View"));
  caption->setObjectName(QStringLiteral("lbPacket"));
  hexColumn->addWidget(caption);
  auto* hexRow = new QHBoxLayout;
  hexRow->setSpacing(0);
  FHexEdit = new QPlainTextEdit;
  FHexEdit->setObjectName(QStringLiteral("Memo1"));
  FHexScrollBar = new QScrollBar(Qt::Vertical);
  FHexScrollBar->setObjectName(QStringLiteral("ScrollBar2"));
  hexRow->addWidget(FHexEdit);
  hexRow->addWidget(FHexScrollBar);
  hexColumn->addLayout(hexRow);
  bottom->addLayout(hexColumn, 1);
  FPreview = new QLabel;
  FPreview->setObjectName(QStringLiteral("imgPreview"));
  FPreview->setFixedSize(256, 192);
  FPreview->setAlignment(Qt::AlignCenter);
  FPreview->setFrameShape(QFrame::StyledPanel);
  bottom->addWidget(FPreview);
  FHexView = new THexView(FHexEdit, FHexScrollBar, this);

  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(2, 2, 2, 2);
  column->addWidget(FSplitter, 1);
  column->addWidget(panel1);
  setCentralWidget(central);

  FListView->OnKeyDown = [this](QKeyEvent* Event) { return ListKeyDown(Event); };
  FListView->OnKeyUp = [this] { ListKeyUp(); };
  FListView->OnMouseDown = [this] { UpdateSelectedPack(); };
  FListView->OnResized = [this] { RowsCountChanged(); };
  FListView->OnFileDropped = [this](const QString& FileName) { OpenFile(FileName, TOpenSource::Drop); };
}

QAction* TVelarinForm::AddAction(QMenu* Menu, const QString& Text, const QString& Name, bool Enabled) {
  QAction* action = Menu->addAction(Text);
  action->setObjectName(Name);
  action->setEnabled(Enabled);
  return action;
}

void TVelarinForm::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QAction* open = AddAction(file, QStringLiteral("&Open"), QStringLiteral("Open1"));
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(open, &QAction::triggered, this, &TVelarinForm::Open1Click);
  connect(AddAction(file, QStringLiteral("&Close"), QStringLiteral("Close1")), &QAction::triggered, this,
          [this] { UnloadFile(); });
  QAction* exit = AddAction(file, QStringLiteral("E&xit"), QStringLiteral("Exit1"));
  exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(exit, &QAction::triggered, this, &QWidget::close);

  QMenu* search = menuBar()->addMenu(QStringLiteral("Search"));
  for (const TSearchMenuItem& item : kSearchMenuItems) {
    const int32_t type = item.NALUnitType;
    connect(AddAction(search, QString::fromLatin1(item.Caption), QString::fromLatin1(item.Name)), &QAction::triggered,
            this, [this, type] { FindNextNAL(type); });
  }

  // Preview, export, decoding and validation come with their own features; until then they stay disabled.
  QMenu* tools = menuBar()->addMenu(QStringLiteral("Tools"));
  QAction* preview = AddAction(tools, QStringLiteral("Video Preview"), QStringLiteral("VideoPreview1"), false);
  preview->setCheckable(true);
  tools->addSeparator();
  QAction* hexEdit = AddAction(tools, QStringLiteral("Hex Edit Selected AU"), QStringLiteral("HexEditSelectedAU1"));
  connect(hexEdit, &QAction::triggered, this, [this] {
    const std::optional<TNALPack> selected = SelectedPack();
    RunHexEditSelectedAUCommand(this, FDocument, selected ? &*selected : nullptr, FPrompt, DocumentSwitch());
  });
  tools->addSeparator();
  QAction* extract = AddAction(tools, QStringLiteral("Extract Selected AU"), QStringLiteral("ExtractSelectedAU1"));
  connect(extract, &QAction::triggered, this, [this] {
    const std::optional<TNALPack> selected = SelectedPack();
    RunExtractSelectedAUCommand(this, FDocument, selected ? &*selected : nullptr, FPrompt, DocumentSwitch());
  });
  for (const TRemoveMenuItem& item : kRemoveMenuItems) {
    const int type = item.NALUnitType;
    QAction* remove =
        AddAction(tools, QString::fromLatin1(FindRemoveCommand(type)->Caption), QString::fromLatin1(item.Name));
    connect(remove, &QAction::triggered, this,
            [this, type] { RunRemoveNALTypeCommand(this, FDocument, type, FPrompt, DocumentSwitch()); });
  }
  tools->addSeparator();
  AddAction(tools, QStringLiteral("Export Current Frame"), QStringLiteral("ExportCurrentFrame1"), false);
  QMenu* decode = tools->addMenu(QStringLiteral("Decode Stream To"));
  decode->menuAction()->setObjectName(QStringLiteral("DecodeStreamTo1"));
  AddAction(decode, QStringLiteral("RGB32"), QStringLiteral("RGB321"), false);
  AddAction(decode, QStringLiteral("YUY2"), QStringLiteral("YUY21"), false);
  tools->addSeparator();
  QMenu* graph = tools->addMenu(QStringLiteral("Stream Graph"));
  graph->menuAction()->setObjectName(QStringLiteral("StreamGraph1"));
  connect(AddAction(graph, QStringLiteral("Stream Frame Graph"), QStringLiteral("StreamFrameGraph1")),
          &QAction::triggered, this, [this] { ShowStreamGraph(0); });
  connect(AddAction(graph, QStringLiteral("Stream GOP Graph"), QStringLiteral("StreamGOPGraph1")), &QAction::triggered,
          this, [this] { ShowStreamGraph(1); });
  connect(AddAction(tools, QStringLiteral("Picture Timeline"), QStringLiteral("PictureTimeline1")), &QAction::triggered,
          this, [this] { ShowPictureTimeline(true); });
  tools->addSeparator();
  AddAction(tools, QStringLiteral("Validation"), QStringLiteral("Validation1"), false);

  QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
  QAction* updates = AddAction(help, QStringLiteral("Check For Updates"), QStringLiteral("CheckForUpdates1"));
  updates->setCheckable(true);
  updates->setChecked(FSettings.CheckForUpdates);
  connect(updates, &QAction::toggled, this, [this](bool Checked) { FSettings.CheckForUpdates = Checked; });
  connect(AddAction(help, QStringLiteral("About"), QStringLiteral("About1")), &QAction::triggered, this, [this] {
    FPrompt.Show(TPromptKind::Information,
                 "Velarin " + std::string(QCoreApplication::applicationVersion().toStdString()));
  });

  FListPopup = new QMenu(this);
  FListPopup->addAction(hexEdit);
  FListPopup->addAction(extract);
  QAction* copyList = AddAction(FListPopup, QStringLiteral("Copy"), QStringLiteral("Copy1"));
  connect(copyList, &QAction::triggered, this, &TVelarinForm::CopyList);
  FListView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FListView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { FListPopup->popup(FListView->viewport()->mapToGlobal(At)); });

  FTreePopup = new QMenu(this);
  QAction* copyTree = AddAction(FTreePopup, QStringLiteral("Copy"), QStringLiteral("Copy2"));
  connect(copyTree, &QAction::triggered, this, &TVelarinForm::CopyTree);
  FTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FTreeView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { FTreePopup->popup(FTreeView->viewport()->mapToGlobal(At)); });
}

QAction* TVelarinForm::Action(const QString& ObjectName) const { return findChild<QAction*>(ObjectName); }

QString TVelarinForm::PreviewText() const {
  const QAction* preview = Action(QStringLiteral("VideoPreview1"));
  return preview != nullptr && preview->isChecked() ? QStringLiteral("No Preview") : QStringLiteral("Preview Disabled");
}

void TVelarinForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (FShown) return;
  FShown = true;
  FormShow();
}

void TVelarinForm::FormShow() {
  RefreshCaption();
  LoadSettings();
  FSettings.DemuxFolder = SaveFolderOf(FSettings.DemuxFolder, QDir::tempPath().toStdString());
  RefreshCaption();
  FPreview->setText(PreviewText());
  if (!FCommandLineFile.isEmpty()) OpenFile(FCommandLineFile, TOpenSource::CommandLine);
}

void TVelarinForm::closeEvent(QCloseEvent* Event) {
  if (!FClosed) {
    FClosed = true;
    UnloadFile();
    SaveSettings();
  }
  QMainWindow::closeEvent(Event);
}

void TVelarinForm::LoadSettings() {
  try {
    TQtSettingsStore store;
    LoadViewerSettings(store, FSettings);
    resize(FSettings.FormWidth, FSettings.FormHeight);
    move(FSettings.FormLeft, FSettings.FormTop);
    const int widths[] = {FSettings.OffsetColWidth, FSettings.LenColWidth, FSettings.StartCodeColWidth,
                          FSettings.NALColWidth};
    for (int column = 0; column < 4; ++column) FListView->setColumnWidth(column, widths[column]);
    // The default offset column was sized for a narrower font than most
    // platforms have: widen it until the 18 characters of an offset fit.
    if (FSettings.OffsetColWidth == TViewerSettings{}.OffsetColWidth) {
      const int offsetText = FListView->fontMetrics().horizontalAdvance(QStringLiteral("0x0000000000000000"));
      FListView->setColumnWidth(0, std::max(FSettings.OffsetColWidth, offsetText + 12));
    }
    const QList<int> sizes = FSplitter->sizes();
    const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : FSettings.FormWidth;
    FSplitter->setSizes({FSettings.Panel2Width, std::max(total - FSettings.Panel2Width, 1)});
    if (FSettings.WindowState == 2) setWindowState(Qt::WindowMaximized);
    if (FSettings.WindowState == 1) setWindowState(Qt::WindowMinimized);
    Action(QStringLiteral("VideoPreview1"))->setChecked(FSettings.VideoPreviewShowing);
    Action(QStringLiteral("CheckForUpdates1"))->setChecked(FSettings.CheckForUpdates);
    // The graph window opens where it was, then shows the graph it showed.
    if (FSettings.FrameInspectorLeft || FSettings.FrameInspectorTop)
      FFrameDiagramForm->move(FSettings.FrameInspectorLeft.value_or(FFrameDiagramForm->x()),
                              FSettings.FrameInspectorTop.value_or(FFrameDiagramForm->y()));
    if (FSettings.FrameInspectorWidth || FSettings.FrameInspectorHeight)
      FFrameDiagramForm->resize(FSettings.FrameInspectorWidth.value_or(FFrameDiagramForm->width()),
                                FSettings.FrameInspectorHeight.value_or(FFrameDiagramForm->height()));
    if (const std::optional<int32_t> listType = GraphListTypeToOpen(FSettings.FrameInspectorShowing))
      ShowStreamGraph(*listType);
  } catch (...) {
    Log("Error in TForm1.LoadRegistrySettings call...");
  }
}

void TVelarinForm::SaveSettings() {
  try {
    FSettings.FormTop = y();
    FSettings.FormLeft = x();
    FSettings.FormHeight = height();
    FSettings.FormWidth = width();
    FSettings.OffsetColWidth = FListView->columnWidth(0);
    FSettings.LenColWidth = FListView->columnWidth(1);
    FSettings.StartCodeColWidth = FListView->columnWidth(2);
    FSettings.NALColWidth = FListView->columnWidth(3);
    FSettings.Panel2Width = FSplitter->sizes().value(0, FSettings.Panel2Width);
    FSettings.WindowState = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    FSettings.VideoPreviewShowing = Action(QStringLiteral("VideoPreview1"))->isChecked();
    FSettings.FrameInspectorTop = FFrameDiagramForm->y();
    FSettings.FrameInspectorLeft = FFrameDiagramForm->x();
    FSettings.FrameInspectorHeight = FFrameDiagramForm->height();
    FSettings.FrameInspectorWidth = FFrameDiagramForm->width();
    FSettings.FrameInspectorShowing = GraphShowingValue(FFrameDiagramForm->isVisible(), FFrameDiagramListType);
    TQtSettingsStore store;
    SaveViewerSettings(store, FSettings);
  } catch (...) {
    Log("Error in TForm1.SaveRegistrySettings call...");
  }
}

void TVelarinForm::RefreshCaption() {
  QString caption = QStringLiteral("Velarin");
  if (FDocument.IsOpen()) caption += QStringLiteral(" (") + QString::fromStdString(FDocument.FileName()) + ")";
  setWindowTitle(caption);
}

void TVelarinForm::RefreshList() { FPageModel->Reload(); }

void TVelarinForm::SyncScrollBar() {
  FListScrollBar->setMaximum(ListScrollMaximum(FDocument.FileSize()));
  FListScrollBar->setValue(FNavigator.ScrollPosition());
}

void TVelarinForm::RowsCountChanged() {
  const int32_t rows = FListView->VisibleRows();
  if (rows == FNavigator.RowsCount()) return;
  const int32_t selected = FListView->SelectedRow();
  FNavigator.SetRowsCount(rows);
  if (!FDocument.IsOpen()) return;
  FNavigator.Refresh();
  RefreshList();
  if (selected >= 0) FListView->SelectRow(std::min(selected, FDocument.Page().Count - 1));
}

bool TVelarinForm::LoadFile(const std::string& FileName, bool UnsecureLoad) {
  try {
    UnloadFile();
    FListScrollBar->setValue(0);
    if (!FDocument.LoadFile(FileName, UnsecureLoad)) {
      RefreshList();
      FHexView->CloseFile();
      FTreeModel->BeginChange();
      FTree.Clear();
      FTreeModel->EndChange();
      return false;
    }
    RefreshCaption();
    FNavigator.SetRowsCount(FListView->VisibleRows());
    FNavigator.Reset();
    RefreshList();
    FListScrollBar->setRange(0, ListScrollMaximum(FDocument.FileSize()));
    FListScrollBar->setPageStep(10);
    SyncScrollBar();
    if (FDocument.Page().Count > 0) {
      FListView->setFocus();
      FListView->SelectRow(0);
    }
    FHexView->OpenFile(QString::fromStdString(FileName));
    if (TH264MapperThread* mapper = FDocument.Mapper())
      ReloadStreamGraph(*FFrameDiagramForm, *mapper, FFrameDiagramListType);
    ShowPictureTimeline(false);
    UpdateSelectedPack();
    return true;
  } catch (...) {
    Log("Error in TForm1.LoadFile call...");
    return false;
  }
}

bool TVelarinForm::UnloadFile() {
  try {
    FDecoder.ResetParameterSets();
    ClearStreamGraph(*FFrameDiagramForm);  // while the indexer its list refers to still exists
    FPictureTimelineForm->SetStream({}, nullptr, {});
    FDocument.UnloadFile();
    RefreshCaption();
    FNavigator.Reset();
    RefreshList();
    FListScrollBar->setRange(0, 0);
    FHexView->CloseFile();
    FTreeModel->BeginChange();
    FTree.Clear();
    FTreeModel->EndChange();
    FPreview->setText(PreviewText());
    return true;
  } catch (...) {
    Log("Error in TForm1.UnloadFile call...");
    return false;
  }
}

bool TVelarinForm::TryDemuxFile(const std::string& FileName, bool& Cancelled) {
  Cancelled = false;
  return FTryDemux && FTryDemux(FileName, Cancelled);
}

bool TVelarinForm::OpenFile(const QString& FileName, TOpenSource Source) {
  TWaitCursor hourglass;
  return OpenStreamFile(*this, FileName.toStdString(), Source, FPrompt);
}

void TVelarinForm::Open1Click() {
  if (FDocument.IsOpen()) UnloadFile();
  const QString name = QFileDialog::getOpenFileName(this, QString(), QString(), QString::fromLatin1(kOpenFilter));
  if (name.isEmpty()) return;
  OpenFile(name, TOpenSource::Menu);
}

void TVelarinForm::UpdateSelectedPack() {
  try {
    const int32_t row = FListView->SelectedRow();
    if (row < 0) return;
    TWaitCursor hourglass;
    TPackSelection selection;
    FTreeModel->BeginChange();
    const bool hasUnit = row < FDocument.Page().Count;
    if (hasUnit)
      FDecoder.UpdatePack(FDocument.Page().Packs[row].Offset, FTree, selection);
    else
      FTree.Clear();  // a row without a unit clears the tree
    FTreeModel->EndChange();
    if (hasUnit) FFrameDiagramForm->SelectFrameIndex(FDocument.Page().Packs[row].Offset);
    if (hasUnit) FPictureTimelineForm->SelectPictureAt(FDocument.Page().Packs[row].Offset);
    ExpandMarked(FTreeView, *FTreeModel, FTree);
    if (selection.Offset >= 0) {
      FHexView->RefreshFileData(selection.Offset);
      FHexView->SetSelection(selection.Offset, selection.Length);
    }
  } catch (...) {
    Log("Error in TForm1.UpdatePack call...");
  }
}

bool TVelarinForm::ListKeyDown(QKeyEvent* Event) {
  TListKey key;
  if (!ListKeyOf(Event->key(), key)) return false;
  const int32_t selected = FListView->SelectedRow();
  if (selected < 0) return false;  // the list moves its own selection
  std::unique_ptr<TWaitCursor> hourglass;
  if (key == TListKey::Home || key == TListKey::End) hourglass = std::make_unique<TWaitCursor>();
  const int32_t row = FNavigator.KeyDown(key, selected);
  RefreshList();
  SyncScrollBar();
  FListView->SelectRow(row);
  if (row >= 0 && row < FDocument.Page().Count) FFrameDiagramForm->SelectFrameIndex(FDocument.Page().Packs[row].Offset);
  return true;
}

void TVelarinForm::ListKeyUp() {
  // The tree follows the keyboard once the key is released.
  UpdateSelectedPack();
}

bool TVelarinForm::eventFilter(QObject* Watched, QEvent* Event) {
  // A mouse action on the list's scroll bar has ended: the page follows.
  if (Watched == FListScrollBar && Event->type() == QEvent::MouseButtonRelease) ScrollBarActionEnded();
  return QMainWindow::eventFilter(Watched, Event);
}

void TVelarinForm::ScrollBarActionEnded() {
  TWaitCursor hourglass;
  FListView->clearSelection();
  FNavigator.ScrollBarMoved(FListScrollBar->value());
  RefreshList();
  SyncScrollBar();
}

bool TVelarinForm::SelectByOffset(int64_t Offset, int32_t Length) {
  try {
    if (!FDocument.IsOpen()) return false;
    FNavigator.MoveTo(Offset);
    RefreshList();
    SyncScrollBar();
    FListView->SelectRow(0);
    FHexView->RefreshFileData(Offset);
    FHexView->SetSelection(Offset, Length);
    return true;
  } catch (...) {
    Log("Error in SelectByOffsetFunc call...");
    return false;
  }
}

TDocumentSwitch TVelarinForm::DocumentSwitch() {
  return {[this] { return FDocument.FileName(); }, [this] { UnloadFile(); },
          [this](const std::string& FileName, bool UnsecureLoad) { return LoadFile(FileName, UnsecureLoad); }};
}

std::optional<TNALPack> TVelarinForm::SelectedPack() const {
  const int32_t row = FListView->SelectedRow();
  if (row < 0 || row >= FDocument.Page().Count) return std::nullopt;
  return FDocument.Page().Packs[row];
}

void TVelarinForm::ShowStreamGraph(int32_t ListType) {
  const std::optional<TNALPack> selected = SelectedPack();
  OpenStreamGraph(
      *FFrameDiagramForm, ListType, FDocument.IsOpen() ? FDocument.Mapper() : nullptr,
      [this](int32_t Index) { return SelectGraphTarget(Index); },
      selected ? std::optional<int64_t>(selected->Offset) : std::nullopt, FFrameDiagramListType);
}

void TVelarinForm::ShowPictureTimeline(bool Show) {
  if (!Show && !FPictureTimelineForm->isVisible()) return;
  FPictureTimelineForm->SetStream(FDocument.FileName(), FDocument.Mapper(), [this](int64_t Offset, int64_t Size) {
    return SelectByOffset(Offset, static_cast<int32_t>(std::min<int64_t>(Size, INT32_MAX)));
  });
  if (Show) FPictureTimelineForm->show();
  if (const std::optional<TNALPack> selected = SelectedPack()) FPictureTimelineForm->SelectPictureAt(selected->Offset);
}

bool TVelarinForm::SelectGraphTarget(int32_t Index) {
  const std::optional<TGraphTarget> target = StreamGraphTarget(*FFrameDiagramForm, Index);
  return target && SelectByOffset(target->Offset, target->Length);
}

void TVelarinForm::FindNextNAL(int32_t NALUnitType) {
  TWaitCursor hourglass;
  if (FNavigator.FindNextNAL(NALUnitType, FListView->SelectedRow(), FDecoder, FPrompt)) {
    RefreshList();
    SyncScrollBar();
    FListView->setFocus();
    FListView->SelectRow(0);
  }
  if (FDocument.IsOpen()) UpdateSelectedPack();
}

void TVelarinForm::CopyList() {
  QApplication::clipboard()->setText(QString::fromStdString(PageClipboardText(FDocument.Page())));
}

void TVelarinForm::CopyTree() { QApplication::clipboard()->setText(QString::fromStdString(TreeClipboardText(FTree))); }

}  // namespace velarin::gui

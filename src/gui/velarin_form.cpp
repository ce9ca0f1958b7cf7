#include "velarin_form.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>
#include <filesystem>
#include <utility>

#include "about_box.h"
#include "decoder/picture_macroblocks_at.h"
#include "document/clipboard_text.h"
#include "document/go_to_target.h"
#include "document/recent_files.h"
#include "document/search_menu.h"
#include "document/status_text.h"
#include "document/window_placement.h"
#include "fixed_pitch_font.h"
#include "frame_diagram_form.h"
#include "graphs/graph_list.h"
#include "graphs/graph_settings.h"
#include "hex_view.h"
#include "log.h"
#include "media_validation_form.h"
#include "nal_list_view.h"
#include "nal_page_model.h"
#include "picture_timeline_form.h"
#include "picture_view.h"
#include "preview_image.h"
#include "proportional_splitter.h"
#include "qt_settings_store.h"
#include "report/module_kinds.h"
#include "shrink_watch.h"
#include "status_panel.h"
#include "stream_graph_commands.h"
#include "stream_tools.h"
#include "syntax_tree_columns.h"
#include "syntax_tree_fetch.h"
#include "syntax_tree_model.h"
#include "video_preview.h"
#include "wait_cursor.h"
#include "wheel_key_filter.h"
#include "zeb_demux_stream_form.h"

namespace velarin::gui {
namespace {

constexpr const char* kOpenFilter =
    "All Media Files  (*.264; *.h264; *.avc; *.mpeg; *.mpg; *.ts; *.m2ts; *.mp4; *.mxf)"
    ";;H264 ES Files (*.264; *.h264; *.avc)"
    ";;Media Containers (*.mpeg; *.mpg; *.ts; *.m2ts; *.mp4; *.mxf)"
    ";;All Files (*.*)";
constexpr int kDefaultInfoColWidth = 60;
constexpr int kDefaultBottomHeight = 210;
constexpr int kPreviewDefaultWidth = 256;
constexpr double kFirstStartListShare = 0.5;
// Layouts saved before the hex view became a panel put the preview beside the
// tree; they are not restored.
constexpr int kLayoutVersion = 1;
constexpr QSize kPreviewMinimum(64, 48);
// Longer than the gap between auto-repeated keys, so a held key decodes once.
constexpr int kSelectionSettleMs = 60;
// How soon a close asked for during a validation run tries again.
constexpr int kValidationStopRetryMs = 50;

// The Remove items of the Tools menu; captions and the rest of each command come from the core's table.
struct TRemoveMenuItem {
  const char* Name;
  int NALUnitType;
};
constexpr TRemoveMenuItem kRemoveMenuItems[] = {
    {"RemoveSEI1", 6}, {"RemoveAUD1", 9}, {"RemovenonIDRSlices1", 1}, {"RemoveSPS1", 7}, {"RemovePPS1", 8},
};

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
  FShrinkWatch = new TShrinkWatch(
      FDocument, [this](int64_t Opened) { FileShrank(Opened); }, this);
  FVideoPreview = std::make_unique<TVideoPreview>(this, FPreview, Action(QStringLiteral("VideoPreview1")), FPrompt);
  ConnectPictureView();
  FFrameDiagramForm = std::make_unique<TFrameDiagramFrm>(this);
  FPictureTimelineForm = std::make_unique<TPictureTimelineFrm>(this);
  BuildDocks();
  qApp->installEventFilter(new TWheelKeyFilter(this));
  RefreshCaption();
}

TVelarinForm::~TVelarinForm() {
  FVideoPreview.reset();      // its worker first, then the decoder library
  FFrameDiagramForm.reset();  // before the document and its indexer, which its list refers to
  FPictureTimelineForm.reset();
  // The views still hold the models over the page and the tree: detach them first.
  FListView->setModel(nullptr);
  FTreeView->setModel(nullptr);
}

void TVelarinForm::BuildControls() {
  // An 8-point font: the default column widths and field positions are
  // measured for it, so their texts fit without cutting.
  QFont small = QApplication::font();
  small.setPointSize(8);
  setFont(small);
  auto* panel2 = new QWidget;
  auto* listRow = new QHBoxLayout(panel2);
  listRow->setContentsMargins(0, 0, 0, 0);
  listRow->setSpacing(0);
  FListView = new TNALListView;
  FListView->setObjectName(QStringLiteral("ListView1"));
  FPageModel = new TNALPageModel(FDocument.Page(), this);
  FListView->setModel(FPageModel);
  const int widths[] = {FSettings.OffsetColWidth, FSettings.LenColWidth, FSettings.StartCodeColWidth,
                        FSettings.NALColWidth, kDefaultInfoColWidth};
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
  // Element values are edited in place (see EditValue).
  FTreeView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  FTreeView->setIndentation(19);
  FTreeView->setFont(FixedPitchFont(9));
  // Values are never cut: their column is as wide as its longest text and
  // stays in the pane. In a narrow pane the names give way and wrap onto more
  // lines, then the tree scrolls sideways; a tooltip shows a node's whole text.
  FTreeView->setTextElideMode(Qt::ElideMiddle);
  FTreeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FTreeModel = new TSyntaxTreeModel(FTree, this);
  FTreeModel->SetFont(FTreeView->font());
  FTreeModel->SetFill(
      [this](TNodeId Node, const std::function<void(int32_t)>& Before) { FDecoder.FillDeferred(FTree, Node, Before); });
  FTreeModel->SetEdit([this](TNodeId Node, const QString& Value) { return EditValue(Node, Value); });
  FTreeView->setModel(FTreeModel);
  new TSyntaxTreeColumns(FTreeView, FTreeModel);
  new TSyntaxTreeFetch(FTreeView, FTreeModel);
  connect(FTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& Current) {
    ShowNodeBits(Current.isValid() ? TSyntaxTreeModel::NodeOf(Current) : kNoNode);
  });

  // The panes keep their shares of the window as it is resized; the handles
  // move them.
  FSplitter = new TProportionalSplitter(Qt::Horizontal);
  FSplitter->addWidget(panel2);
  FSplitter->addWidget(FTreeView);
  FSplitter->SetFirstShare(ListPaneShare(FSettings.Panel2Width, FSettings.FormWidth));

  FHexPanel = new QWidget;
  FHexPanel->setWindowTitle(QStringLiteral("Hex View"));
  auto* hexRow = new QHBoxLayout(FHexPanel);
  hexRow->setContentsMargins(0, 0, 0, 0);
  hexRow->setSpacing(0);
  FHexEdit = new QPlainTextEdit;
  FHexEdit->setObjectName(QStringLiteral("Memo1"));
  FHexScrollBar = new QScrollBar(Qt::Vertical);
  FHexScrollBar->setObjectName(QStringLiteral("ScrollBar2"));
  hexRow->addWidget(FHexEdit);
  hexRow->addWidget(FHexScrollBar);
  FPictureView = new TPictureView;
  FPictureView->setWindowTitle(QStringLiteral("Preview"));
  FPreview = FPictureView->Image();
  FPreview->setMinimumSize(kPreviewMinimum);
  FHexView = new THexView(FHexEdit, FHexScrollBar, this);
  connect(FHexView, &THexView::ByteClicked, this, [this](qint64 Offset) { SelectNodeAtByte(Offset); });

  // The list and the tree have the window's whole width; the hex view and
  // the panels dock below them.
  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(2, 2, 2, 2);
  column->addWidget(FSplitter, 1);
  setCentralWidget(central);

  FStatus = new TStatusPanel(statusBar(), FDocument);
  FSelectionTimer = new QTimer(this);
  FSelectionTimer->setSingleShot(true);
  FSelectionTimer->setInterval(kSelectionSettleMs);
  connect(FSelectionTimer, &QTimer::timeout, this, [this] { UpdateSelectedPack(); });

  FListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // no file yet
  PlaceWindow(true);

  FListView->OnKeyDown = [this](QKeyEvent* Event) { return ListKeyDown(Event); };
  FListView->OnKeyUp = [this] { ListKeyUp(); };
  FListView->OnMouseDown = [this] { UpdateSelectedPack(); };
  FListView->OnResized = [this] { RowsCountChanged(); };
  FListView->OnFileDropped = [this](const QString& FileName) { OpenFile(FileName, TOpenSource::Drop); };
}

QDockWidget* TVelarinForm::AddDock(QWidget* Content, const char* Name, Qt::DockWidgetArea Area,
                                   Qt::Orientation Orientation) {
  auto* dock = new QDockWidget(Content->windowTitle(), this);
  dock->setObjectName(QString::fromLatin1(Name));
  dock->setWidget(Content);
  // The dock's caption is the panel's ("Stream GOP Graph" after that command).
  connect(Content, &QWidget::windowTitleChanged, dock, &QWidget::setWindowTitle);
  addDockWidget(Area, dock, Orientation);
  return dock;
}

void TVelarinForm::BuildDocks() {
  // Below the list and the tree, never over them: the hex view with the
  // preview beside it, then the graph and the picture table side by side.
  // Each floats when dragged out or double-clicked.
  FHexDock = AddDock(FHexPanel, "HexViewDock", Qt::BottomDockWidgetArea);
  // No command brings the hex view back, so it has no close button.
  FHexDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  FPreviewDock = AddDock(FPictureView, "PreviewDock", Qt::BottomDockWidgetArea);
  splitDockWidget(FHexDock, FPreviewDock, Qt::Horizontal);
  FGraphDock = AddDock(FFrameDiagramForm.get(), "FrameDiagramDock", Qt::BottomDockWidgetArea, Qt::Vertical);
  FTimelineDock = AddDock(FPictureTimelineForm.get(), "PictureTimelineDock", Qt::BottomDockWidgetArea);
  splitDockWidget(FGraphDock, FTimelineDock, Qt::Horizontal);
  // The "Media Validation" window of the last Validation command, docked
  // below as well; it holds its own panel while it is open.
  FValidationDock = new QDockWidget(QStringLiteral("Media Validation"), this);
  FValidationDock->setObjectName(QStringLiteral("MediaValidationDock"));
  FValidationDock->installEventFilter(this);
  addDockWidget(Qt::BottomDockWidgetArea, FValidationDock, Qt::Vertical);
  // Shown by their commands only.
  FGraphDock->hide();
  FTimelineDock->hide();
  FValidationDock->hide();
}

void TVelarinForm::ShowDock(QDockWidget* Dock, QWidget* Content, const std::function<void()>& Show) {
  // A dock closed by its button is opened again; its panel shows afresh, as a
  // window of its own did, before the command hands it what it shows.
  const bool opening = Dock->isHidden();
  if (opening) {
    Content->hide();
    Dock->show();
  }
  Show();
  Dock->raise();
  if (opening && FFitNewDocks && !Dock->isFloating()) FitBottomDocks();
}

void TVelarinForm::FitBottomDocks() {
  // The panels below take no more height than the graph's fields need, and
  // the graph no more width, so that the list, the tree and the picture table
  // keep the rest.
  QList<QDockWidget*> shown;
  QList<int> widths;
  for (QDockWidget* dock : {FGraphDock, FTimelineDock})
    if (dock->isVisible() && !dock->isFloating() && dockWidgetArea(dock) == Qt::BottomDockWidgetArea) {
      shown << dock;
      widths << (dock == FGraphDock ? dock->minimumSizeHint().width() : width());
    }
  if (shown.isEmpty()) return;
  resizeDocks(shown, widths, Qt::Horizontal);
  resizeDocks({shown.first()}, {FGraphDock->minimumSizeHint().height()}, Qt::Vertical);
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
  FRecentMenu = file->addMenu(QStringLiteral("&Recent Files"));
  FRecentMenu->menuAction()->setObjectName(QStringLiteral("RecentFiles1"));
  RefreshRecentMenu();
  file->addSeparator();
  QAction* exit = AddAction(file, QStringLiteral("E&xit"), QStringLiteral("Exit1"));
  exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(exit, &QAction::triggered, this, &QWidget::close);

  QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
  for (const TSearchMenuItem& item : kSearchMenuItems) {
    const int32_t type = item.NALUnitType;
    connect(AddAction(search, QString::fromLatin1(item.Caption), QString::fromLatin1(item.Name)), &QAction::triggered,
            this, [this, type] { FindNextNAL(type); });
  }
  search->addSeparator();
  QAction* again = AddAction(search, QStringLiteral("Find Next Again"), QStringLiteral("FindNextAgain1"));
  again->setShortcut(QKeySequence(Qt::Key_F3));
  connect(again, &QAction::triggered, this, [this] {
    if (FLastFindType >= 0) FindNextNAL(FLastFindType);
  });
  QAction* previous = AddAction(search, QStringLiteral("Find Previous"), QStringLiteral("FindPrevious1"));
  previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  connect(previous, &QAction::triggered, this, [this] {
    if (FLastFindType >= 0) FindPrevNAL(FLastFindType);
  });
  QAction* goTo = AddAction(search, QStringLiteral("Go To..."), QStringLiteral("GoTo1"));
  goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  connect(goTo, &QAction::triggered, this, &TVelarinForm::GoTo);

  QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
  tools->setToolTipsVisible(true);  // disabled commands say why
  file->setToolTipsVisible(true);
  QAction* preview = AddAction(tools, QStringLiteral("Video Preview"), QStringLiteral("VideoPreview1"));
  preview->setCheckable(true);
  connect(preview, &QAction::triggered, this, [this](bool Checked) {
    // Switching the preview on brings back its dock if it was closed.
    if (Checked) FPreviewDock->show();
    const std::optional<TNALPack> selected = SelectedPack();
    FVideoPreview->VideoPreview1Click(selected ? std::optional<int64_t>(selected->Offset) : std::nullopt);
  });
  tools->addSeparator();
  QAction* hexEdit = AddAction(tools, QStringLiteral("Hex Edit Selected AU"), QStringLiteral("HexEditSelectedAU1"));
  connect(hexEdit, &QAction::triggered, this, [this] {
    RunTool([this] {
      const std::optional<TNALPack> selected = SelectedPack();
      RunHexEditSelectedAUCommand(this, FDocument, selected ? &*selected : nullptr, FPrompt, DocumentSwitch());
    });
  });
  tools->addSeparator();
  QAction* extract = AddAction(tools, QStringLiteral("Extract Selected AU"), QStringLiteral("ExtractSelectedAU1"));
  connect(extract, &QAction::triggered, this, [this] {
    RunTool([this] {
      const std::optional<TNALPack> selected = SelectedPack();
      RunExtractSelectedAUCommand(this, FDocument, selected ? &*selected : nullptr, FPrompt, DocumentSwitch(),
                                  ClosingQuery());
    });
  });
  QAction* saveEdited = AddAction(tools, QStringLiteral("Save Edited Copy..."), QStringLiteral("SaveEditedCopy1"));
  saveEdited->setToolTip(QStringLiteral("Writes a copy with the values edited in the tree"));
  connect(saveEdited, &QAction::triggered, this, [this] { RunTool([this] { SaveEditedCopy(); }); });
  for (const TRemoveMenuItem& item : kRemoveMenuItems) {
    const int type = item.NALUnitType;
    QAction* remove =
        AddAction(tools, QString::fromLatin1(FindRemoveCommand(type)->Caption), QString::fromLatin1(item.Name));
    connect(remove, &QAction::triggered, this, [this, type] {
      RunTool(
          [this, type] { RunRemoveNALTypeCommand(this, FDocument, type, FPrompt, DocumentSwitch(), ClosingQuery()); });
    });
    FToolRun.Guard(remove);
  }
  for (QAction* guarded : {open, Action(QStringLiteral("Close1")), hexEdit, extract}) FToolRun.Guard(guarded);
  tools->addSeparator();
  connect(AddAction(tools, QStringLiteral("Export Current Frame"), QStringLiteral("ExportCurrentFrame1")),
          &QAction::triggered, this, [this] { FVideoPreview->ExportCurrentFrame1Click(SelectedFrameNumber()); });
  QMenu* decode = tools->addMenu(QStringLiteral("Decode Stream To"));
  decode->menuAction()->setObjectName(QStringLiteral("DecodeStreamTo1"));
  connect(AddAction(decode, QStringLiteral("RGB32"), QStringLiteral("RGB321")), &QAction::triggered, this,
          [this] { FVideoPreview->SaveFileToRAW(kFourCCBGRA); });
  connect(AddAction(decode, QStringLiteral("YUY2"), QStringLiteral("YUY21")), &QAction::triggered, this,
          [this] { FVideoPreview->SaveFileToRAW(kFourCCYUY2); });
  tools->addSeparator();
  QMenu* graph = tools->addMenu(QStringLiteral("Stream Graph"));
  graph->menuAction()->setObjectName(QStringLiteral("StreamGraph1"));
  connect(AddAction(graph, QStringLiteral("Stream Frame Graph"), QStringLiteral("StreamFrameGraph1")),
          &QAction::triggered, this, [this] { ShowStreamGraph(0); });
  connect(AddAction(graph, QStringLiteral("Stream GOP Graph"), QStringLiteral("StreamGOPGraph1")), &QAction::triggered,
          this, [this] { ShowStreamGraph(1); });
  connect(AddAction(graph, QStringLiteral("Bitrate Graph"), QStringLiteral("BitrateGraph1")), &QAction::triggered, this,
          [this] { ShowStreamGraph(2); });
  connect(AddAction(graph, QStringLiteral("CPB Buffer Graph"), QStringLiteral("CPBBufferGraph1")), &QAction::triggered,
          this, [this] { ShowStreamGraph(3); });
  connect(AddAction(graph, QStringLiteral("QP Graph"), QStringLiteral("QPGraph1")), &QAction::triggered, this,
          [this] { ShowStreamGraph(4); });
  connect(AddAction(tools, QStringLiteral("Picture Timeline"), QStringLiteral("PictureTimeline1")), &QAction::triggered,
          this, [this] { ShowPictureTimeline(true); });
  tools->addSeparator();
  QAction* validation = AddAction(tools, QStringLiteral("Validation"), QStringLiteral("Validation1"));
  connect(validation, &QAction::triggered, this, &TVelarinForm::Validation1Click);
  FToolRun.Guard(validation);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  QAction* updates = AddAction(help, QStringLiteral("Check For Updates"), QStringLiteral("CheckForUpdates1"));
  updates->setCheckable(true);
  updates->setChecked(FSettings.CheckForUpdates);
  connect(updates, &QAction::toggled, this, [this](bool Checked) { FSettings.CheckForUpdates = Checked; });
  connect(AddAction(help, QStringLiteral("About"), QStringLiteral("About1")), &QAction::triggered, this,
          [this] { ShowAboutBox(this); });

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
  QAction* copyNode = AddAction(FTreePopup, QStringLiteral("Copy Node Text"), QStringLiteral("CopyNodeText1"));
  connect(copyNode, &QAction::triggered, this, &TVelarinForm::CopyTreeNode);
  FTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FTreeView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { FTreePopup->popup(FTreeView->viewport()->mapToGlobal(At)); });
}

QAction* TVelarinForm::Action(const QString& ObjectName) const { return findChild<QAction*>(ObjectName); }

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
  FVideoPreview->ShowIdleText();
  // The file named on the command line opens once the window is on the
  // screen, so that its questions and errors stand over the window.
  if (!FCommandLineFile.isEmpty()) windowHandle()->installEventFilter(this);
}

void TVelarinForm::OpenCommandLineFile() {
  const QString file = std::exchange(FCommandLineFile, QString());
  if (!file.isEmpty() && !FClosed) OpenFile(file, TOpenSource::CommandLine);
}

void TVelarinForm::RunTool(const std::function<void()>& Tool) {
  if (FToolRun.Running()) return;
  FToolRun.Begin();
  Tool();
  FToolRun.End();
  // The window was closed during the run: it closes now that the run is over.
  if (FToolRun.CloseRequested()) QTimer::singleShot(0, this, &QWidget::close);
}

std::function<bool()> TVelarinForm::ClosingQuery() {
  return [this] { return FToolRun.CloseRequested(); };
}

void TVelarinForm::closeEvent(QCloseEvent* Event) {
  if (FToolRun.Running()) {
    // The run is canceled; the window closes once it has ended.
    FToolRun.RequestClose();
    Event->ignore();
    return;
  }
  if (FValidationForm != nullptr && FValidationForm->Running()) {
    // The run stops first; the window closes once it has.
    FValidationForm->StopValidation();
    Event->ignore();
    QTimer::singleShot(kValidationStopRetryMs, this, &QWidget::close);
    return;
  }
  if (!FClosed) {
    FClosed = true;
    CloseValidation();
    UnloadFile();
    SaveSettings();
  }
  QMainWindow::closeEvent(Event);
}

void TVelarinForm::LoadSettings() {
  try {
    TQtSettingsStore store;
    const bool firstStart = !store.Read("FormWidth").has_value();
    FRecentFiles.clear();
    const QSettings stored(QStringLiteral("Torvane"), QStringLiteral("Carnoval"));
    // Oldest first, so that the newest ends up at the top.
    const QStringList recent = stored.value(QStringLiteral("RecentFiles")).toStringList();
    for (auto file = recent.crbegin(); file != recent.crend(); ++file)
      FRecentFiles = WithRecentFile(FRecentFiles, file->toStdString());
    RefreshRecentMenu();
    LoadViewerSettings(store, FSettings);
    PlaceWindow(firstStart);
    const int widths[] = {FSettings.OffsetColWidth, FSettings.LenColWidth, FSettings.StartCodeColWidth,
                          FSettings.NALColWidth};
    for (int column = 0; column < 4; ++column) FListView->setColumnWidth(column, widths[column]);
    // The default offset column was sized for a narrower font than most
    // platforms have: widen it until the 18 characters of an offset fit.
    if (FSettings.OffsetColWidth == TViewerSettings{}.OffsetColWidth) {
      const int offsetText = FListView->fontMetrics().horizontalAdvance(QStringLiteral("0x0000000000000000"));
      FListView->setColumnWidth(0, std::max(FSettings.OffsetColWidth, offsetText + 12));
    }
    // A first start shares the panes alike: the tree needs about as much
    // room as the list to show its names and values side by side.
    FSplitter->SetFirstShare(firstStart ? kFirstStartListShare : ListPaneShare(FSettings.Panel2Width, width()));
    if (FSettings.WindowState == 2) setWindowState(Qt::WindowMaximized);
    if (FSettings.WindowState == 1) setWindowState(Qt::WindowMinimized);
    Action(QStringLiteral("VideoPreview1"))->setChecked(FSettings.VideoPreviewShowing);
    FPictureView->SetOverlays(FSettings.PreviewOverlays);
    Action(QStringLiteral("CheckForUpdates1"))->setChecked(FSettings.CheckForUpdates);
    // The graph shows the graph it showed; then every panel goes where it was
    // (docked or floating, its place and size).
    if (const std::optional<int32_t> listType = GraphListTypeToOpen(FSettings.FrameInspectorShowing))
      ShowStreamGraph(*listType);
    const QByteArray layout = store.ReadLayout();
    // A stored layout keeps the sizes the user gave the docks.
    FFitNewDocks = layout.isEmpty() || !restoreState(layout, kLayoutVersion);
    if (FFitNewDocks) {  // a narrow window keeps more of its width for the hex view
      resizeDocks({FPreviewDock}, {std::clamp(width() / 5, kPreviewMinimum.width() * 2, kPreviewDefaultWidth)},
                  Qt::Horizontal);
      resizeDocks({FHexDock}, {kDefaultBottomHeight}, Qt::Vertical);
    }
  } catch (...) {
    Log("Error in TForm1.LoadRegistrySettings call...");
  }
}

void TVelarinForm::PlaceWindow(bool FirstStart) {
  const QRect stored(FSettings.FormLeft, FSettings.FormTop, FSettings.FormWidth, FSettings.FormHeight);
  QScreen* screen = QGuiApplication::screenAt(stored.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    resize(stored.size());
    move(stored.topLeft());
    return;
  }
  // Sizes are of the client area, places of the frame: the frame's own
  // width and height come off the area.
  const QRect area = screen->availableGeometry();
  const QSize frame = frameGeometry().size() - size();
  const TWindowRect available{area.left(), area.top(), area.width() - frame.width(), area.height() - frame.height()};
  const TWindowRect placed =
      FirstStart ? FirstStartPlacement(available, FSettings.FormWidth, FSettings.FormHeight)
                 : FitOnScreen({stored.left(), stored.top(), stored.width(), stored.height()}, available);
  resize(placed.Width, placed.Height);
  move(placed.Left, placed.Top);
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
    FSettings.PreviewOverlays = FPictureView->Overlays();
    // The panels' places as the screen has them (a floating panel's on the
    // screen, a docked one's in the window); the layout below restores them.
    const QRect graph = FGraphDock->geometry();
    FSettings.FrameInspectorTop = graph.y();
    FSettings.FrameInspectorLeft = graph.x();
    FSettings.FrameInspectorHeight = graph.height();
    FSettings.FrameInspectorWidth = graph.width();
    FSettings.FrameInspectorShowing =
        GraphShowingValue(!FGraphDock->isHidden() && !FFrameDiagramForm->isHidden(), FFrameDiagramListType);
    const QRect timeline = FTimelineDock->geometry();
    FSettings.PictureTimelineTop = timeline.y();
    FSettings.PictureTimelineLeft = timeline.x();
    FSettings.PictureTimelineHeight = timeline.height();
    FSettings.PictureTimelineWidth = timeline.width();
    TQtSettingsStore store;
    SaveViewerSettings(store, FSettings);
    store.WriteLayout(saveState(kLayoutVersion));
    QStringList recent;
    for (const std::string& file : FRecentFiles) recent << QString::fromStdString(file);
    QSettings(QStringLiteral("Torvane"), QStringLiteral("Carnoval")).setValue(QStringLiteral("RecentFiles"), recent);
  } catch (...) {
    Log("Error in TForm1.SaveRegistrySettings call...");
  }
}

void TVelarinForm::RefreshCaption() {
  QString caption = QStringLiteral("Velarin");
  if (FDocument.IsOpen()) caption += QStringLiteral(" (") + QString::fromStdString(FDocument.FileName()) + ")";
  setWindowTitle(caption);
}

void TVelarinForm::RefreshList() {
  FPageModel->Reload();
  // An empty list has nothing to scroll sideways to. Setting the policy lays
  // the view out again, so only a change sets it.
  const Qt::ScrollBarPolicy policy = FDocument.Page().Count > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  if (FListView->horizontalScrollBarPolicy() != policy) FListView->setHorizontalScrollBarPolicy(policy);
}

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
  if (selected >= 0) {
    FListView->SelectRow(std::min(selected, FDocument.Page().Count - 1));
    ScheduleSelectedPack();
  }
}

bool TVelarinForm::LoadFile(const std::string& FileName, bool UnsecureLoad) {
  try {
    // FileName may be the open document's own (a reload), which unloading clears.
    const std::string name = FileName;
    // A refused file leaves the open document and its views as they are.
    if (!UnsecureLoad && !TVelarinDocument::IsAcceptedStream(name)) return false;
    UnloadFile();
    FListScrollBar->setValue(0);
    if (!FDocument.LoadFile(name, true)) {
      RefreshList();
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
    FHexView->OpenFile(QString::fromStdString(name));
    if (TH264MapperThread* mapper = FDocument.Mapper())
      ReloadStreamGraph(*FFrameDiagramForm, *mapper, StreamTimeline(), FFrameDiagramListType);
    if (!FVideoPreview->InitializeH264Decoder(name, kModuleKindH264Video, kFourCCBGRA, 0))
      Log("Error in TForm1.LoadFile - cannot initialize H264 decoder.");
    ShowPictureTimeline(false);
    UpdateSelectedPack();
    FShrinkWatch->Start();
    return true;
  } catch (...) {
    Log("Error in TForm1.LoadFile call...");
    return false;
  }
}

bool TVelarinForm::UnloadFile() {
  try {
    FShrinkWatch->Stop();
    // The preview's worker reads the document's map: it stops first.
    FVideoPreview->ShowIdleText();
    if (!FVideoPreview->UninitializeH264Decoder())
      Log("Error in TForm1.UnloadFile - cannot uninitialize H264 decoder.");
    // The edits were of this file's copy.
    std::error_code error;
    if (FEdits) std::filesystem::remove(FEdits->Work(), error);
    FEdits.reset();
    FDecoder.ResetParameterSets();
    ClearStreamGraph(*FFrameDiagramForm);  // while the indexer its list refers to still exists
    FPictureTimelineForm->SetStream(nullptr, {});
    FStreamTimeline.reset();
    FDocument.UnloadFile();
    RefreshCaption();
    FNavigator.Reset();
    RefreshList();
    FListScrollBar->setRange(0, 0);
    FHexView->CloseFile();
    FTreeModel->BeginChange();
    FTree.Clear();
    FTreeModel->EndChange();
    FStatus->SetSelection(-1);
    return true;
  } catch (...) {
    Log("Error in TForm1.UnloadFile call...");
    return false;
  }
}

bool TVelarinForm::TryDemuxFile(const std::string& FileName, bool& Cancelled) {
  Cancelled = false;
  if (FTryDemux) return FTryDemux(FileName, Cancelled);
  return TryDemuxContainer(this, *this, FileName, Cancelled, FSettings.DemuxFolder, FPrompt);
}

bool TVelarinForm::OpenFile(const QString& FileName, TOpenSource Source) {
  if (FToolRun.Running()) return false;  // a drop while a tool works on the document
  TWaitCursor hourglass;
  const bool opened = OpenStreamFile(*this, FileName.toStdString(), Source, FPrompt);
  if (opened) RememberRecentFile(FDocument.FileName());
  return opened;
}

void TVelarinForm::RememberRecentFile(const std::string& FileName) {
  FRecentFiles = WithRecentFile(FRecentFiles, FileName);
  RefreshRecentMenu();
}

void TVelarinForm::RefreshRecentMenu() {
  FRecentMenu->clear();
  int number = 1;
  for (const std::string& file : FRecentFiles) {
    const QString name = QString::fromStdString(file);
    QAction* item = FRecentMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(name));
    connect(item, &QAction::triggered, this, [this, name] { OpenFile(name, TOpenSource::Menu); });
  }
  FRecentMenu->setEnabled(!FRecentMenu->isEmpty());
}

void TVelarinForm::Open1Click() {
  const QString name = QFileDialog::getOpenFileName(this, QString(), QString(), QString::fromLatin1(kOpenFilter));
  if (name.isEmpty()) return;
  OpenFile(name, TOpenSource::Menu);
}

void TVelarinForm::Validation1Click() {
  try {
    if (!FDocument.IsOpen()) {
      FPrompt.Show(TPromptKind::Error, "There is no file loaded.");
      return;
    }
    QString folder =
        FValidationModulesFolder.isEmpty() ? QCoreApplication::applicationDirPath() : FValidationModulesFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    // One run at a time: a window that runs is only brought forward.
    if (FValidationForm != nullptr && FValidationForm->Running()) {
      FValidationDock->raise();
      return;
    }
    CloseValidation();
    auto* form = new TMediaValidationForm(nullptr, FPrompt, folder.toStdString(), kAvcModuleKind, FDocument.FileName(),
                                          static_cast<int32_t>(FSettings.LastUsedModules));
    form->LoadValidationModules();
    connect(form, &QDialog::finished, this, &TVelarinForm::CloseValidation);
    connect(form, &TMediaValidationForm::FindingActivated, this, &TVelarinForm::ShowUnit);
    connect(form, &QWidget::windowTitleChanged, FValidationDock, &QWidget::setWindowTitle);
    FValidationForm = form;
    FValidationDock->setWindowTitle(form->windowTitle());
    FValidationDock->setWidget(form);
    FValidationDock->show();
    FValidationDock->raise();
  } catch (...) {
    Log("Error in TForm1.Validation1Click call...");
  }
}

void TVelarinForm::CloseValidation() {
  if (FValidationForm == nullptr) return;
  FSettings.LastUsedModules = static_cast<uint32_t>(FValidationForm->LastUsedModulesMask());
  TMediaValidationForm* form = std::exchange(FValidationForm, nullptr);
  FValidationDock->hide();
  FValidationDock->setWidget(nullptr);
  form->hide();
  // Its Close button may be what asked: it goes once that handler has returned.
  form->deleteLater();
}

void TVelarinForm::ScheduleSelectedPack() { FSelectionTimer->start(); }

void TVelarinForm::UpdateSelectedPack(bool MarkInHex) {
  try {
    FSelectionTimer->stop();
    const int32_t row = FListView->SelectedRow();
    if (row < 0) return;
    TWaitCursor hourglass;
    TPackSelection selection;
    FTreeModel->BeginChange();
    const bool hasUnit = row < FDocument.Page().Count;
    FTreeOffset = hasUnit ? FDocument.Page().Packs[row].Offset : -1;
    if (hasUnit)
      FDecoder.UpdatePack(FDocument.Page().Packs[row].Offset, FTree, selection);
    else
      FTree.Clear();  // a row without a unit clears the tree
    FTreeModel->EndChange();
    FHexView->ClearElement();
    // A frame picked in the graph is selected there already, its view kept.
    // Its picture too: the graph asked for the frame's preview already.
    if (hasUnit && MarkInHex) {
      FFrameDiagramForm->SelectFrameIndex(FDocument.Page().Packs[row].Offset);
      FVideoPreview->UpdatePreview(FDocument.Page().Packs[row].Offset);
    }
    if (hasUnit) FPictureTimelineForm->SelectPictureAt(FDocument.Page().Packs[row].Offset);
    ExpandMarked(FTreeView, *FTreeModel, FTree);
    FStatus->SetSelection(hasUnit ? FDocument.Page().Packs[row].Offset : -1);
    if (MarkInHex && selection.Offset >= 0) {
      FHexView->RefreshFileData(selection.Offset);
      FHexView->SetSelection(selection.Offset, selection.Length);
    }
  } catch (...) {
    Log("Error in TForm1.UpdatePack call...");
  }
}

void TVelarinForm::FileShrank(int64_t OpenedSize) {
  // A page that began beyond what is left starts again at the top.
  if (FNavigator.CurrentPosition() >= FDocument.FileSize()) FNavigator.Reset();
  FNavigator.Refresh();
  RefreshList();
  SyncScrollBar();
  FHexView->RefreshFileData(-1);
  const int32_t row = FListView->SelectedRow();
  if (row >= FDocument.Page().Count && FDocument.Page().Count > 0) FListView->SelectRow(FDocument.Page().Count - 1);
  UpdateSelectedPack();
  FPrompt.Show(TPromptKind::Warning, ShrinkMessage(FDocument.FileName(), OpenedSize, FDocument.FileSize()));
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
  ScheduleSelectedPack();
  return true;
}

void TVelarinForm::ListKeyUp() {
  // The tree follows the keyboard at once when the key is released.
  if (FSelectionTimer->isActive()) UpdateSelectedPack();
}

bool TVelarinForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == windowHandle() && Event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    windowHandle()->removeEventFilter(this);
    QMetaObject::invokeMethod(this, &TVelarinForm::OpenCommandLineFile, Qt::QueuedConnection);
  }
  // The validation dock closes like the window's Close button, never while it runs.
  if (Watched == FValidationDock && Event->type() == QEvent::Close) {
    if (FValidationForm != nullptr && FValidationForm->Running()) {
      Event->ignore();
      return true;
    }
    CloseValidation();
  }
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
  FSelectionTimer->stop();  // no row is selected: the tree keeps the last unit
}

bool TVelarinForm::EditValue(TNodeId Node, const QString& Value) {
  int64_t value = 0;
  const std::string name(FTree.Name(Node));
  if (!ParseEditValue(Value.toStdString(), value)) {
    FPrompt.Show(TPromptKind::Warning, name + " takes a number, not \"" + Value.toStdString() + "\".");
    return false;
  }
  std::string message;
  if (!FEdits) {
    FEdits = std::make_unique<TStreamEdit>();
    const std::string work = (std::filesystem::temp_directory_path() /
                              ("velarin-edits-" + std::to_string(QCoreApplication::applicationPid()) + ".264"))
                                 .string();
    if (!FEdits->Begin(FDocument.FileName(), work, message)) {
      FEdits.reset();
      FPrompt.Show(TPromptKind::Error, message);
      return false;
    }
  }
  TWaitCursor hourglass;
  if (!FEdits->Set(FTreeOffset, name, value, message)) {
    FPrompt.Show(TPromptKind::Warning, message + ".");
    return false;
  }
  const int32_t count = FEdits->Count();
  statusBar()->showMessage(QString::fromStdString(name + " = " + std::to_string(value) + " kept for the edited copy (" +
                                                  std::to_string(count) + (count == 1 ? " edit" : " edits") +
                                                  "); Tools > Save Edited Copy... writes it"));
  return true;
}

void TVelarinForm::SaveEditedCopy() {
  if (!FEdits || FEdits->Count() == 0) {
    FPrompt.Show(TPromptKind::Information, "No value was edited in the tree.");
    return;
  }
  RunSaveEditedCopyCommand(this, FDocument, FEdits->Work(), FPrompt, DocumentSwitch());
}

void TVelarinForm::ShowNodeBits(TNodeId Node) {
  if (Node < 0 || Node >= FTree.Count() || !FTree.Place(Node).Known()) {
    FHexView->ClearElement();
    statusBar()->clearMessage();
    return;
  }
  const TBitPlace& place = FTree.Place(Node);
  FHexView->MarkElement(place.FirstBit, place.EndBit,
                        FDecoder.PreventionBytesIn(place.FirstBit / 8, (place.EndBit + 7) / 8));
  statusBar()->showMessage(QString::fromStdString(ElementPlaceText(FTree.Name(Node), place)));
}

void TVelarinForm::SelectNodeAtByte(int64_t Offset) {
  if (FDecoder.IsPreventionByte(Offset)) {
    FTreeView->setCurrentIndex(QModelIndex());  // no node: the mark goes
    statusBar()->showMessage(QString::fromStdString(PreventionByteText(Offset)));
    return;
  }
  const TNodeId node = FTree.NodeHolding(8 * Offset, 8 * Offset + 8);
  if (node == kNoNode) {
    statusBar()->showMessage(QString::fromStdString(NoElementText(Offset)));
    return;
  }
  const QModelIndex index = FTreeModel->IndexOf(node);
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) FTreeView->expand(up);
  FTreeView->setCurrentIndex(index);
  FTreeView->scrollTo(index);
}

bool TVelarinForm::SelectByOffset(int64_t Offset, int64_t Length) {
  try {
    if (!FDocument.IsOpen()) return false;
    const int32_t row = FNavigator.ShowOffset(Offset);
    RefreshList();
    SyncScrollBar();
    FListView->SelectRow(row);
    FHexView->RefreshFileData(Offset);
    FHexView->SetSelection(Offset, Length);
    FVideoPreview->UpdateFramePreview(Offset);
    UpdateSelectedPack(false);
    return true;
  } catch (...) {
    Log("Error in SelectByOffsetFunc call...");
    return false;
  }
}

TDocumentSwitch TVelarinForm::DocumentSwitch() {
  return {[this] { return FDocument.FileName(); }, [this] { UnloadFile(); },
          [this](const std::string& FileName, bool UnsecureLoad) { return LoadFile(FileName, UnsecureLoad); },
          [this] {
            return TListPlace{FNavigator.CurrentPosition(), FListView->SelectedRow()};
          },
          [this](const TListPlace& Place) { RestoreListPlace(Place); }};
}

std::optional<int64_t> TVelarinForm::SelectedFrameNumber() const {
  const std::optional<TNALPack> selected = SelectedPack();
  TH264MapperThread* mapper = FDocument.Mapper();
  if (!selected || mapper == nullptr) return std::nullopt;
  // Numbered as the frame graph numbers its bars.
  TGraphList frames = TGraphList::FramesOf(*mapper);
  frames.Update();
  return frames.IndexOfOffset(selected->Offset);
}

void TVelarinForm::RestoreListPlace(const TListPlace& Place) {
  if (!FDocument.IsOpen()) return;
  FNavigator.MoveTo(Place.PageOffset);
  RefreshList();
  SyncScrollBar();
  const int32_t count = FDocument.Page().Count;
  if (Place.SelectedRow >= 0 && count > 0) FListView->SelectRow(std::min(Place.SelectedRow, count - 1));
  UpdateSelectedPack();
}

std::optional<TNALPack> TVelarinForm::SelectedPack() const {
  const int32_t row = FListView->SelectedRow();
  if (row < 0 || row >= FDocument.Page().Count) return std::nullopt;
  return FDocument.Page().Packs[row];
}

void TVelarinForm::ShowStreamGraph(int32_t ListType) {
  const std::optional<TNALPack> selected = SelectedPack();
  ShowDock(FGraphDock, FFrameDiagramForm.get(), [&] {
    OpenStreamGraph(
        *FFrameDiagramForm, ListType, FDocument.IsOpen() ? FDocument.Mapper() : nullptr, StreamTimeline(),
        [this](int32_t Index) { return SelectGraphTarget(Index); },
        selected ? std::optional<int64_t>(selected->Offset) : std::nullopt, FFrameDiagramListType);
  });
}

void TVelarinForm::ShowPictureTimeline(bool Show) {
  if (!Show && !FPictureTimelineForm->isVisible()) return;
  const auto handOver = [this] {
    FPictureTimelineForm->SetStream(StreamTimeline(), [this](int64_t Offset, int64_t Size) {
      const bool moved = SelectByOffset(Offset, static_cast<int32_t>(std::min<int64_t>(Size, INT32_MAX)));
      // The list does not tell the graph of a move it did not start: the
      // picture graphs follow the table's pick here, as they follow the list.
      if (moved) FFrameDiagramForm->SelectFrameIndex(Offset);
      return moved;
    });
    FPictureTimelineForm->show();
  };
  if (Show)
    ShowDock(FTimelineDock, FPictureTimelineForm.get(), handOver);
  else
    handOver();
  if (const std::optional<TNALPack> selected = SelectedPack()) FPictureTimelineForm->SelectPictureAt(selected->Offset);
}

std::shared_ptr<TStreamTimeline> TVelarinForm::StreamTimeline() {
  const TH264MapperThread* mapper = FDocument.IsOpen() ? FDocument.Mapper() : nullptr;
  if (mapper == nullptr) return nullptr;
  if (FStreamTimeline == nullptr) FStreamTimeline = std::make_shared<TStreamTimeline>(FDocument.FileName(), *mapper);
  return FStreamTimeline;
}

bool TVelarinForm::SelectGraphTarget(int32_t Index) {
  const std::optional<TGraphTarget> target = StreamGraphTarget(*FFrameDiagramForm, Index);
  return target && SelectByOffset(target->Offset, target->Length);
}

void TVelarinForm::FindPrevNAL(int32_t NALUnitType) {
  TWaitCursor hourglass;
  if (FNavigator.FindPrevNAL(NALUnitType, FListView->SelectedRow(), FDecoder, FPrompt)) {
    RefreshList();
    SyncScrollBar();
    FListView->setFocus();
    FListView->SelectRow(0);
  }
  if (FDocument.IsOpen()) UpdateSelectedPack();
}

void TVelarinForm::GoTo() {
  if (!FDocument.IsOpen()) {
    FPrompt.Show(TPromptKind::Information, "No file loaded.");
    return;
  }
  bool accepted = false;
  const QString text = QInputDialog::getText(this, QStringLiteral("Go To"),
                                             QStringLiteral("Offset (0x1F40), unit index (12) or frame (f30):"),
                                             QLineEdit::Normal, QString(), &accepted);
  if (accepted) GoToText(text.toStdString());
}

bool TVelarinForm::GoToText(const std::string& Text) {
  const std::optional<TGoToTarget> target = ParseGoToTarget(Text);
  std::optional<int64_t> offset;
  if (target) offset = GoToOffset(FDocument, FDecoder, *target);
  if (!offset) {
    FPrompt.Show(TPromptKind::Information, "Not found");
    return false;
  }
  ShowUnit(*offset);
  return true;
}

void TVelarinForm::ConnectPictureView() {
  FVideoPreview->SetMacroblockSource([this](int64_t SliceOffset) -> std::shared_ptr<const TPictureMacroblocks> {
    if (!FDocument.IsOpen() || FDocument.Mapper() == nullptr) return nullptr;
    auto macroblocks = std::make_shared<TPictureMacroblocks>();
    if (!ReadPictureMacroblocksAt(FDocument.File(), *FDocument.Mapper(), SliceOffset, *macroblocks)) return nullptr;
    return macroblocks;
  });
  connect(FPictureView, &TPictureView::OverlaysChanged, this,
          [this](TOverlaySet Overlays) { FVideoPreview->SetOverlays(Overlays); });
  connect(FVideoPreview.get(), &TVideoPreview::PreviewUpdated, FPictureView, &TPictureView::Refresh);
  connect(FPreview, &TPreviewImage::MacroblockClicked, this, &TVelarinForm::ShowMacroblock);
}

void TVelarinForm::ShowMacroblock(int64_t SliceOffset, int32_t MbAddr) {
  const TPictureMacroblocks* macroblocks = FPreview->Macroblocks();
  if (!FDocument.IsOpen() || macroblocks == nullptr) return;
  const auto placed = std::find_if(macroblocks->All().begin(), macroblocks->All().end(), [&](const auto& p) {
    return p.Offset == SliceOffset && p.Mb.mb_addr == MbAddr;
  });
  if (placed == macroblocks->All().end()) return;
  const TPlacedMacroblock chosen = *placed;  // the picture is asked for again below
  ShowUnit(SliceOffset);
  // The slice's macroblocks open in the tree, with the chosen one selected.
  const QString prefix = QStringLiteral("macroblock_layer( ) #%1 ").arg(MbAddr);
  for (TNodeId node = 0; node < FTree.Count(); ++node) {
    if (FTree.Text(node).rfind("slice_data( )", 0) != 0) continue;
    const QModelIndex sliceData = FTreeModel->IndexOf(node);
    if (FTreeModel->canFetchMore(sliceData)) FTreeModel->fetchMore(sliceData);
    FTreeView->expand(sliceData);
    // The macroblock nodes come in parts: further ones are read until the chosen one is there.
    for (size_t looked = 0;;) {
      const std::vector<TNodeId>& children = FTree.Children(node);
      for (; looked < children.size(); ++looked) {
        if (!QString::fromStdString(FTree.Text(children[looked])).startsWith(prefix)) continue;
        FTreeView->setCurrentIndex(FTreeModel->IndexOf(children[looked]));
        FTreeView->scrollTo(FTreeModel->IndexOf(children[looked]));
        break;
      }
      if (looked < children.size() || !FTreeModel->HasMore(sliceData)) break;
      FTreeModel->FetchNext(sliceData);
      if (FTree.Children(node).size() == looked) break;  // nothing more came
    }
    break;
  }
  const TByteRange bytes = MacroblockBytes(FDocument.File(), SliceOffset, chosen.Mb.first_bit, chosen.Mb.bits);
  if (bytes.Length > 0) {
    FHexView->RefreshFileData(bytes.Offset);
    FHexView->SetSelection(bytes.Offset, bytes.Length);
  }
}

void TVelarinForm::ShowUnit(int64_t Offset) {
  if (!FDocument.IsOpen()) return;
  const int32_t row = FNavigator.ShowOffset(Offset);
  RefreshList();
  SyncScrollBar();
  FListView->setFocus();
  FListView->SelectRow(row);
  UpdateSelectedPack();
}

void TVelarinForm::FindNextNAL(int32_t NALUnitType) {
  FLastFindType = NALUnitType;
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

void TVelarinForm::CopyTreeNode() {
  const QModelIndex current = FTreeView->currentIndex();
  if (current.isValid()) QApplication::clipboard()->setText(current.data(TSyntaxTreeModel::NodeTextRole).toString());
}

void TVelarinForm::CopyTree() { QApplication::clipboard()->setText(QString::fromStdString(TreeClipboardText(FTree))); }

}  // namespace velarin::gui

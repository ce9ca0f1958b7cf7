// TVelarinForm, the main window: the NAL list of the open document with its
// own scroll bar, the syntax tree of the selected unit, the hex view, the
// menus and pop-up menus, the stream editing tools, and the docks of the
// preview, the frame/GOP and picture graphs and the picture table. It translates events into calls of the core
// (document, page navigator, unit decoder, open flow, tools, settings) and
// shows what they answer.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/stream_timeline.h"
#include "document/open_flow.h"
#include "document/open_generated_file.h"
#include "document/pack_decoder.h"
#include "document/page_navigation.h"
#include "document/settings_values.h"
#include "document/stream_edit.h"
#include "document/velarin_document.h"
#include "syntax/syntax_tree.h"
#include "tool_run_state.h"

class QDockWidget;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollBar;
class QSplitter;
class QTimer;
class QTreeView;

namespace velarin::gui {

class THexView;
class TFrameDiagramFrm;
class TMediaValidationForm;
class TPictureTimelineFrm;
class TNALListView;
class TProportionalSplitter;
class TStatusPanel;
class TNALPageModel;
class TPictureView;
class TPreviewImage;
class TShrinkWatch;
class TSyntaxTreeModel;
class TVideoPreview;

class TVelarinForm : public QMainWindow, public TDocumentHost {
  Q_OBJECT
 public:
  explicit TVelarinForm(TPrompt& Prompt, QWidget* Parent = nullptr);
  ~TVelarinForm() override;

  // The file the first show opens, as given on the command line.
  void SetCommandLineFile(const QString& FileName) { FCommandLineFile = FileName; }

  // TDocumentHost: the window's own load and unload.
  bool LoadFile(const std::string& FileName, bool UnsecureLoad) override;
  bool UnloadFile() override;
  bool TryDemuxFile(const std::string& FileName, bool& Cancelled) override;
  // Another way to offer a container for extraction than the stream dialog (tests).
  void SetTryDemux(std::function<bool(const std::string&, bool&)> TryDemux) { FTryDemux = std::move(TryDemux); }

  // Where the Validation command finds its modules; the program's folder unless a test says otherwise.
  void SetValidationModulesFolder(const QString& Folder) { FValidationModulesFolder = Folder; }
  // Tools → Validation: the "Media Validation" window on the open file, docked.
  void Validation1Click();
  // The validation window open now, null when none is.
  TMediaValidationForm* ValidationForm() const { return FValidationForm; }
  QDockWidget* ValidationDock() const { return FValidationDock; }
  // Moves the list to the unit at Offset, selects it and decodes it.
  void ShowUnit(int64_t Offset);

  // Opens a file as the Open command, the command line or a drop does.
  bool OpenFile(const QString& FileName, TOpenSource Source);
  // Moves the list to Offset, selects row 0 and marks Length bytes there in
  // the hex view; the graph window calls this for the frame or GOP it picks.
  bool SelectByOffset(int64_t Offset, int64_t Length);

  // Menu and pop-up actions by object name ("Open1", "FindNextIDR1",
  // "HexEditSelectedAU1", "ExtractSelectedAU1", "RemoveSEI1", "RemoveAUD1",
  // "RemovenonIDRSlices1", "RemoveSPS1", "RemovePPS1", "StreamFrameGraph1",
  // "StreamGOPGraph1", "CheckForUpdates1", "Copy1", "Copy2", ...).
  QAction* Action(const QString& ObjectName) const;

  TVelarinDocument& Document() { return FDocument; }
  const TSyntaxTree& Tree() const { return FTree; }
  const TViewerSettings& Settings() const { return FSettings; }
  TNALListView* ListView() const { return FListView; }
  QTreeView* TreeView() const { return FTreeView; }
  QScrollBar* ListScrollBar() const { return FListScrollBar; }
  QPlainTextEdit* HexEdit() const { return FHexEdit; }
  THexView* HexView() const { return FHexView; }
  TPreviewImage* PreviewImage() const { return FPreview; }
  TPictureView* PictureView() const { return FPictureView; }
  // The decoder of the open document, the preview and the decoding commands.
  TVideoPreview* VideoPreview() const { return FVideoPreview.get(); }
  QMenu* ListPopup() const { return FListPopup; }
  QMenu* RecentMenu() const { return FRecentMenu; }
  const std::vector<std::string>& RecentFiles() const { return FRecentFiles; }
  TStatusPanel* StatusPanel() const { return FStatus; }
  // The graph window, created hidden with the window and kept for its lifetime.
  TFrameDiagramFrm* FrameDiagramForm() const { return FFrameDiagramForm.get(); }
  TPictureTimelineFrm* PictureTimelineForm() const { return FPictureTimelineForm.get(); }
  // The docks of the graph, the picture table and the preview.
  QDockWidget* GraphDock() const { return FGraphDock; }
  QDockWidget* TimelineDock() const { return FTimelineDock; }
  QDockWidget* PreviewDock() const { return FPreviewDock; }
  QDockWidget* HexDock() const { return FHexDock; }
  // 0 when the graph window shows frames, 1 when it shows GOPs.
  int32_t FrameDiagramListType() const { return FFrameDiagramListType; }

  // Decodes the selected row into the tree; MarkInHex false keeps the hex
  // view's highlight (a frame picked in the graph window stays marked).
  void UpdateSelectedPack(bool MarkInHex = true);
  void CopyList();
  void CopyTree();
  // The text of the tree's current node alone.
  void CopyTreeNode();
  void FindNextNAL(int32_t NALUnitType);
  // Shift+F3: the nearest unit of the last searched type before the selection.
  void FindPrevNAL(int32_t NALUnitType);
  // Marks the bits of the tree's node in the hex view and says where they
  // lie in the status bar (a node without a place clears the mark).
  void ShowNodeBits(TNodeId Node);
  // A byte clicked in the hex view: selects the deepest node whose bits hold
  // it, or says that it is an emulation-prevention byte or no element's.
  void SelectNodeAtByte(int64_t Offset);
  // An element's value typed in the tree: kept for the edited copy when the
  // edit changes that element alone, else refused with a message that says why.
  bool EditValue(TNodeId Node, const QString& Value);
  // Writes the edited copy (Tools > Save Edited Copy...).
  void SaveEditedCopy();
  int32_t EditCount() const { return FEdits ? FEdits->Count() : 0; }
  // Ctrl+G: asks for an offset, a unit index or a frame number and goes there.
  void GoTo();
  bool GoToText(const std::string& Text);

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void BuildDocks();
  void ConnectPictureView();
  // A click on a macroblock of the preview: its slice in the list and the
  // tree, its node selected, its bytes marked in the hex view.
  void ShowMacroblock(int64_t SliceOffset, int32_t MbAddr);
  QDockWidget* AddDock(QWidget* Content, const char* Name, Qt::DockWidgetArea Area,
                       Qt::Orientation Orientation = Qt::Horizontal);
  // Opens Dock if it was closed and lets Show fill its panel Content.
  void ShowDock(QDockWidget* Dock, QWidget* Content, const std::function<void()>& Show);
  // Sizes the graph and the picture table docked below when they first open.
  void FitBottomDocks();
  // Closes the validation window, keeping its checked modules for the next time.
  void CloseValidation();
  QAction* AddAction(QMenu* Menu, const QString& Text, const QString& Name, bool Enabled = true);
  void FormShow();
  void OpenCommandLineFile();
  void RefreshCaption();
  void RefreshList();
  void SyncScrollBar();
  void RowsCountChanged();
  bool ListKeyDown(QKeyEvent* Event);
  void ListKeyUp();
  void ScrollBarActionEnded();
  // The tree and hex view follow the selected row once rapid moves (held
  // keys, wheel turns) pause, so that paging never waits for a decode.
  void ScheduleSelectedPack();
  void Open1Click();
  // The File menu's recent files, kept with the settings ("RecentFiles").
  void RememberRecentFile(const std::string& FileName);
  void RefreshRecentMenu();
  // Runs a stream tool with the commands that would interfere disabled.
  void RunTool(const std::function<void()>& Tool);
  // Whether the window was asked to close during the running tool.
  std::function<bool()> ClosingQuery();
  void LoadSettings();
  // The window's size and place: fitted to the screen on a first start, the
  // stored ones pulled back onto a screen otherwise.
  void PlaceWindow(bool FirstStart);
  void SaveSettings();
  // The window's own unload and load, for the tools that switch or reload the document.
  TDocumentSwitch DocumentSwitch();
  // The list back at a place it stood before a reload.
  void RestoreListPlace(const TListPlace& Place);
  // A copy of the selected row's unit, when a row with a unit is selected.
  std::optional<TNALPack> SelectedPack() const;
  // The frame list's index of the frame holding the selected unit, the graph's "Frame #".
  std::optional<int64_t> SelectedFrameNumber() const;
  // ListType 0 "Stream Frame Graph", 1 "Stream GOP Graph".
  void ShowStreamGraph(int32_t ListType);
  // Where a bar picked in the graph window sends the list and the hex view.
  bool SelectGraphTarget(int32_t Index);
  // The file shrank while it was indexed: the views show what is left, and the user is told.
  void FileShrank(int64_t OpenedSize);
  // Shows the "Picture Timeline" window on the open stream (Show false: only
  // hands a shown one the stream's timeline).
  void ShowPictureTimeline(bool Show);
  // The open stream's picture timeline, shared by the picture graphs and the
  // Picture Timeline window; made on first use, null without a stream.
  std::shared_ptr<TStreamTimeline> StreamTimeline();

  TPrompt& FPrompt;
  TVelarinDocument FDocument;
  TPackDecoder FDecoder;
  TPageNavigator FNavigator;
  TSyntaxTree FTree;
  int64_t FTreeOffset = -1;  // of the unit the tree shows
  // The values edited in the tree, on a working copy of the file.
  std::unique_ptr<TStreamEdit> FEdits;
  QString FEditsWork;
  TViewerSettings FSettings;
  std::function<bool(const std::string&, bool&)> FTryDemux;
  QString FCommandLineFile;
  QString FValidationModulesFolder;
  bool FShown = false;
  QTimer* FSelectionTimer = nullptr;
  TStatusPanel* FStatus = nullptr;
  QMenu* FRecentMenu = nullptr;
  std::vector<std::string> FRecentFiles;
  bool FClosed = false;
  TToolRunState FToolRun;
  int32_t FLastFindType = -1;  // the type of the last Find Next, for F3 and Shift+F3

  TNALPageModel* FPageModel = nullptr;
  TSyntaxTreeModel* FTreeModel = nullptr;
  TProportionalSplitter* FSplitter = nullptr;
  QWidget* FHexPanel = nullptr;
  TNALListView* FListView = nullptr;
  QScrollBar* FListScrollBar = nullptr;
  QTreeView* FTreeView = nullptr;
  QPlainTextEdit* FHexEdit = nullptr;
  QScrollBar* FHexScrollBar = nullptr;
  THexView* FHexView = nullptr;
  TPreviewImage* FPreview = nullptr;
  TPictureView* FPictureView = nullptr;
  QMenu* FListPopup = nullptr;
  QMenu* FTreePopup = nullptr;
  QDockWidget* FPreviewDock = nullptr;
  QDockWidget* FHexDock = nullptr;
  QDockWidget* FGraphDock = nullptr;
  QDockWidget* FTimelineDock = nullptr;
  QDockWidget* FValidationDock = nullptr;
  bool FFitNewDocks = true;  // no stored layout sized the docks
  TMediaValidationForm* FValidationForm = nullptr;
  TShrinkWatch* FShrinkWatch = nullptr;
  // Its list refers to the document's indexer: it is given no list before the
  // indexer goes, and it is destroyed before the document.
  std::unique_ptr<TFrameDiagramFrm> FFrameDiagramForm;
  std::unique_ptr<TPictureTimelineFrm> FPictureTimelineForm;
  // Refers to the document's indexer like the windows that share it.
  std::shared_ptr<TStreamTimeline> FStreamTimeline;
  int32_t FFrameDiagramListType = 0;
  std::unique_ptr<TVideoPreview> FVideoPreview;
};

}  // namespace velarin::gui

// TVelarinForm, the main window: the NAL list of the open document with its
// own scroll bar, the syntax tree of the selected unit, the hex view and the
// preview area, the menus and pop-up menus, the stream editing tools and the
// floating frame/GOP graph window. It translates events into calls of the core
// (document, page navigator, unit decoder, open flow, tools, settings) and
// shows what they answer.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

#include "document/open_flow.h"
#include "document/open_generated_file.h"
#include "document/pack_decoder.h"
#include "document/page_navigation.h"
#include "document/settings_values.h"
#include "document/velarin_document.h"
#include "syntax/syntax_tree.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollBar;
class QSplitter;
class QTreeView;

namespace velarin::gui {

class THexView;
class TFrameDiagramFrm;
class TPictureTimelineFrm;
class TNALListView;
class TNALPageModel;
class TSyntaxTreeModel;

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
  // The way a container is offered for extraction (none until demultiplexing exists).
  void SetTryDemux(std::function<bool(const std::string&, bool&)> TryDemux) { FTryDemux = std::move(TryDemux); }

  // Opens a file as the Open command, the command line or a drop does.
  bool OpenFile(const QString& FileName, TOpenSource Source);
  // Moves the list to Offset, selects row 0 and marks Length bytes there in
  // the hex view; the graph window calls this for the frame or GOP it picks.
  bool SelectByOffset(int64_t Offset, int32_t Length);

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
  QLabel* PreviewLabel() const { return FPreview; }
  QMenu* ListPopup() const { return FListPopup; }
  // The graph window, created hidden with the window and kept for its lifetime.
  TFrameDiagramFrm* FrameDiagramForm() const { return FFrameDiagramForm.get(); }
  TPictureTimelineFrm* PictureTimelineForm() const { return FPictureTimelineForm.get(); }
  // 0 when the graph window shows frames, 1 when it shows GOPs.
  int32_t FrameDiagramListType() const { return FFrameDiagramListType; }

  void UpdateSelectedPack();
  void CopyList();
  void CopyTree();
  void FindNextNAL(int32_t NALUnitType);

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildControls();
  void BuildMenus();
  QAction* AddAction(QMenu* Menu, const QString& Text, const QString& Name, bool Enabled = true);
  void FormShow();
  void RefreshCaption();
  void RefreshList();
  void SyncScrollBar();
  void RowsCountChanged();
  bool ListKeyDown(QKeyEvent* Event);
  void ListKeyUp();
  void ScrollBarActionEnded();
  void Open1Click();
  void LoadSettings();
  void SaveSettings();
  QString PreviewText() const;
  // The window's own unload and load, for the tools that switch or reload the document.
  TDocumentSwitch DocumentSwitch();
  // A copy of the selected row's unit, when a row with a unit is selected.
  std::optional<TNALPack> SelectedPack() const;
  // ListType 0 "Stream Frame Graph", 1 "Stream GOP Graph".
  void ShowStreamGraph(int32_t ListType);
  // Where a bar picked in the graph window sends the list and the hex view.
  bool SelectGraphTarget(int32_t Index);
  // Shows the "Picture Timeline" window on the open stream (Show false: only restarts a shown one).
  void ShowPictureTimeline(bool Show);

  TPrompt& FPrompt;
  TVelarinDocument FDocument;
  TPackDecoder FDecoder;
  TPageNavigator FNavigator;
  TSyntaxTree FTree;
  TViewerSettings FSettings;
  std::function<bool(const std::string&, bool&)> FTryDemux;
  QString FCommandLineFile;
  bool FShown = false;
  bool FClosed = false;

  TNALPageModel* FPageModel = nullptr;
  TSyntaxTreeModel* FTreeModel = nullptr;
  QSplitter* FSplitter = nullptr;
  TNALListView* FListView = nullptr;
  QScrollBar* FListScrollBar = nullptr;
  QTreeView* FTreeView = nullptr;
  QPlainTextEdit* FHexEdit = nullptr;
  QScrollBar* FHexScrollBar = nullptr;
  THexView* FHexView = nullptr;
  QLabel* FPreview = nullptr;
  QMenu* FListPopup = nullptr;
  QMenu* FTreePopup = nullptr;
  // Its list refers to the document's indexer: it is given no list before the
  // indexer goes, and it is destroyed before the document.
  std::unique_ptr<TFrameDiagramFrm> FFrameDiagramForm;
  std::unique_ptr<TPictureTimelineFrm> FPictureTimelineForm;
  int32_t FFrameDiagramListType = 0;
};

}  // namespace velarin::gui

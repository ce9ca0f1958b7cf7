/*
 * Maps a list type from 0 to 4 onto a caption and a log line, and drives the graph window from
 * that. OpenStreamGraph closes the window when a different graph was shown, hands it a picture
 * timeline or a frame or GOP list, records the shown type and selects the given offset.
 * ReloadStreamGraph and ClearStreamGraph replace the window's data when a stream opens or closes.
 * StreamGraphTarget asks the window, or its list, where a bar leads.
 */
#include "stream_graph_commands.h"

#include <array>
#include <memory>

#include "index/h264_mapper_thread.h"
#include "log.h"

namespace velarin::gui {
namespace {

std::unique_ptr<TGraphList> ListOf(TH264MapperThread& Mapper, int32_t ListType) {
  // List type 1 builds the GOP list; every other type that reaches this function builds the frame
  // list.
  return std::make_unique<TGraphList>(ListType == 1 ? TGraphList::GOPsOf(Mapper) : TGraphList::FramesOf(Mapper));
}

std::shared_ptr<TStreamTimeline> TimelineOf(const TH264MapperThread& Mapper, std::shared_ptr<TStreamTimeline> Shared) {
  // A shared timeline is passed on as it is. Only when there is none is a timeline built from the
  // mapper's file name and index.
  return Shared != nullptr ? std::move(Shared) : std::make_shared<TStreamTimeline>(Mapper.FileName(), Mapper);
}

// Captions of the graphs by list type, and the log line of a command that failed.
struct TGraphCommand {
  const char* Caption;
  const char* Failure;
};
// The table is indexed by ListType, so its entries must stay in the order of the list types 0 to
// 4.
constexpr std::array<TGraphCommand, 5> kGraphCommands{{
    {"Stream Frame Graph", "Error in TForm1.FrameInspector1Click call..."},
    {"Stream GOP Graph", "Error in TForm1.GOPInspector1Click call..."},
    {"Bitrate Graph", "Error in TForm1.BitrateGraph1Click call..."},
    {"CPB Buffer Graph", "Error in TForm1.CPBBufferGraph1Click call..."},
    {"QP Graph", "Error in TForm1.QPGraph1Click call..."},
}};

}  // namespace

void OpenStreamGraph(TFrameDiagramFrm& Form, int32_t ListType, TH264MapperThread* Mapper,
                     std::shared_ptr<TStreamTimeline> Timeline, TFrameDiagram::TSelectFunc SelectByOffsetFunc,
                     std::optional<int64_t> SelectedRowOffset, int32_t& FrameDiagramListType) {
  // An out-of-range type returns before any table lookup or change to the window.
  if (ListType < 0 || ListType >= static_cast<int32_t>(kGraphCommands.size())) return;
  const TGraphCommand& command = kGraphCommands[static_cast<size_t>(ListType)];
  try {
    // Closing the window when the graph changes lets it show afresh. Asking again for the graph
    // already shown keeps the window as it is.
    if (FrameDiagramListType != ListType) Form.close();
    // A null mapper hands the window null data, which stands for no open file.
    if (IsPictureGraph(ListType))
      Form.SetPictureGraphForm(Mapper != nullptr ? TimelineOf(*Mapper, std::move(Timeline)) : nullptr,
                               std::move(SelectByOffsetFunc), ListType, command.Caption);
    else
      Form.SetFrameDiagramForm(Mapper != nullptr ? ListOf(*Mapper, ListType) : nullptr, std::move(SelectByOffsetFunc),
                               ListType, command.Caption, "Frame #");
    // The type is recorded only after the window has taken the data; if an exception is thrown,
    // the previous type stays.
    FrameDiagramListType = ListType;
    if (!Form.isVisible()) Form.show();
    if (SelectedRowOffset.has_value()) Form.SelectFrameIndex(*SelectedRowOffset);
  } catch (...) {
    Log(command.Failure);
  }
}

void ReloadStreamGraph(TFrameDiagramFrm& Form, TH264MapperThread& Mapper, std::shared_ptr<TStreamTimeline> Timeline,
                       int32_t FrameDiagramListType) {
  if (IsPictureGraph(FrameDiagramListType))
    Form.SetTimeline(TimelineOf(Mapper, std::move(Timeline)));
  else
    Form.SetList(ListOf(Mapper, FrameDiagramListType));
  Form.RefreshForm();
}

void ClearStreamGraph(TFrameDiagramFrm& Form) {
  Form.SetList(nullptr);
  Form.SetTimeline(nullptr);
  Form.ClearForm();
}

std::optional<TGraphTarget> StreamGraphTarget(const TFrameDiagramFrm& Form, int32_t Index) {
  // Picture graphs answer from the window itself. A list graph whose list is null has no target.
  if (Form.ShowsPictures()) return Form.PictureTarget(Index);
  TGraphList* list = Form.List();
  if (list == nullptr) return std::nullopt;
  return list->Target(Index);
}

}  // namespace velarin::gui

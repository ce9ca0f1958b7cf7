// The main window's side of the graph window: the Tools, Stream Graph
// commands (frame, GOP, bitrate, CPB buffer and QP graphs), handing the window a new stream's list, clearing it when
// the stream closes, and where a selected bar sends the main window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "frame_diagram_form.h"
#include "graphs/graph_list.h"

namespace velarin {
class TH264MapperThread;
}

namespace velarin::gui {

// Opens the frame graph (ListType 0, "Stream Frame Graph"), the GOP graph
// (1, "Stream GOP Graph"), the "Bitrate Graph" (2), the "CPB Buffer Graph" (3)
// or the "QP Graph" (4) of Mapper's stream (null: no file open). The picture
// graphs show Timeline, the stream's shared picture timeline (null: a
// timeline of the graph's own).
// Switching from the other graph closes the window first, so it shows afresh
// with bar 0 selected. FrameDiagramListType remembers the graph shown;
// SelectedRowOffset is the offset of the NAL list's selected row, if any.
void OpenStreamGraph(TFrameDiagramFrm& Form, int32_t ListType, TH264MapperThread* Mapper,
                     std::shared_ptr<TStreamTimeline> Timeline, TFrameDiagram::TSelectFunc SelectByOffsetFunc,
                     std::optional<int64_t> SelectedRowOffset, int32_t& FrameDiagramListType);
// A new stream was loaded: the window takes its list (or Timeline, as above)
// of the kind it shows.
void ReloadStreamGraph(TFrameDiagramFrm& Form, TH264MapperThread& Mapper, std::shared_ptr<TStreamTimeline> Timeline,
                       int32_t FrameDiagramListType);
// The stream was closed.
void ClearStreamGraph(TFrameDiagramFrm& Form);
// Where SelectByOffsetFunc(Index) goes: the offset of the frame (GOP,
// picture), and the length to select in the hex view, the frame's size (the
// GOP's first frame's, the picture's).
std::optional<TGraphTarget> StreamGraphTarget(const TFrameDiagramFrm& Form, int32_t Index);

}  // namespace velarin::gui

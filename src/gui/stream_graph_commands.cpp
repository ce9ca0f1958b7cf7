#include "stream_graph_commands.h"

#include <memory>

#include "log.h"

namespace velarin::gui {
namespace {

std::unique_ptr<TGraphList> ListOf(TH264MapperThread& Mapper, int32_t ListType) {
  return std::make_unique<TGraphList>(ListType == 1 ? TGraphList::GOPsOf(Mapper) : TGraphList::FramesOf(Mapper));
}

}  // namespace

void OpenStreamGraph(TFrameDiagramFrm& Form, int32_t ListType, TH264MapperThread* Mapper,
                     TFrameDiagram::TSelectFunc SelectByOffsetFunc, std::optional<int64_t> SelectedRowOffset,
                     int32_t& FrameDiagramListType) {
  try {
    std::unique_ptr<TGraphList> list = Mapper != nullptr ? ListOf(*Mapper, ListType) : nullptr;
    if (FrameDiagramListType != ListType) Form.close();
    Form.SetFrameDiagramForm(std::move(list), std::move(SelectByOffsetFunc), ListType,
                             ListType == 1 ? "Stream GOP Graph" : "Stream Frame Graph", "Frame #");
    FrameDiagramListType = ListType;
    if (!Form.isVisible()) Form.show();
    if (SelectedRowOffset.has_value()) Form.SelectFrameIndex(*SelectedRowOffset);
  } catch (...) {
    Log(ListType == 1 ? "Error in TForm1.GOPInspector1Click call..." : "Error in TForm1.FrameInspector1Click call...");
  }
}

void ReloadStreamGraph(TFrameDiagramFrm& Form, TH264MapperThread& Mapper, int32_t FrameDiagramListType) {
  Form.SetList(ListOf(Mapper, FrameDiagramListType));
  Form.RefreshForm();
}

void ClearStreamGraph(TFrameDiagramFrm& Form) {
  Form.SetList(nullptr);
  Form.ClearForm();
}

std::optional<TGraphTarget> StreamGraphTarget(const TFrameDiagramFrm& Form, int32_t Index) {
  TGraphList* list = Form.List();
  if (list == nullptr) return std::nullopt;
  return list->Target(Index);
}

}  // namespace velarin::gui

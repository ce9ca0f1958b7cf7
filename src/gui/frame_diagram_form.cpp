/*
 * Hosts the graph window: either the frame or GOP bar chart, fed by TFrameDiagram, or the picture
 * chart, fed by a picture graph built from a stream timeline, together with a scroll bar, zoom
 * buttons and read-only detail fields. Each user action (click, scroll, zoom, key, wheel or
 * schedule choice) goes to whichever model ShowsPictures() selects, and ShowState then copies that
 * model's view and details back into the controls. A timer keeps refreshing while the model
 * reports unfinished work. For pictures it polls the timeline and rebuilds the graph when the
 * picture count or readiness has changed. Controls sit at fixed pixel positions, shifted by how
 * far the window has grown past its default size.
 */
#include "frame_diagram_form.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <optional>

#include "frame_chart.h"
#include "graphs/graph_fields.h"
#include "log.h"
#include "picture_chart.h"

namespace velarin::gui {
namespace {

// Default client size; the chart and the scroll bar grow with the window, the
// controls below them move with its bottom edge.
constexpr int kDefaultWidth = 685;
// Row positions below are given for this height; ArrangeFields adds the difference between the
// actual height and this one.
constexpr int kDefaultHeight = 324;
constexpr int kMinimumHeight = 210;
constexpr int kFieldHeight = 22;
constexpr int kOffsetFieldWidth = 125;
// Rows at the default height: a window 424 pixels tall puts the first row at 362.
constexpr int kFirstRow = 262;
constexpr int kSecondRow = 292;
constexpr int kFontPixels = 11;
constexpr int kScheduleFieldWidth = 160;
constexpr int kMinValueFieldWidth = 120;
constexpr int kFieldTextMargins = 8;  // a line edit's room on both sides of its text
// One second between refreshes; RefreshPictures drops the interval to 0 while the timeline is
// behind.
constexpr int kTimerInterval = 1000;

struct TKeyBinding {
  int Key;
  TGraphKey GraphKey;
};
// Only these keys are taken over by the graph; any other key reaches the control that has focus.
constexpr std::array<TKeyBinding, 8> kKeyBindings{{
    {Qt::Key_Up, TGraphKey::Up},
    {Qt::Key_Left, TGraphKey::Left},
    {Qt::Key_Down, TGraphKey::Down},
    {Qt::Key_Right, TGraphKey::Right},
    {Qt::Key_PageUp, TGraphKey::PageUp},
    {Qt::Key_PageDown, TGraphKey::PageDown},
    {Qt::Key_Home, TGraphKey::Home},
    {Qt::Key_End, TGraphKey::End},
}};

// nullopt tells the event filter to let the key through.
std::optional<TGraphKey> GraphKeyOf(int Key) {
  for (const TKeyBinding& binding : kKeyBindings)
    if (binding.Key == Key) return binding.GraphKey;
  return std::nullopt;
}

}  // namespace

TFrameDiagramFrm::TFrameDiagramFrm(QWidget* Parent) : QWidget(Parent) {
  setObjectName("FrameDiagramFrm");
  resize(kDefaultWidth, kDefaultHeight);
  // Docked below the list, the chart gives up height first; the fields keep theirs.
  setMinimumSize(kDefaultWidth, kMinimumHeight);
  // The field positions are fixed in pixels; a small font keeps every label
  // clear of its field and the 18 characters of an offset inside theirs.
  QFont small = font();
  small.setPixelSize(kFontPixels);
  setFont(small);

  // The chart keeps a reference to FDiagram and reads it at each paint, so ShowState only needs to
  // call update.
  Chart1 = new TFrameChart(FDiagram, this);
  Chart2 = new TPictureChart(FPictureGraph, this);
  Chart2->hide();
  ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
  ScrollBar1->setObjectName("ScrollBar1");
  // An empty range until ShowState sets it from the model.
  ScrollBar1->setRange(0, 0);
  ScrollBar1->setPageStep(TGraphView::kScrollLargeChange);
  lbStart = AddLabel("lbStart", "0");
  lbStart->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbEnd = AddLabel("lbEnd", "39");
  btnZoomIn = new QPushButton("+", this);
  btnZoomIn->setObjectName("btnZoomIn");
  btnZoomOut = new QPushButton("-", this);
  btnZoomOut->setObjectName("btnZoomOut");

  lbOffset = AddLabel("lbOffset", "Offset");
  edOffset = AddField("edOffset");
  lbSize = AddLabel("lbSize", "Size");
  edSize = AddField("edSize");
  lbFrame = AddLabel("lbFrame", "Frame #");
  edFrame = AddField("edFrame");
  lbGOP = AddLabel("lbGOP", "GOP #");
  edGOP = AddField("edGOP");
  lbType = AddLabel("lbType", "Type");
  edType = AddField("edType");
  lbGOPFrameIdx = AddLabel("lbGOPFrameIdx", "First Frame Index");
  edGOPFrameIdx = AddField("edGOPFrameIdx");
  lbGOPFrameCount = AddLabel("lbGOPFrameCount", "Frame Count");
  edGOPFrameCount = AddField("edGOPFrameCount");
  lbValue = AddLabel("lbValue", "Value");
  edValue = AddField("edValue");
  lbSchedule = AddLabel("lbSchedule", "SchedSelIdx");
  cbSchedule = new QComboBox(this);
  cbSchedule->setObjectName("cbSchedule");
  QFont type_font = edType->font();
  type_font.setPixelSize(33);
  edType->setFont(type_font);
  edType->setAlignment(Qt::AlignCenter);

  FFormTimer.setInterval(kTimerInterval);
  connect(&FFormTimer, &QTimer::timeout, this, [this] {
    SetTimer(ShowsPictures() ? RefreshPictures() : FDiagram.TimerTick());
    ShowState();
  });
  // The chart reports a bottom-axis value, and the diagram decides which bar it selects.
  connect(Chart1, &TFrameChart::Clicked, this, [this](double x) {
    FDiagram.ClickAt(x);
    ShowState();
  });
  connect(Chart2, &TPictureChart::Clicked, this,
          [this](int64_t Index) { PictureSelected(FPictureGraph.SelectFromIndex(Index, 0)); });
  // ShowState sets the value under a QSignalBlocker, so this runs only for a move that ShowState
  // did not make, and it cannot loop.
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int position) {
    if (ShowsPictures())
      FPictureGraph.ScrollTo(position);
    else
      FDiagram.ScrollTo(position);
    ShowState();
  });
  connect(btnZoomIn, &QPushButton::clicked, this, [this] {
    if (ShowsPictures())
      FPictureGraph.ZoomIn();
    else
      FDiagram.ZoomIn();
    ShowState();
  });
  connect(btnZoomOut, &QPushButton::clicked, this, [this] {
    if (ShowsPictures())
      FPictureGraph.ZoomOut();
    else
      FDiagram.ZoomOut();
    ShowState();
  });
  connect(cbSchedule, &QComboBox::currentIndexChanged, this, [this](int Index) {
    // An index of -1, sent when the list is emptied, is ignored.
    if (Index >= 0) SetSchedule(Index);
  });

  // One key handler for the window and all its controls, and the wheel as keys.
  installEventFilter(this);
  // The filter is installed only on the children that exist now, and every control is created
  // above this line.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  ArrangeFields(0);
  PlaceControls();
}

QLabel* TFrameDiagramFrm::AddLabel(const char* Name, const QString& Text) {
  auto* label = new QLabel(Text, this);
  label->setObjectName(Name);
  return label;
}

QLineEdit* TFrameDiagramFrm::AddField(const char* Name) {
  auto* field = new QLineEdit(this);
  field->setObjectName(Name);
  field->setReadOnly(true);
  field->setFocusPolicy(Qt::ClickFocus);  // not in the tab order
  QPalette face = field->palette();
  // The base is given the button face colour, so read-only fields look different from editable
  // ones.
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  field->setPalette(face);
  return field;
}

void TFrameDiagramFrm::ArrangeFields(int32_t FormType) {
  const QFontMetrics metrics(font());
  // Label widths are measured in the form's font, so ArrangeGraphFields can place each field after
  // its label for the given form type.
  const TGraphLabelWidths widths{
      metrics.horizontalAdvance(lbFrame->text()),       metrics.horizontalAdvance(lbGOP->text()),
      metrics.horizontalAdvance(lbGOPFrameIdx->text()), metrics.horizontalAdvance(lbGOPFrameCount->text()),
      metrics.horizontalAdvance(lbValue->text()),       metrics.horizontalAdvance(lbSchedule->text())};
  const TGraphFieldLayout layout = ArrangeGraphFields(FormType, widths);
  struct TPlaced {
    QWidget* Widget;
    const TFieldPlace& Place;
    int Row;
    int Width;
  };
  const int label_width = 0;  // labels take the width of their text
  // Wide enough for "0x" and 16 digits in the font in use.
  const int offset_width = std::max(kOffsetFieldWidth, metrics.horizontalAdvance("0x0000000000000000") + 8);
  // The largest of 120, the room to the window's right edge less 8, and the current text's width:
  // the field fills out to the edge and grows with its text.
  const int value_width = std::max({kMinValueFieldWidth, width() - layout.edValue.X - 8, ValueFieldWidth()});
  const std::array<TPlaced, 18> placed{{
      {lbOffset, layout.lbOffset, kFirstRow, label_width},
      {edOffset, layout.edOffset, kFirstRow, offset_width},
      {lbSize, layout.lbSize, kSecondRow, label_width},
      {edSize, layout.edSize, kSecondRow, offset_width},
      {lbFrame, layout.lbFrame, kFirstRow, label_width},
      {edFrame, layout.edFrame, kFirstRow, kGraphNumberFieldWidth},
      {lbGOP, layout.lbGOP, kSecondRow, label_width},
      {edGOP, layout.edGOP, kSecondRow, kGraphNumberFieldWidth},
      {lbType, layout.lbType, kFirstRow, label_width},
      {edType, layout.edType, kFirstRow, 80},
      {lbGOPFrameIdx, layout.lbGOPFrameIdx, kFirstRow, label_width},
      {edGOPFrameIdx, layout.edGOPFrameIdx, kFirstRow, kGraphNumberFieldWidth},
      {lbGOPFrameCount, layout.lbGOPFrameCount, kSecondRow, label_width},
      {edGOPFrameCount, layout.edGOPFrameCount, kSecondRow, kGraphNumberFieldWidth},
      {lbValue, layout.lbValue, kFirstRow, label_width},
      {edValue, layout.edValue, kFirstRow, value_width},
      {lbSchedule, layout.lbSchedule, kSecondRow, label_width},
      {cbSchedule, layout.cbSchedule, kSecondRow, kScheduleFieldWidth},
  }};
  // The growth past the default height; rows move down with the bottom edge, so 100 extra pixels
  // move both rows down by 100.
  const int bottom = height() - kDefaultHeight;
  for (const TPlaced& p : placed) {
    // A width of 0 marks a label, which is sized to its text plus one pixel.
    const int w = p.Width > 0 ? p.Width : metrics.horizontalAdvance(static_cast<QLabel*>(p.Widget)->text()) + 1;
    const int h = p.Widget == edType ? 48 : kFieldHeight;
    p.Widget->setGeometry(p.Place.X, p.Row + bottom, w, h);
    // The layout decides which fields a form type shows; the hidden ones keep a geometry anyway.
    p.Widget->setVisible(p.Place.Visible);
  }
}

int TFrameDiagramFrm::ValueFieldWidth() const {
  // The frame is counted on both sides of the text.
  const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edValue);
  return edValue->fontMetrics().horizontalAdvance(edValue->text()) + frame + kFieldTextMargins;
}

void TFrameDiagramFrm::FitValueField() {
  // The values of a picture ("before removal, ... after, underflow") are
  // longer than the window's first width: the window grows, never cuts them.
  const int needed = edValue->x() + ValueFieldWidth() + 8;
  // The minimum width only grows here; switching graphs resets it to the default. A hidden value
  // field never widens the window.
  if (!edValue->isHidden() && needed > minimumWidth()) setMinimumWidth(needed);
  ArrangeFields(FFormType);
}

void TFrameDiagramFrm::PlaceControls() {
  // The growth past the default size; a window 785 pixels wide gives a chart 738 pixels wide.
  const int dw = width() - kDefaultWidth;
  const int dh = height() - kDefaultHeight;
  Chart1->setGeometry(8, 8, 638 + dw, 220 + dh);
  // Both charts share one rectangle, and only the one in use is shown.
  Chart2->setGeometry(Chart1->geometry());
  Chart1->setVisible(!ShowsPictures());
  Chart2->setVisible(ShowsPictures());
  btnZoomIn->setGeometry(652 + dw, 8, 25, 25);
  btnZoomOut->setGeometry(652 + dw, 38, 25, 25);
  // The row's height follows the scroll bar's own size hint.
  const int bar_height = ScrollBar1->sizeHint().height();
  lbStart->setGeometry(4, 234 + dh, 48, bar_height);
  ScrollBar1->setGeometry(56, 234 + dh, 571 + dw, bar_height);
  lbEnd->setGeometry(631 + dw, 234 + dh, 52, bar_height);
  ArrangeFields(FFormType);
}

bool TFrameDiagramFrm::SetFrameDiagramForm(std::unique_ptr<TGraphList> List, TFrameDiagram::TSelectFunc SelectFunc,
                                           int32_t FormType, const QString& FormCaption, const QString& FrameString) {
  // Any exception makes the call return false; the steps already done stay done.
  try {
    FDiagram.SetFrameDiagramForm(std::move(List), std::move(SelectFunc), FormType);
    FFormType = FormType;
    // Leaving picture mode drops the timeline and empties the picture graph.
    FTimeline.reset();
    FPictureGraph.Clear();
    FFormTimer.setInterval(kTimerInterval);
    setMinimumWidth(kDefaultWidth);  // no values to make room for
    setWindowTitle(FormCaption);
    lbFrame->setText(FormType == 0 ? FrameString : QString("GOP #"));
    // A failed field layout is only logged; the controls are still placed and the call still
    // succeeds.
    try {
      ArrangeFields(FormType);
    } catch (...) {
      Log(FormType == 0 ? "Error in TFrameDiagramFrm.ViewAsVideoForm call..."
                        : "Error in TFrameDiagramFrm.ViewAsCustomForm call...");
    }
    PlaceControls();
    return true;
  } catch (...) {
    return false;
  }
}

bool TFrameDiagramFrm::SetPictureGraphForm(std::shared_ptr<TStreamTimeline> Timeline,
                                           TFrameDiagram::TSelectFunc SelectFunc, int32_t FormType,
                                           const QString& FormCaption) {
  try {
    FDiagram.SetList(nullptr);  // the frame and GOP lists are not needed meanwhile
    FFormType = FormType;
    // Kept for PictureSelected, which reports each picture chosen.
    FPictureSelect = std::move(SelectFunc);
    SetTimeline(std::move(Timeline));
    setMinimumWidth(kDefaultWidth);  // this graph's values widen it again as they need
    setWindowTitle(FormCaption);
    lbFrame->setText(QStringLiteral("Picture #"));
    PlaceControls();
    // Shown already (the same graph chosen again): the new timeline starts now.
    if (isVisible()) RefreshForm();
    return true;
  } catch (...) {
    return false;
  }
}

void TFrameDiagramFrm::SetTimeline(std::shared_ptr<TStreamTimeline> Timeline) {
  FTimeline = std::move(Timeline);
  // Zeroed build counters make the next RefreshPictures rebuild once the new timeline has pictures
  // or is ready.
  FPictureGraph.Clear();
  FPicturesBuilt = 0;
  FReadyBuilt = false;
  FSchedule = 0;
  // Blocked so that emptying the list does not reach SetSchedule.
  const QSignalBlocker blocker(cbSchedule);
  cbSchedule->clear();
}

void TFrameDiagramFrm::SetList(std::unique_ptr<TGraphList> List) { FDiagram.SetList(std::move(List)); }

void TFrameDiagramFrm::RefreshForm() {
  if (ShowsPictures()) {
    // The graph is emptied and its counters reset, so RefreshPictures builds it afresh.
    FPictureGraph.Clear();
    FPicturesBuilt = 0;
    FReadyBuilt = false;
    SetTimer(RefreshPictures());
  } else {
    SetTimer(FDiagram.RefreshForm());
  }
  ShowState();
}

void TFrameDiagramFrm::ClearForm() {
  FDiagram.ClearForm();
  FPictureGraph.Clear();
  ShowState();
}

void TFrameDiagramFrm::SelectFrameIndex(int64_t Offset) {
  if (ShowsPictures()) {
    // An offset that matches no picture leaves the selection unchanged.
    if (const std::optional<int64_t> index = FPictureGraph.IndexOfOffset(Offset))
      FPictureGraph.SelectFromIndex(*index, 0);
  } else {
    FDiagram.SelectFrameIndex(Offset);
  }
  ShowState();
}

void TFrameDiagramFrm::SelectFrameFromIndex(int32_t Index, int32_t Interval) {
  if (ShowsPictures()) {
    PictureSelected(FPictureGraph.SelectFromIndex(Index, Interval));
    return;
  }
  FDiagram.SelectFrameFromIndex(Index, Interval);
  ShowState();
}

std::optional<TGraphTarget> TFrameDiagramFrm::PictureTarget(int32_t Index) const {
  // Outside picture mode, or with an index out of range, there is no target.
  if (!ShowsPictures() || Index < 0 || Index >= FPictureGraph.Count()) return std::nullopt;
  const TGraphPoint& point = FPictureGraph.Data().Points[static_cast<size_t>(Index)];
  return TGraphTarget{point.Offset, point.Size};
}

void TFrameDiagramFrm::SetSchedule(int32_t Schedule) {
  // Choosing the current schedule again does nothing, so no rebuild is made.
  if (Schedule == FSchedule) return;
  FSchedule = Schedule;
  // Only the CPB buffer graph depends on the schedule; the other kinds just refresh their display.
  if (FFormType == static_cast<int32_t>(TPictureGraphKind::CpbBuffer)) RebuildPictures();
  ShowState();
}

bool TFrameDiagramFrm::RefreshPictures() {
  if (FTimeline == nullptr) return false;
  // Each tick advances the timeline by kUnitsPerStep; a true result sets the interval to 0 below,
  // so the timer fires again at once.
  const bool behind = FTimeline->Update(TStreamTimeline::kUnitsPerStep);
  // The graph is rebuilt only when the picture count or readiness has changed since the last
  // build.
  if (FTimeline->PictureCount() != FPicturesBuilt || FTimeline->Ready() != FReadyBuilt) RebuildPictures();
  FFormTimer.setInterval(behind ? 0 : kTimerInterval);
  // True while the timeline is not ready, which keeps the timer running.
  return !FTimeline->Ready();
}

void TFrameDiagramFrm::RebuildPictures() {
  // Without a timeline or a builder there is nothing to build, and the previous graph stays.
  const TPictureTimelineBuilder* builder = FTimeline != nullptr ? FTimeline->Builder() : nullptr;
  if (builder == nullptr) return;
  QStringList names;
  for (const THrdSchedule& schedule : GetHrdSchedules(*builder))
    names << QString::fromStdString(ScheduleName(schedule, builder->Timing()));
  QStringList shown;
  for (int i = 0; i < cbSchedule->count(); ++i) shown << cbSchedule->itemText(i);
  // The list is rebuilt only when the schedule names change, so each rebuild does not reset the
  // user's choice; a schedule that no longer exists falls back to 0.
  if (names != shown) {
    const QSignalBlocker blocker(cbSchedule);
    cbSchedule->clear();
    cbSchedule->addItems(names);
    if (FSchedule >= names.size()) FSchedule = 0;
    cbSchedule->setCurrentIndex(FSchedule);
  }
  // The whole graph is rebuilt from the builder each time, for the current kind and schedule.
  FPictureGraph.SetData(
      BuildPictureGraph(static_cast<TPictureGraphKind>(FFormType), *builder, static_cast<size_t>(FSchedule)));
  FPicturesBuilt = FTimeline->PictureCount();
  FReadyBuilt = FTimeline->Ready();
  // Like the frame graph, the first picture is selected once there is one.
  if (!FPictureGraph.HasSelection()) FPictureGraph.SelectFromIndex(0, 0);
}

void TFrameDiagramFrm::PictureSelected(bool Selected) {
  if (Selected && FPictureSelect && FTimeline != nullptr)
    FPictureSelect(static_cast<int32_t>(std::min<int64_t>(FPictureGraph.LastIndex(), INT32_MAX)));
  ShowState();
}

void TFrameDiagramFrm::ShowPictureState() {
  {
    const QSignalBlocker blocker(ScrollBar1);
    // The picture graph counts in 64 bits; the range is clamped to what the scroll bar's int can
    // hold.
    ScrollBar1->setRange(0, static_cast<int>(std::clamp<int64_t>(FPictureGraph.ScrollMax(), 0, INT32_MAX)));
    ScrollBar1->setValue(static_cast<int>(std::min<int64_t>(FPictureGraph.First(), INT32_MAX)));
  }
  lbStart->setText(QString::number(FPictureGraph.First()));
  // The last visible index: First 0 with Span 40 gives 39, and it is never shown below 0.
  lbEnd->setText(QString::number(std::max<int64_t>(FPictureGraph.First() + FPictureGraph.Span() - 1, 0)));
  const TGraphDetails details = FPictureGraph.Details();
  edOffset->setText(QString::fromStdString(details.Offset));
  edSize->setText(QString::fromStdString(details.Size));
  edFrame->setText(QString::fromStdString(details.Frame));
  edType->setText(QString::fromStdString(details.Type));
  QPalette type_palette = edType->palette();
  type_palette.setColor(QPalette::Text, ToQColor(details.TypeColour));
  edType->setPalette(type_palette);
  edValue->setText(QString::fromStdString(FPictureGraph.ValueText()));
  // Run after the new value is set, so the width is measured from that text.
  FitValueField();
  Chart2->update();
}

void TFrameDiagramFrm::SetTimer(bool Running) {
  // A running timer is not restarted, so ticks stay evenly spaced.
  if (Running && !FFormTimer.isActive()) FFormTimer.start();
  if (!Running) FFormTimer.stop();
}

void TFrameDiagramFrm::ShowState() {
  if (ShowsPictures()) {
    ShowPictureState();
    return;
  }
  const TGraphView& view = FDiagram.View();
  {
    const QSignalBlocker blocker(ScrollBar1);
    // Blocked so that setting the range and position does not call back into ScrollTo.
    ScrollBar1->setRange(0, view.ScrollMax());
    ScrollBar1->setValue(view.ScrollPosition());
  }
  lbStart->setText(QString::fromStdString(FDiagram.StartText()));
  lbEnd->setText(QString::fromStdString(FDiagram.EndText()));
  const TGraphDetails& details = FDiagram.Details();
  edOffset->setText(QString::fromStdString(details.Offset));
  edSize->setText(QString::fromStdString(details.Size));
  edFrame->setText(QString::fromStdString(details.Frame));
  edGOP->setText(QString::fromStdString(details.GOP));
  edType->setText(QString::fromStdString(details.Type));
  QPalette type_palette = edType->palette();
  type_palette.setColor(QPalette::Text, ToQColor(details.TypeColour));
  edType->setPalette(type_palette);
  edGOPFrameIdx->setText(QString::fromStdString(details.GOPFrameIndex));
  edGOPFrameCount->setText(QString::fromStdString(details.GOPFrameCount));
  Chart1->update();
}

void TFrameDiagramFrm::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (Event->spontaneous()) return;  // restored from minimised: nothing new to show
  // A programmatic show restarts the refresh for the graph in use.
  SetTimer(ShowsPictures() ? RefreshPictures() : FDiagram.FormShow());
  ShowState();
}

void TFrameDiagramFrm::GraphKeyDown(TGraphKey Key) {
  if (ShowsPictures()) {
    PictureSelected(FPictureGraph.KeyDown(Key));
    return;
  }
  FDiagram.KeyDown(Key);
  ShowState();
}

QSize TFrameDiagramFrm::sizeHint() const { return {kDefaultWidth, kDefaultHeight}; }

void TFrameDiagramFrm::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // Every control is repositioned from the new size.
  PlaceControls();
}

bool TFrameDiagramFrm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress) {
    const std::optional<TGraphKey> key = GraphKeyOf(static_cast<QKeyEvent*>(Event)->key());
    // Unmapped keys return false, so the watched control still gets them.
    if (!key.has_value()) return false;
    GraphKeyDown(*key);
    return true;
  }
  if (Event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(Event);
    // Every wheel turn is consumed as a graph key; Ctrl is passed on, so it can choose a different
    // key.
    GraphKeyDown(WheelToGraphKey(wheel->angleDelta().y(), wheel->modifiers().testFlag(Qt::ControlModifier)));
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

}  // namespace velarin::gui

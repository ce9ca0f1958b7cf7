#include "picture_view.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include "decoder/macroblock_summary.h"

namespace velarin::gui {
namespace {

// The zoom box's choices: 0 fits the picture.
constexpr double kZooms[] = {0, 1, 2, 4, 8, 16};

QString Swatch(TColour C, const QString& Name) {
  return QStringLiteral("<span style=\"background-color:#%1%2%3\">&nbsp;&nbsp;&nbsp;</span>&nbsp;%4")
      .arg(C.R, 2, 16, QLatin1Char('0'))
      .arg(C.G, 2, 16, QLatin1Char('0'))
      .arg(C.B, 2, 16, QLatin1Char('0'))
      .arg(Name.toHtmlEscaped());
}

// A heat map's scale: its low end, five steps of colour, its high end.
QString Scale(const QString& Name, THeatRange Range) {
  QString text = Name + QStringLiteral(" %1 ").arg(Range.Low);
  for (int step = 0; step <= 4; ++step) text += Swatch(HeatColour(step / 4.0), QString());
  return text + QStringLiteral(" %1").arg(Range.High);
}

}  // namespace

TPictureView::TPictureView(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("PictureView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  FToolBar = new QToolBar;
  FToolBar->setObjectName(QStringLiteral("OverlayBar"));
  for (const TOverlayInfo& info : velarin::Overlays()) {
    QAction* action = FToolBar->addAction(QString::fromLatin1(info.Label));
    action->setObjectName(QStringLiteral("Overlay_") + QString::fromLatin1(info.Name));
    action->setCheckable(true);
    connect(action, &QAction::toggled, this, [this] {
      TOverlaySet set = 0;
      for (const auto& [overlay, a] : FActions)
        if (a->isChecked()) set |= overlay;
      FImage->SetOverlays(set);
      Refresh();
      emit OverlaysChanged(set);
    });
    FActions[info.Overlay] = action;
  }
  FToolBar->addSeparator();
  FZoom = new QComboBox;
  FZoom->setObjectName(QStringLiteral("ZoomBox"));
  for (const double zoom : kZooms)
    FZoom->addItem(zoom == 0 ? QStringLiteral("Fit") : QStringLiteral("%1%").arg(zoom * 100));
  FToolBar->addWidget(FZoom);
  column->addWidget(FToolBar);
  FImage = new TPreviewImage;
  column->addWidget(FImage, 1);
  FLegend = new QLabel;
  FLegend->setObjectName(QStringLiteral("OverlayLegend"));
  FLegend->setTextFormat(Qt::RichText);
  FLegend->setWordWrap(true);
  column->addWidget(FLegend);
  FStatistics = new QLabel;
  FStatistics->setObjectName(QStringLiteral("PictureStatistics"));
  FStatistics->setWordWrap(true);
  FStatistics->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(FStatistics);
  connect(FZoom, &QComboBox::activated, this, &TPictureView::ZoomChosen);
  connect(FImage, &TPreviewImage::ZoomChanged, this, &TPictureView::ShowZoom);
  Refresh();
}

QAction* TPictureView::OverlayAction(const char* Name) const {
  for (const TOverlayInfo& info : velarin::Overlays())
    if (std::string(Name) == info.Name) return FActions.at(info.Overlay);
  return nullptr;
}

void TPictureView::SetOverlays(TOverlaySet Set) {
  for (const auto& [overlay, action] : FActions) action->setChecked((Set & overlay) != 0);
}

void TPictureView::ZoomChosen(int Index) {
  if (Index >= 0 && Index < static_cast<int>(std::size(kZooms))) FImage->SetZoom(kZooms[Index]);
}

void TPictureView::ShowZoom(double Zoom) {
  const auto found = std::find(std::begin(kZooms), std::end(kZooms), Zoom);
  if (found != std::end(kZooms))
    FZoom->setCurrentIndex(static_cast<int>(found - std::begin(kZooms)));
  else
    FZoom->setEditText(QStringLiteral("%1%").arg(Zoom * 100));
}

void TPictureView::Refresh() {
  const TOverlaySet set = FImage->Overlays();
  const TPictureMacroblocks* macroblocks = FImage->Macroblocks();
  QStringList legend;
  if (set & kOverlayTypes)
    for (int kind = 0; kind < static_cast<int>(TMbKind::Count); ++kind) {
      const TMbKindInfo& info = MbKindInfo(static_cast<TMbKind>(kind));
      legend << Swatch(info.Colour, QString::fromLatin1(info.Name));
    }
  if (set & kOverlayQp) legend << Scale(QStringLiteral("QP"), QpRange());
  if (set & kOverlayBits && macroblocks != nullptr) legend << Scale(QStringLiteral("bits"), BitsRange(*macroblocks));
  if (set & kOverlayGrid)
    legend << Swatch(kSliceColour, QStringLiteral("slice boundary"))
           << Swatch(kPairColour, QStringLiteral("MBAFF pair"));
  if (set & kOverlayVectors)
    legend << Swatch(kList0Colour, QStringLiteral("list 0")) << Swatch(kList1Colour, QStringLiteral("list 1"));
  if (set & kOverlayFields) legend << Swatch(kFieldColour, QStringLiteral("field macroblock"));
  FLegend->setText(legend.join(QStringLiteral("&nbsp;&nbsp; ")));
  FLegend->setVisible(!legend.isEmpty());
  const bool counts = set != 0 && macroblocks != nullptr && !macroblocks->All().empty();
  FStatistics->setText(counts ? QString::fromStdString(PictureStatisticsText(PictureStatistics(*macroblocks)))
                              : QString());
  FStatistics->setVisible(counts);
}

}  // namespace velarin::gui

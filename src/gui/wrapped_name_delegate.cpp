#include "wrapped_name_delegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTextLayout>
#include <QTreeView>
#include <algorithm>
#include <cmath>

#include "syntax_tree_model.h"

namespace velarin::gui {
namespace {

// A break after every underscore keeps the parts of a name readable; a part
// longer than the line still breaks where it must.
QString WithBreaks(QString Name) { return Name.replace(QLatin1Char('_'), QStringLiteral("_\u200B")); }

QTextOption WrapOption() {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

// Lays Text out in lines of Width; returns the height they take.
qreal LayOut(QTextLayout& Layout, qreal Width) {
  qreal height = 0;
  Layout.beginLayout();
  for (QTextLine line = Layout.createLine(); line.isValid(); line = Layout.createLine()) {
    line.setLineWidth(Width);
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  Layout.endLayout();
  return height;
}

int Depth(QModelIndex Index) {
  int depth = 0;
  for (Index = Index.parent(); Index.isValid(); Index = Index.parent()) ++depth;
  return depth;
}

int TextMargin(const QStyleOptionViewItem& Option) {
  const QWidget* widget = Option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

}  // namespace

TWrappedNameDelegate::TWrappedNameDelegate(QTreeView* View, TSyntaxTreeModel* Model)
    : QStyledItemDelegate(View), FView(View), FModel(Model) {}

bool TWrappedNameDelegate::IsWrappedName(const QModelIndex& Index) const {
  return Index.column() == TSyntaxTreeModel::kNameColumn && FModel->Tree().HasValue(FModel->NodeOf(Index));
}

int TWrappedNameDelegate::TextWidth(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  const int decoration = FView->rootIsDecorated() ? FView->indentation() : 0;
  const int cell = FView->header()->sectionSize(Index.column()) - decoration - Depth(Index) * FView->indentation();
  // Deep names in a very narrow column keep a few characters a line and
  // reach into the value column rather than stand one letter a line.
  return std::max(Option.fontMetrics.averageCharWidth() * 4, cell - 2 * TextMargin(Option));
}

QSize TWrappedNameDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  const QSize line = QStyledItemDelegate::sizeHint(Option, Index);
  if (!IsWrappedName(Index)) return line;
  QStyleOptionViewItem option = Option;
  initStyleOption(&option, Index);
  const int width = TextWidth(option, Index);
  if (option.fontMetrics.horizontalAdvance(option.text) <= width) return line;
  QTextLayout layout(WithBreaks(option.text), option.font);
  layout.setTextOption(WrapOption());
  const int height = static_cast<int>(std::ceil(LayOut(layout, width)));
  // The width asked for stays the name's whole width: the column fitting
  // reads it to know what the names would need.
  return {line.width(), line.height() - option.fontMetrics.height() + height};
}

void TWrappedNameDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                 const QModelIndex& Index) const {
  QStyleOptionViewItem option = Option;
  initStyleOption(&option, Index);
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const int margin = TextMargin(option);
  const QRect text = option.rect.adjusted(margin, 0, -margin, 0);
  const int width = TextWidth(option, Index);
  if (!IsWrappedName(Index) || option.fontMetrics.horizontalAdvance(option.text) <= width) {
    QStyledItemDelegate::paint(Painter, Option, Index);
    return;
  }
  const QString name = option.text;
  option.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &option, Painter, widget);
  QTextLayout layout(WithBreaks(name), option.font);
  layout.setTextOption(WrapOption());
  const qreal height = LayOut(layout, width);
  const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
  Painter->save();
  Painter->setPen(option.palette.color(
      group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  layout.draw(Painter, QPointF(text.left(), text.top() + (text.height() - height) / 2));
  Painter->restore();
}

}  // namespace velarin::gui

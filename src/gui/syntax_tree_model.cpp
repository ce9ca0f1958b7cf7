#include "syntax_tree_model.h"

#include <QColor>
#include <QFont>

#include "document/status_text.h"

namespace velarin::gui {
namespace {

const char* const kColumnCaptions[] = {"Name", "Value", "Bits"};

QString FromView(std::string_view Text) { return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())); }

}  // namespace

TSyntaxTreeModel::TSyntaxTreeModel(const TSyntaxTree& Tree, QObject* Parent)
    : QAbstractItemModel(Parent), FTree(Tree) {}

const std::vector<TNodeId>& TSyntaxTreeModel::ChildrenOf(const QModelIndex& Parent) const {
  return Parent.isValid() ? FTree.Children(static_cast<TNodeId>(Parent.internalId())) : FTree.TopLevel();
}

void TSyntaxTreeModel::SetFont(const QFont& Font) {
  FBoldFont = Font;
  FBoldFont.setBold(true);
}

QModelIndex TSyntaxTreeModel::IndexOf(TNodeId Node) const {
  if (Node < 0 || Node >= FTree.Count()) return {};
  return createIndex(FTree.IndexInParent(Node), 0, static_cast<quintptr>(Node));
}

QModelIndex TSyntaxTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
  const auto& children = ChildrenOf(Parent);
  if (Column < 0 || Column >= kColumnCount || Row < 0 || Row >= static_cast<int>(children.size())) return {};
  return createIndex(Row, Column, static_cast<quintptr>(children[Row]));
}

QModelIndex TSyntaxTreeModel::parent(const QModelIndex& Child) const {
  if (!Child.isValid()) return {};
  return IndexOf(FTree.Parent(static_cast<TNodeId>(Child.internalId())));
}

int TSyntaxTreeModel::rowCount(const QModelIndex& Parent) const { return static_cast<int>(ChildrenOf(Parent).size()); }

int TSyntaxTreeModel::columnCount(const QModelIndex&) const { return kColumnCount; }

bool TSyntaxTreeModel::hasChildren(const QModelIndex& Parent) const {
  return !ChildrenOf(Parent).empty() || canFetchMore(Parent);
}

bool TSyntaxTreeModel::canFetchMore(const QModelIndex& Parent) const {
  return Parent.isValid() && Parent.column() == 0 && FFill && FTree.IsDeferred(NodeOf(Parent)) &&
         (ChildrenOf(Parent).empty() || FNextWanted);
}

bool TSyntaxTreeModel::HasMore(const QModelIndex& Parent) const {
  return Parent.isValid() && FFill && FTree.IsDeferred(NodeOf(Parent)) && !ChildrenOf(Parent).empty();
}

void TSyntaxTreeModel::FetchNext(const QModelIndex& Parent) {
  FNextWanted = true;
  fetchMore(Parent.siblingAtColumn(0));
  FNextWanted = false;
}

void TSyntaxTreeModel::fetchMore(const QModelIndex& Parent) {
  if (!canFetchMore(Parent)) return;
  bool inserting = false;
  const int first = rowCount(Parent);
  FFill(NodeOf(Parent), [&](int32_t Count) {
    if (Count <= 0) return;
    beginInsertRows(Parent, first, first + Count - 1);
    inserting = true;
  });
  if (inserting) endInsertRows();
}

QVariant TSyntaxTreeModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section >= kColumnCount) return {};
  return QString::fromLatin1(kColumnCaptions[Section]);
}

bool TSyntaxTreeModel::IsEditable(TNodeId Node) const {
  const TBitPlace& place = FTree.Place(Node);
  return FEdit && place.Known() &&
         ((place.Code == TElementCode::Fixed && place.Bits <= 32) || place.Code == TElementCode::Ue ||
          place.Code == TElementCode::Se);
}

Qt::ItemFlags TSyntaxTreeModel::flags(const QModelIndex& Index) const {
  Qt::ItemFlags flags = QAbstractItemModel::flags(Index);
  if (Index.isValid() && Index.column() == kValueColumn && IsEditable(NodeOf(Index))) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TSyntaxTreeModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  if (Role != Qt::EditRole || !Index.isValid() || Index.column() != kValueColumn || !IsEditable(NodeOf(Index)))
    return false;
  return FEdit(NodeOf(Index), Value.toString().trimmed());
}

QVariant TSyntaxTreeModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid()) return {};
  const TNodeId node = NodeOf(Index);
  switch (Role) {
    case Qt::EditRole:
      // The number alone, without its meaning.
      return Index.column() == kValueColumn ? FromView(FTree.Value(node)).section(QLatin1Char(' '), 0, 0) : QVariant();
    case Qt::DisplayRole:
      switch (Index.column()) {
        case kNameColumn:
          return FromView(FTree.Name(node));
        case kValueColumn:
          return FromView(FTree.Value(node));
        default:
          return FromView(FTree.Bits(node));
      }
    case Qt::ToolTipRole:
      // A CABAC element's bits are not its code: its tooltip says what they are.
      if (FTree.Place(node).Code == TElementCode::Cabac)
        return QString::fromStdString(FTree.Text(node) + "\n" + ElementPlaceText(FTree.Name(node), FTree.Place(node)));
      return QString::fromStdString(FTree.Text(node));
    case NodeTextRole:
      return QString::fromStdString(FTree.Text(node));
    case Qt::FontRole:
      return FTree.IsBold(node) ? QVariant(FBoldFont) : QVariant();
    case Qt::ForegroundRole:
      // Values read past the end of the unit are not the stream's: dark red.
      return FTree.IsPastEnd(node) ? QVariant(QColor(0xB0, 0x10, 0x10)) : QVariant();
    case Qt::BackgroundRole:
      if (FTree.IndexInParent(node) % 2 == 0) return QColor(0xF6, 0xF6, 0xF6);
      return {};
    default:
      return {};
  }
}

}  // namespace velarin::gui

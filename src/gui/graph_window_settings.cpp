/*
 * Reads, applies and writes the graph window's saved position, size and shown-graph value through
 * QSettings. Reading leaves a value unset when its key is absent or cannot be turned into an
 * integer. Applying then keeps the window's current coordinate or extent for each unset value, so
 * a partial settings file moves or sizes only what it holds. Writing stores the live geometry and
 * a value that GraphShowingValue computes from visibility and list type.
 */
#include "graph_window_settings.h"

#include "graphs/graph_settings.h"

namespace velarin::gui {
namespace {

// Returns nullopt for an absent key or for one QVariant cannot convert to long long. Otherwise it
// narrows the number to T with a plain cast and no range check.
template <typename T>
std::optional<T> ReadNumber(const QSettings& Settings, const char* Name) {
  const QVariant value = Settings.value(Name);
  if (!value.isValid()) return std::nullopt;
  bool ok = false;
  const qlonglong number = value.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return static_cast<T>(number);
}

}  // namespace

TGraphWindowSettings ReadGraphWindowSettings(const QSettings& Settings) {
  TGraphWindowSettings values;
  values.Top = ReadNumber<int>(Settings, "FrameInspectorTop");
  values.Left = ReadNumber<int>(Settings, "FrameInspectorLeft");
  values.Height = ReadNumber<int>(Settings, "FrameInspectorHeight");
  values.Width = ReadNumber<int>(Settings, "FrameInspectorWidth");
  values.Showing = ReadNumber<int64_t>(Settings, "FrameInspectorShowing");
  return values;
}

// Starts from the current position and size, so each missing value keeps the window's present one.
// For example, with only Left = 40 set, the window moves to x 40 and keeps its current y.
void ApplyGraphWindowGeometry(QWidget& Window, const TGraphWindowSettings& Values) {
  QPoint position = Window.pos();
  if (Values.Left.has_value()) position.setX(*Values.Left);
  if (Values.Top.has_value()) position.setY(*Values.Top);
  Window.move(position);
  QSize size = Window.size();
  if (Values.Width.has_value()) size.setWidth(*Values.Width);
  if (Values.Height.has_value()) size.setHeight(*Values.Height);
  Window.resize(size);
}

void WriteGraphWindowSettings(QSettings& Settings, const QWidget& Window, int32_t ListType) {
  // Top and Left are stored as the window's y and x, under the same keys ReadGraphWindowSettings
  // reads back.
  Settings.setValue("FrameInspectorTop", Window.y());
  Settings.setValue("FrameInspectorLeft", Window.x());
  Settings.setValue("FrameInspectorWidth", Window.width());
  Settings.setValue("FrameInspectorHeight", Window.height());
  Settings.setValue("FrameInspectorShowing", GraphShowingValue(Window.isVisible(), ListType));
}

}  // namespace velarin::gui

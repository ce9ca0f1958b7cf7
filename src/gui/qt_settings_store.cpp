/*
 * Adapts QSettings to the core's settings interface. Numbers and texts are stored under their
 * names, and Read sorts each value it gets back into a TStoredValue marked as a number or as text.
 */
#include "qt_settings_store.h"

namespace velarin::gui {

TQtSettingsStore::TQtSettingsStore() : FSettings(QStringLiteral("Torvane"), QStringLiteral("Carnoval")) {}

std::optional<TStoredValue> TQtSettingsStore::Read(const std::string& Name) {
  const QVariant value = FSettings.value(QString::fromStdString(Name));
  // A name that was never written gives an invalid variant, which is reported as absent.
  if (!value.isValid()) return std::nullopt;
  TStoredValue stored;
  // Any signed or unsigned integer type counts as a number and is widened to 64 bits. A string
  // becomes text. Any other type is reported as absent.
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      stored.IsNumber = true;
      stored.Number = value.toLongLong();
      break;
    case QMetaType::QString:
      stored.Text = value.toString().toStdString();
      break;
    default:
      return std::nullopt;  // lists, byte arrays and the like are no setting of ours
  }
  return stored;
}

void TQtSettingsStore::WriteNumber(const std::string& Name, uint32_t Value) {
  FSettings.setValue(QString::fromStdString(Name), Value);
}

void TQtSettingsStore::WriteText(const std::string& Name, const std::string& Text) {
  FSettings.setValue(QString::fromStdString(Name), QString::fromStdString(Text));
}

// An absent key gives an invalid variant, which converts to an empty byte array.
QByteArray TQtSettingsStore::ReadLayout() { return FSettings.value(QStringLiteral("WindowLayout")).toByteArray(); }

void TQtSettingsStore::WriteLayout(const QByteArray& Layout) {
  FSettings.setValue(QStringLiteral("WindowLayout"), Layout);
}

}  // namespace velarin::gui

// The viewer's settings in QSettings (organisation "Torvane", application
// "Carnoval", the platform's native format).
#pragma once

#include <QSettings>

#include "document/settings_values.h"

namespace velarin::gui {

class TQtSettingsStore : public TSettingsStore {
 public:
  TQtSettingsStore();
  std::optional<TStoredValue> Read(const std::string& Name) override;
  void WriteNumber(const std::string& Name, uint32_t Value) override;
  void WriteText(const std::string& Name, const std::string& Text) override;
  // The docks' places and sizes ("WindowLayout"), as the main window saves them.
  QByteArray ReadLayout();
  void WriteLayout(const QByteArray& Layout);

 private:
  QSettings FSettings;
};

}  // namespace velarin::gui

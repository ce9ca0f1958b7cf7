/*
 * Builds the About box's rich text and shows it in a standard message box; the Qt and FFmpeg
 * versions are read from the running libraries each time the text is built.
 */
#include "about_box.h"

#include <QMessageBox>

extern "C" {
#include <libavutil/avutil.h>
}

namespace velarin::gui {

QString AboutText() {
  // avutil_version packs the major, minor and micro numbers into one integer; the AV_VERSION
  // macros take it apart for the last three placeholders.
  const unsigned avutil = avutil_version();
  return QStringLiteral(
             "<p><b>Velarin %1</b><br>An analyser of H.264/AVC elementary streams.</p>"
             "<p>Qt %2, under the GNU Lesser General Public License version 3.<br>"
             "FFmpeg %3 (libavutil %4.%5.%6), under the GNU Lesser General Public License version 2.1 or "
             "later.</p>")
      .arg(QStringLiteral(VELARIN_VERSION), QString::fromLatin1(qVersion()), QString::fromUtf8(av_version_info()))
      .arg(AV_VERSION_MAJOR(avutil))
      .arg(AV_VERSION_MINOR(avutil))
      .arg(AV_VERSION_MICRO(avutil));
}

void ShowAboutBox(QWidget* Parent) { QMessageBox::about(Parent, QStringLiteral("About Velarin"), AboutText()); }

}  // namespace velarin::gui

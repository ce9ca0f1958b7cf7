/*
 * Builds a modal dialog with one check box per check group, box i standing for bit i of the mask,
 * and writes the checked boxes back as a new mask only when the user confirms with OK.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <vector>

#include "checker/check_message.h"
#include "halvern_settings.h"

namespace velarin {

bool ShowHalvernSettings(uint32_t& Groups) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle("Halvern Settings");
  auto* layout = new QVBoxLayout(&dialog);
  std::vector<QCheckBox*> boxes;
  for (uint32_t i = 0; i < kCheckGroupCount; ++i) {
    auto* box = new QCheckBox(QString::fromUtf8(CheckGroupCaption(i)), &dialog);
    box->setObjectName(QString::fromUtf8(CheckGroupName(i)));
    box->setChecked((Groups & (1u << i)) != 0);
    layout->addWidget(box);
    boxes.push_back(box);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // Cancel or closing the window still answers true, because the dialog was shown, and leaves
  // Groups as it was.
  if (dialog.exec() != QDialog::Accepted) return true;
  uint32_t mask = 0;
  for (uint32_t i = 0; i < boxes.size(); ++i)
    if (boxes[i]->isChecked()) mask |= 1u << i;
  Groups = mask;
  return true;
}

}  // namespace velarin

// The settings dialog of the real Halvern.zebl in a process with a
// QApplication, as the validation window shows it: one check box per check
// group, checked as the mask says; OK takes the boxes into the mask, Cancel
// leaves it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include "dialog_answerer.h"
#include "validation/validation_session.h"

namespace velarin {
namespace {

uint32_t GroupsOf(ICalvexControl& Control) {
  void* object = nullptr;
  if (Control.QueryInterface(IID_ICalvexCheckGroups, &object) != S_OK_RESULT) return 0;
  auto* groups = static_cast<ICalvexCheckGroups*>(object);
  uint32_t mask = 0;
  groups->GetCheckGroups(&mask);
  groups->Release();
  return mask;
}

TEST(HalvernSettings, TheDialogShowsTheGroupsAndOkTakesThem) {
  TValidationSession session(VELARIN_PLUGIN_DIR, 0x200, "", -1);
  session.LoadValidationModules();
  ASSERT_EQ(session.Modules().size(), 1u);
  ICalvexControl& control = *session.Modules()[0].Module->Control();
  for (const bool ok : {false, true}) {
    std::vector<std::string> shown;
    test::TDialogAnswerer answerer(
        "", [](const QString&) { return QMessageBox::Ok; },
        [&](QDialog* Dialog) {
          shown.clear();
          for (QCheckBox* box : Dialog->findChildren<QCheckBox*>())
            shown.push_back(box->objectName().toStdString() + (box->isChecked() ? "+" : "-"));
          Dialog->findChild<QCheckBox*>("sei")->setChecked(false);
          auto* buttons = Dialog->findChild<QDialogButtonBox*>();
          buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
    EXPECT_EQ(control.ShowSettings(0), S_OK_RESULT);
    EXPECT_EQ(shown, (std::vector<std::string>{"nal+", "sps_pps+", "level+", "slice+", "au_order+", "sei+", "hrd+",
                                               "decode-", "slice_data+"}));
    EXPECT_EQ(GroupsOf(control), ok ? 0x15Fu : 0x17Fu);
  }
}

}  // namespace
}  // namespace velarin

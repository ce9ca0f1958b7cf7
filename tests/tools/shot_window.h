// The main window as the screenshot tools open it: a private settings folder
// (the layout a first start gets), the stream opened once the window is
// exposed, and its index complete.
#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>

#include "index/h264_mapper_thread.h"
#include "nal_list_view.h"
#include "scripted_prompt.h"
#include "velarin_form.h"

namespace velarin::test {

class TShotWindow {
 public:
  // False, having said why, when the window or the stream does not open.
  bool Open(const char* Stream) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
    FForm = std::make_unique<gui::TVelarinForm>(FPrompt);
    FForm->SetCommandLineFile(QString::fromLocal8Bit(Stream));
    FForm->show();
    if (!QTest::qWaitForWindowExposed(FForm.get())) return false;
    QCoreApplication::processEvents();  // the command-line file opens once the window is exposed
    TH264MapperThread* mapper = FForm->Document().Mapper();
    if (mapper == nullptr) {
      std::fprintf(stderr, "cannot open %s\n", Stream);
      return false;
    }
    while (!mapper->Finished() && mapper->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }
  // Selects the first unit of nal_unit_type Type in the list and shows its tree.
  void SelectFirst(uint32_t Type) {
    for (int row = 0; row < FForm->Document().Page().Count; ++row)
      if (static_cast<uint32_t>(FForm->Document().Page().Packs[row].Header & 0x1F) == Type) {
        FForm->ListView()->SelectRow(row);
        break;
      }
    FForm->UpdateSelectedPack();
  }
  gui::TVelarinForm& Form() { return *FForm; }

 private:
  QTemporaryDir FSettings;
  TScriptedPrompt FPrompt;
  std::unique_ptr<gui::TVelarinForm> FForm;
};

}  // namespace velarin::test

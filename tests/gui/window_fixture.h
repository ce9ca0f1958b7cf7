// The main window as the program starts it, for a test of its own: a private
// settings folder (every test is a first run), a folder for the files the test
// writes, and the start with one command-line argument.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "index/h264_mapper_thread.h"
#include "scripted_prompt.h"
#include "velarin_form.h"

namespace velarin::gui {

class TWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FSettingsDir.isValid());
    ASSERT_TRUE(FFiles.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettingsDir.path());
  }
  void TearDown() override {
    if (Form) Form->close();
  }
  // What a test sets on the window before it is shown.
  virtual void BeforeShow(TVelarinForm&) {}
  TVelarinForm& Start(const std::string& File = "") {
    Form = std::make_unique<TVelarinForm>(Prompt);
    BeforeShow(*Form);
    if (!File.empty()) Form->SetCommandLineFile(QString::fromStdString(File));
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QCoreApplication::processEvents();  // the command-line file opens once the window is exposed
    return *Form;
  }
  std::string File(const std::string& Name) const {
    return (std::filesystem::path(FFiles.path().toStdString()) / Name).string();
  }
  void WaitForIndexer() {
    TH264MapperThread* mapper = Form->Document().Mapper();
    ASSERT_NE(mapper, nullptr);
    while (!mapper->Finished() && mapper->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(mapper->Finished());
  }

  QTemporaryDir FSettingsDir;
  QTemporaryDir FFiles;
  test::TScriptedPrompt Prompt;
  std::unique_ptr<TVelarinForm> Form;
};

}  // namespace velarin::gui

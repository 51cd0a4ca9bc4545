// SPDX-License-Identifier: MIT
// A fixture that starts the real brivo executable as processes, each in a folder of its
// own: runtime folder (0700), temp folder, settings folder and home with a one-line log,
// offscreen.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/apptest.h"

namespace brivo::testing {

class ProgramProcessTest : public AppTest {
 protected:
  void SetUp() override;
  void TearDown() override;  // continues what was stopped and kills what still runs

  // Starts brivo with env_ and args, run through prefix (a program and its arguments) when given.
  QProcess& Launch(const QStringList& prefix = {}, const QStringList& args = {});
  QString Runtime() const { return QString::fromStdString((root_ / "run").string()); }
  std::filesystem::path Conf() const { return root_ / "config" / "ovanta" / "Brivo.conf"; }

  QString binary_;
  std::filesystem::path root_;
  QProcessEnvironment env_;
  QProcess::ProcessChannelMode channels_ = QProcess::ForwardedErrorChannel;  // for the next Launch
  std::vector<std::unique_ptr<QProcess>> processes_;
};

}  // namespace brivo::testing

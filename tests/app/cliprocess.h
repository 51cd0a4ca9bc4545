// SPDX-License-Identifier: MIT
// brivo-cli as a child process of the window's tests: a home and settings folder of its
// own (never the user's), the tests' fixed clock, and a time limit after which it is
// killed, so that a hang fails the test instead of stopping the run.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brivo::testing {

struct CliResult {
  bool finished = false;  // false: still running at the time limit, then killed
  int status = -1;        // the exit status of a normal exit
  std::string out;
  std::string err;
};

class CliRunner {
 public:
  // How long one run may take before it counts as hung.
  static constexpr int kLimitMs = 10000;

  explicit CliRunner(const std::filesystem::path& home) : env_(QProcessEnvironment::systemEnvironment()) {
    std::filesystem::create_directories(home / "config");
    env_.insert("HOME", QString::fromStdString(home.string()));
    env_.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
    env_.remove("NO_COLOR");
  }

  // Starts brivo-cli with args, on 2024-06-19 at 12:00 as the window's tests are.
  std::unique_ptr<QProcess> Start(const std::vector<std::string>& args) const {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env_);
    QStringList list{QStringLiteral("--now=2024-06-19T12:00")};
    for (const std::string& a : args) list << QString::fromStdString(a);
    p->start(QStringLiteral(BRIVO_CLI), list);
    return p;
  }

  static CliResult Finish(QProcess& p, int limitMs = kLimitMs) {
    CliResult r;
    r.finished = p.waitForFinished(limitMs);
    if (!r.finished) {
      p.kill();
      p.waitForFinished(5000);
    }
    if (r.finished && p.exitStatus() == QProcess::NormalExit) r.status = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
  }

  CliResult Run(const std::vector<std::string>& args) const {
    const std::unique_ptr<QProcess> p = Start(args);
    return Finish(*p);
  }

 private:
  QProcessEnvironment env_;
};

}  // namespace brivo::testing

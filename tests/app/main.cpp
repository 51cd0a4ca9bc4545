// SPDX-License-Identifier: MIT
// GUI tests run on real widgets with the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>

#include "app/settingsprobe.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  if (argc == 2 && std::strcmp(argv[1], brivo::testing::kSettingsProbeArgument) == 0)
    return brivo::testing::SettingsProbeMain();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

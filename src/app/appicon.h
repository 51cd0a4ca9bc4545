// SPDX-License-Identifier: MIT
// The program's icon, in every size it is drawn at.
#pragma once

#include <QIcon>

namespace brivo {

QIcon AppIcon();

}  // namespace brivo

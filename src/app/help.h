// SPDX-License-Identifier: MIT
// Help (F1): the README's user part in a small window of its own; About: the version, the
// licence and the project's address.
#pragma once

#include <QString>

class QWidget;

namespace brivo {

struct Services;

// The user part of the README (up to its "Build and test"), as Markdown without the pictures.
QString HelpText();
// Opens (or raises) the help window over owner.
void ShowHelp(QWidget* owner);
// The About box's text.
QString AboutText();
void ShowAbout(const Services& services);

}  // namespace brivo

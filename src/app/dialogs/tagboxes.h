// SPDX-License-Identifier: MIT
// The combo and list boxes of the dialogs, and the tag names they offer.
#pragma once

#include <QString>

#include <string>
#include <string_view>

class QComboBox;
class QListWidget;

namespace brivo {

struct Session;

// Adds an item to a combo or list box: at its case-insensitive place (after equal ones) in
// a sorted box, at the end otherwise. Returns its index.
int AddString(QComboBox* box, const QString& text);
int AddString(QListWidget* box, const QString& text);
// Index of the first item equal to text ignoring letter case, or -1.
int FindStringExact(const QComboBox* box, const QString& text);
int FindStringExact(const QListWidget* box, const QString& text);
// The selected row of a single-selection list box, or -1.
int ListSelection(const QListWidget* box);
// Adds a tag name as AddString does and keeps the name's stored bytes with the item, so
// that a name the screen cannot show exactly still finds its tag.
int AddTagName(QComboBox* box, std::string_view name);
int AddTagName(QListWidget* box, std::string_view name);
// Adds every tag name of the log in TagMap order, leaving out the reserved name and empty
// names.
void AddTagNames(QComboBox* box, const Session& s);
void AddTagNames(QListWidget* box, const Session& s);
// The stored form of a text shown by the box: the bytes kept with an item showing exactly
// that text, else FieldText(text).
std::string StoredName(const QComboBox* box, const QString& text);
// The stored form of the list item at row.
std::string StoredName(const QListWidget* box, int row);

}  // namespace brivo

// SPDX-License-Identifier: MIT
// The combo and list boxes of a dialog: sorted as the platform sorts them, and the tag names
// they offer, each keeping its stored bytes.
#include "app/dialogs/tagboxes.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>
#include <vector>

#include "app/dialogs/controlproperties.h"
#include "app/dialogs/dialogitems.h"
#include "core/model/session.h"

namespace brivo {

using namespace dialog_properties;

namespace {

bool IsSorted(const QWidget* box) { return box->property(kSortedProperty).toBool(); }

// Index before which text goes in a sorted box of n items read by at(i).
template <class At>
int SortedPosition(int n, const QString& text, At at) {
  int i = 0;
  while (i < n && QString::compare(at(i), text, Qt::CaseInsensitive) <= 0) ++i;
  return i;
}

}  // namespace

int AddString(QComboBox* box, const QString& text) {
  int at = box->count();
  if (IsSorted(box)) at = SortedPosition(box->count(), text, [box](int i) { return box->itemText(i); });
  // Adding to the list leaves the edit part as it was, as on the platform.
  const QString shown = box->currentText();
  box->insertItem(at, text);
  box->setCurrentIndex(-1);
  box->setEditText(shown);
  return at;
}

int AddString(QListWidget* box, const QString& text) {
  int at = box->count();
  if (IsSorted(box)) at = SortedPosition(box->count(), text, [box](int i) { return box->item(i)->text(); });
  box->insertItem(at, text);
  return at;
}

int FindStringExact(const QComboBox* box, const QString& text) {
  for (int i = 0; i < box->count(); ++i)
    if (QString::compare(box->itemText(i), text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int FindStringExact(const QListWidget* box, const QString& text) {
  for (int i = 0; i < box->count(); ++i)
    if (QString::compare(box->item(i)->text(), text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int ListSelection(const QListWidget* box) {
  const auto selected = box->selectedItems();
  return selected.isEmpty() ? -1 : box->row(selected.first());
}

namespace {

QByteArray Bytes(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

struct ShownName {
  QString text;
  std::string_view bytes;
};

// The names AddTagName would add one by one, in the order they would end up in: a stable
// sort by AddString's rule keeps equal names in TagMap order.
template <class Box>
std::vector<ShownName> TagNamesInBoxOrder(const Box* box, const Session& s) {
  std::vector<ShownName> names;
  names.reserve(s.TagMap.size());
  bool first = true;
  for (const auto& [name, index] : s.TagMap) {
    if (first) {  // the reserved name of index 0 sorts first
      first = false;
      continue;
    }
    if (!name.empty()) names.push_back({FromUtf8(name), name});
  }
  if (IsSorted(box))
    std::stable_sort(names.begin(), names.end(), [](const ShownName& a, const ShownName& b) {
      return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
  return names;
}

// A log of hundreds of tags: added one by one, each finding its sorted place, they made
// every dialog with a tag box slow to open.
void AddTagNamesTo(QComboBox* box, const Session& s) {
  if (box->count() > 0) {
    for (const ShownName& n : TagNamesInBoxOrder(box, s)) AddTagName(box, n.bytes);
    return;
  }
  const std::vector<ShownName> names = TagNamesInBoxOrder(box, s);
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(names.size()));
  for (const ShownName& n : names) texts.append(n.text);
  const QString shown = box->currentText();
  box->insertItems(0, texts);
  for (std::size_t i = 0; i < names.size(); ++i)
    box->setItemData(static_cast<int>(i), Bytes(names[i].bytes), Qt::UserRole);
  box->setCurrentIndex(-1);
  box->setEditText(shown);
}

void AddTagNamesTo(QListWidget* box, const Session& s) {
  if (box->count() > 0) {
    for (const ShownName& n : TagNamesInBoxOrder(box, s)) AddTagName(box, n.bytes);
    return;
  }
  for (const ShownName& n : TagNamesInBoxOrder(box, s)) {
    auto* item = new QListWidgetItem(n.text);
    item->setData(Qt::UserRole, Bytes(n.bytes));
    box->addItem(item);
  }
}

}  // namespace

int AddTagName(QComboBox* box, std::string_view name) {
  const int at = AddString(box, FromUtf8(name));
  box->setItemData(at, Bytes(name), Qt::UserRole);
  return at;
}

int AddTagName(QListWidget* box, std::string_view name) {
  const int at = AddString(box, FromUtf8(name));
  box->item(at)->setData(Qt::UserRole, Bytes(name));
  return at;
}

std::string StoredName(const QComboBox* box, const QString& text) {
  for (int i = 0; i < box->count(); ++i) {
    if (box->itemText(i) != text) continue;
    const QVariant bytes = box->itemData(i, Qt::UserRole);
    if (bytes.isValid()) return bytes.toByteArray().toStdString();
  }
  return FieldText(text);
}

std::string StoredName(const QListWidget* box, int row) {
  const QListWidgetItem* item = box->item(row);
  if (!item) return {};
  const QVariant bytes = item->data(Qt::UserRole);
  if (bytes.isValid()) return bytes.toByteArray().toStdString();
  return FieldText(item->text());
}

void AddTagNames(QComboBox* box, const Session& s) { AddTagNamesTo(box, s); }
void AddTagNames(QListWidget* box, const Session& s) { AddTagNamesTo(box, s); }

}  // namespace brivo

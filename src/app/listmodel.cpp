// SPDX-License-Identifier: MIT
#include "app/listmodel.h"

#include <QBrush>
#include <QColor>

#include "core/model/session.h"
#include "core/rules/celltext.h"
#include "core/rules/rowcolours.h"
#include "core/rules/tagstats.h"

namespace brivo {

namespace {
constexpr qsizetype kCellBuffer = 1024;
}  // namespace

QColor ColorOf(unsigned c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

ListModel::ListModel(const Session& s, QObject* parent) : QAbstractTableModel(parent), session_(s) {}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: {
      ++displayCalls;
      if (column == kColHidden) return {};
      QString text = QString::fromStdString(CellText(session_, row, column));
      // The cell buffer holds 1023 characters: a longer text shows empty rather than cut.
      if (text.size() >= kCellBuffer) text.clear();
      return text;
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter |
                                 (column == kColDate || column == kColNum ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ForegroundRole: return QBrush(ColorOf(ColoursOf(row).text));
    case Qt::BackgroundRole: return QBrush(ColorOf(ColoursOf(row).background));
    case Qt::ToolTipRole:
      // A Next row tells when its tag usually comes; asked again while the pointer rests.
      if (session_.ViewMode < kViewNext) return {};
      if (row != tipRow_) {
        tip_ = QString::fromStdString(NextRowWindowText(session_, row));
        tipRow_ = row;
      }
      return tip_.isEmpty() ? QVariant() : QVariant(tip_);
    default: return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) return headers_[section];
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter |
                               (section == kColDate || section == kColNum ? Qt::AlignRight : Qt::AlignLeft));
  return {};
}

const RowColour& ListModel::ColoursOf(int row) const {
  // A new day recolours every row, even without a change of rows.
  if (row != colourRow_ || session_.Today != colourToday_) {
    colours_ = RowColoursOfRow(session_, row);
    colourRow_ = row;
    colourToday_ = session_.Today;
  }
  return colours_;
}

void ListModel::SyncRowCount() {
  colourRow_ = -1;
  tipRow_ = -1;
  const int want = session_.RowCount();
  if (want > rows_) {
    beginInsertRows({}, rows_, want - 1);
    rows_ = want;
    endInsertRows();
  } else if (want < rows_) {
    beginRemoveRows({}, want, rows_ - 1);
    rows_ = want;
    endRemoveRows();
  }
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kColumnCount - 1));
}

void ListModel::SetHeader(int column, const QString& text) {
  if (column < 0 || column >= kColumnCount || headers_[column] == text) return;
  headers_[column] = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

QString ListModel::Header(int column) const {
  return column >= 0 && column < kColumnCount ? headers_[column] : QString();
}

}  // namespace brivo

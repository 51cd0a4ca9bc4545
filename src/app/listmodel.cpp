// SPDX-License-Identifier: MIT
#include "app/listmodel.h"

#include <QBrush>
#include <QColor>

#include "app/palette.h"
#include "core/model/session.h"
#include "core/rules/celltext.h"
#include "core/rules/rowcolours.h"
#include "core/rules/tagstats.h"

namespace brivo {

namespace {
// Answers a table view's questions about the session's rows: text, speech, colours and tooltips
// are worked out when asked for, while the row count and the header texts are held here.
// SyncRowCount brings the count in line with the session and drops the cached colours and tooltip,
// so it has to run after the session's rows change. Colours go from the stored pair through the
// palette to the brushes data() returns.
constexpr qsizetype kCellBuffer = 1024;
}  // namespace

QString RowSpeech(const Session& s, int row) {
  // In a Next view EntryOfRow isn't asked: -1 sends the row to the branch that reads its cells.
  const int entry = !IsNextView(s.ViewMode) ? s.EntryOfRow(row) : -1;
  QStringList parts;
  if (entry < 0) {
    // The end row and the Next rows: their cells, subject first.
    for (const int column : {kColSubj, kColDate, kColIval, kColNum}) {
      const QString text = QString::fromStdString(CellText(s, row, column));
      if (!text.isEmpty() && text != QLatin1String("-")) parts << text;
    }
    return parts.join(QStringLiteral(", "));
  }
  const EntryView e = s.View(static_cast<std::size_t>(entry));
  // Positive for the past: with Today 100, day 97 gives 3, "3 days ago", and day 102 gives -2, "in
  // 2 days".
  const int ago = s.Today - e.day;
  QString when = ago == 0    ? QStringLiteral("today")
                 : ago == 1  ? QStringLiteral("yesterday")
                 : ago == -1 ? QStringLiteral("tomorrow")
                 : ago > 1   ? QStringLiteral("%1 days ago").arg(ago)
                             : QStringLiteral("in %1 days").arg(-ago);
  // A time outside 0 to 1439 adds nothing; 605 adds " at 10:05".
  if (e.time >= 0 && e.time < 24 * 60) when += QString::asprintf(" at %02d:%02d", e.time / 60, e.time % 60);
  parts << when << QString::fromUtf8(e.subject.data(), static_cast<qsizetype>(e.subject.size()))
        << QString::number(e.number);
  QStringList tags;
  for (const int tag : e.tags)
    if (tag > 0 && tag < static_cast<int>(s.TagNames.size()))
      tags << QString::fromStdString(s.TagNames[static_cast<std::size_t>(tag)]);
  if (tags.isEmpty()) {
    parts << QStringLiteral("no tags");
  } else {
    // Taken off first, so the list left tells one tag from several: a, b, c reads "tags a, b and
    // c", and a alone reads "tag a".
    const QString last = tags.takeLast();
    parts << (tags.isEmpty() ? QStringLiteral("tag ") + last
                             : QStringLiteral("tags ") + tags.join(QStringLiteral(", ")) +
                                   QStringLiteral(" and ") + last);
  }
  return parts.join(QStringLiteral(", "));
}

// Red is the low byte: 0x00ff8000 gives red 0, green 128, blue 255.
QColor ColorOf(unsigned c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

ListModel::ListModel(const Session& s, QObject* parent) : QAbstractTableModel(parent), session_(s) {}

// Gives the count the views were last told, not the session's own, which may already differ. Cells
// have no children, hence 0 under a valid parent.
int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: {
      // Counted before the hidden column returns, so requests for that column count too.
      ++displayCalls;
      if (column == kColHidden) return {};
      QString text = QString::fromStdString(CellText(session_, row, column));
      // The cell buffer holds 1023 characters: a longer text shows empty rather than cut.
      if (text.size() >= kCellBuffer) text.clear();
      return text;
    }
    case Qt::AccessibleTextRole:
      // The focused cell and the column no one sees read the whole row to a screen reader.
      if (column == kColHidden || column == kColSubj) return RowSpeech(session_, row);
      return {};
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter |
                                 (column == kColDate || column == kColNum ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ForegroundRole: return QBrush(ColoursOf(row).text);
    case Qt::BackgroundRole: return QBrush(ColoursOf(row).background);
    case Qt::ToolTipRole:
      // A Next row tells when its tag usually comes; asked again while the pointer rests.
      if (!IsNextView(session_.ViewMode)) return {};
      // An empty tip is remembered as well, so a row without one isn't worked out again until
      // another row is asked for or SyncRowCount runs.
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

// The reference is to the one cached pair, which a call for another row overwrites: use or copy it
// before asking again.
const ShownColours& ListModel::ColoursOf(int row) const {
  // A new day recolours every row, even without a change of rows.
  if (row != colourRow_ || session_.Today != colourToday_) {
    const RowColour stored = RowColoursOfRow(session_, row);
    colours_ = RowOnPalette(ColorOf(stored.text), ColorOf(stored.background), palette_);
    colourRow_ = row;
    colourToday_ = session_.Today;
  }
  return colours_;
}

void ListModel::SetPalette(const QPalette& palette) {
  palette_ = palette;
  // No row is -1, so the next request mixes the colours anew with the new palette.
  colourRow_ = -1;
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kColumnCount - 1));
}

// The difference is always taken at the end of the table, wherever the session's rows really
// changed: 5 to 8 inserts rows 5 to 7, 8 to 5 removes them. The closing dataChanged makes up for
// that by marking all remaining rows. The caches go first because views may ask for data during
// these signals, and rows_ changes between begin and end as Qt requires.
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

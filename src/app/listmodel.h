// SPDX-License-Identifier: MIT
// The owner-data table behind the main list: it holds only a row count; every cell's text
// and colours are asked of the session when the view paints that cell.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QPalette>
#include <QString>

#include <array>

#include "app/palette.h"
#include "core/rules/rowcolours.h"

namespace brivo {

struct Session;

// List columns: 0 is never shown, 1..4 are Date, Ival, Subj, Num.
enum ListColumn : int { kColHidden = 0, kColDate, kColIval, kColSubj, kColNum, kColumnCount };

class ListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Cells are asked of s whenever the view paints them.
  explicit ListModel(const Session& s, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Takes the session's current RowCount, telling the views of rows added or removed; the
  // rows that stay are marked changed (their texts and colours may differ now).
  void SyncRowCount();
  void SetHeader(int column, const QString& text);
  QString Header(int column) const;

  // The desktop's palette the rows' colours follow (the stored ones on a light palette).
  void SetPalette(const QPalette& palette);

  // How many times data() was asked for a cell's display text; for tests and benchmarks.
  mutable long long displayCalls = 0;

 private:
  // A row's colours, computed once for all the cells of the row the view paints in turn.
  const ShownColours& ColoursOf(int row) const;

  const Session& session_;
  mutable int colourRow_ = -1;
  mutable int colourToday_ = 0;
  mutable ShownColours colours_;
  QPalette palette_;
  mutable int tipRow_ = -1;  // the Next row whose tooltip tip_ holds
  mutable QString tip_;
  int rows_ = 0;
  std::array<QString, kColumnCount> headers_;
};

// What a screen reader says for row: "3 days ago, Haircut, 25, tags health and home"; the end
// and Next rows by their cells.
QString RowSpeech(const Session& s, int row);

// A COLORREF (0x00bbggrr) as a QColor.
QColor ColorOf(unsigned colorRef);

}  // namespace brivo

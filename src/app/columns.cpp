// SPDX-License-Identifier: MIT
#include "app/columns.h"

#include <QHeaderView>

#include <algorithm>

#include "app/listmodel.h"
#include "app/mainlist.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/headertext.h"
#include "core/settings.h"

namespace brivo {

namespace {

// Moves column widths between the settings and the list's header, and header texts into the model.
// SetWidths is the one path from settings to screen; SaveColumnWidths goes the other way and then
// usually runs SetWidths again. Both work from the view's ListWidth, so the window's layout has to
// be current before either is called. Widths from the settings are held between 0 and 1 << 20 on
// their way to the header.
int Clamp(long long w) { return static_cast<int>(std::clamp<long long>(w, 0, 1 << 20)); }

}  // namespace

// What the window leaves beside the other columns: WidthSubj, saved in a wider window,
// would push Date and Ival out of a narrower one.
int ListColumns::SubjWidth() const {
  const Options& s = session_.options;
  // Summed as long long, since the widths added up could overflow an int. With ListWidth 600 and
  // Date 120, Ival 60, Num 50 and Scrl 20, Subj gets 350; with ListWidth 200 the rest is -50 and
  // Subj gets 0.
  return std::max<long long>(
      0, static_cast<long long>(view_.area.ListWidth) -
             (static_cast<long long>(s.WidthDate) + s.WidthIval + s.WidthNum + s.WidthScrl));
}

void ListColumns::SetWidths() {
  const Session& s = session_;
  QHeaderView* header = view_.horizontalHeader();
  header->resizeSection(kColHidden, 0);
  header->resizeSection(kColDate, Clamp(s.options.WidthDate));
  header->resizeSection(kColIval, Clamp(s.options.WidthIval));
  header->resizeSection(kColSubj, Clamp(SubjWidth()));
  header->resizeSection(kColNum, Clamp(s.options.WidthNum));
}

void ListColumns::CreateColumns() {
  ListModel& model = model_;
  model.SetHeader(kColHidden, QStringLiteral("Entry"));  // never shown; a screen reader's name of the row
  model.SetHeader(kColDate, QStringLiteral("Date"));
  model.SetHeader(kColIval, QStringLiteral("Ival"));
  model.SetHeader(kColSubj, QStringLiteral("Subj"));
  model.SetHeader(kColNum, QStringLiteral("Num"));
  QHeaderView* header = view_.horizontalHeader();
  // The style's own minimum would stop a drag before a column is fully closed.
  header->setMinimumSectionSize(0);
  header->setSectionResizeMode(QHeaderView::Interactive);
  // Qt ignores a section the header does not have, so the model must already be attached to the
  // view.
  header->setSectionHidden(kColHidden, true);
  SetWidths();
}

void ListColumns::ApplyColumnWidths() { SetWidths(); }

void ListColumns::SaveColumnWidths() {
  Session& s = session_;
  QHeaderView* header = view_.horizontalHeader();
  s.options.WidthDate = header->sectionSize(kColDate);
  s.options.WidthIval = header->sectionSize(kColIval);
  s.options.WidthSubj = header->sectionSize(kColSubj);
  s.options.WidthNum = header->sectionSize(kColNum);
  // With ListWidth 600 and columns of 120, 60, 300 and 50, the rest is 70. If scrollRoom is 20,
  // WidthScrl becomes 20 and SetWidths widens Subj from 300 to 350. Columns wider than the list
  // give a negative rest, stored as 0.
  const long long rest = static_cast<long long>(view_.area.ListWidth) -
                         (static_cast<long long>(s.options.WidthDate) + s.options.WidthIval +
                          s.options.WidthSubj + s.options.WidthNum);
  // The room kept for the scroll bar, never what narrower columns left over: that goes to
  // Subj, or a blank band would stay at the right.
  const long long scrollRoom =
      std::max<long long>(s.options.WidthScrl, Options{}.WidthScrl * view_.area.DisplayScale);
  s.options.WidthScrl =
      static_cast<std::int32_t>(std::clamp<long long>(rest, 0, std::min<long long>(scrollRoom, INT32_MAX)));
  // Under WidthFix the columns stay as the user left them, even with a gap at the right.
  if (!widthFix_) SetWidths();
}

void ListColumns::SetColumnHeader(int column, const std::string& text) {
  model_.SetHeader(column, QString::fromStdString(text));
}

std::string ListColumns::ColumnHeader(int column) const { return model_.Header(column).toStdString(); }

void ListColumns::ShowAllHeaders() {
  const Session& s = session_;
  const HeaderTexts texts = AllHeaderTexts(s);
  // The texts are indexed one below the column number. Date is left out of the loop and keeps the
  // text CreateColumns gave it.
  for (int column = kColIval; column <= kColNum; ++column) SetColumnHeader(column, texts[column - 1]);
}

void ListColumns::ShowViewHeaders(int code) {
  Session& s = session_;
  // The cast comes before the subtraction, so an empty NextList gives -1 and not a huge unsigned
  // number.
  const int tagRows = static_cast<int>(s.NextList.size()) - 1;
  const HeaderTexts texts = ViewHeaderTexts(s, code, tagRows);
  for (int column = kColIval; column <= kColNum; ++column) SetColumnHeader(column, texts[column - 1]);
}

}  // namespace brivo

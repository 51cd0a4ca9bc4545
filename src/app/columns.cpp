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

#include "app/shell.h"
#include "core/model/session.h"

namespace brivo {

namespace {

// What the window leaves beside the other columns: WidthSubj, saved in a wider window,
// would push Date and Ival out of a narrower one.
int SubjWidth() {
  const Options& s = shell.session->options;
  return std::max<long long>(
      0, static_cast<long long>(mainList.ListWidth) -
             (static_cast<long long>(s.WidthDate) + s.WidthIval + s.WidthNum + s.WidthScrl));
}

int Clamp(long long w) { return static_cast<int>(std::clamp<long long>(w, 0, 1 << 20)); }

void SetWidths() {
  Session& s = *shell.session;
  QHeaderView* header = mainList.view->horizontalHeader();
  header->resizeSection(kColHidden, 0);
  header->resizeSection(kColDate, Clamp(s.options.WidthDate));
  header->resizeSection(kColIval, Clamp(s.options.WidthIval));
  header->resizeSection(kColSubj, Clamp(SubjWidth()));
  header->resizeSection(kColNum, Clamp(s.options.WidthNum));
}

}  // namespace

void CreateColumns() {
  ListModel& model = *mainList.model;
  model.SetHeader(kColHidden, QStringLiteral("Entry"));  // never shown; a screen reader's name of the row
  model.SetHeader(kColDate, QStringLiteral("Date"));
  model.SetHeader(kColIval, QStringLiteral("Ival"));
  model.SetHeader(kColSubj, QStringLiteral("Subj"));
  model.SetHeader(kColNum, QStringLiteral("Num"));
  QHeaderView* header = mainList.view->horizontalHeader();
  header->setMinimumSectionSize(0);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSectionHidden(kColHidden, true);
  SetWidths();
}

void ApplyColumnWidths() { SetWidths(); }

void SaveColumnWidths() {
  Session& s = *shell.session;
  QHeaderView* header = mainList.view->horizontalHeader();
  s.options.WidthDate = header->sectionSize(kColDate);
  s.options.WidthIval = header->sectionSize(kColIval);
  s.options.WidthSubj = header->sectionSize(kColSubj);
  s.options.WidthNum = header->sectionSize(kColNum);
  const long long rest = static_cast<long long>(mainList.ListWidth) -
                         (static_cast<long long>(s.options.WidthDate) + s.options.WidthIval +
                          s.options.WidthSubj + s.options.WidthNum);
  // The room kept for the scroll bar, never what narrower columns left over: that goes to
  // Subj, or a blank band would stay at the right.
  const long long scrollRoom =
      std::max<long long>(s.options.WidthScrl, Options{}.WidthScrl * mainList.DisplayScale);
  s.options.WidthScrl =
      static_cast<std::int32_t>(std::clamp<long long>(rest, 0, std::min<long long>(scrollRoom, INT32_MAX)));
  if (shell.WidthFix == 0) SetWidths();
}

void SetColumnHeader(int column, const std::string& text) {
  mainList.model->SetHeader(column, QString::fromStdString(text));
}

std::string ColumnHeader(int column) { return mainList.model->Header(column).toStdString(); }

void ShowAllHeaders() {
  Session& s = *shell.session;
  const HeaderTexts texts = AllHeaderTexts(s);
  for (int column = kColIval; column <= kColNum; ++column) SetColumnHeader(column, texts[column - 1]);
}

void ShowViewHeaders(int code) {
  Session& s = *shell.session;
  const int tagRows = static_cast<int>(s.NextList.size()) - 1;
  const HeaderTexts texts = ViewHeaderTexts(s, code, tagRows);
  for (int column = kColIval; column <= kColNum; ++column) SetColumnHeader(column, texts[column - 1]);
}

}  // namespace brivo

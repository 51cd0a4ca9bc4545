#include "app/columns.h"

#include <QHeaderView>

#include <algorithm>

#include "app/listmodel.h"
#include "app/mainlist.h"
#include "core/headertext.h"
#include "core/ordering.h"
#include "core/store.h"
#include "core/settings.h"

namespace brivo {

namespace {

int SubjWidth() {
  const auto& s = settings;
  return std::max<long long>(s.WidthSubj, static_cast<long long>(mainList.ListWidth) -
                                              (static_cast<long long>(s.WidthDate) + s.WidthIval +
                                               s.WidthNum + s.WidthScrl));
}

int Clamp(long long w) { return static_cast<int>(std::clamp<long long>(w, 0, 1 << 20)); }

void SetWidths() {
  QHeaderView* header = mainList.view->horizontalHeader();
  header->resizeSection(kColHidden, 0);
  header->resizeSection(kColDate, Clamp(settings.WidthDate));
  header->resizeSection(kColIval, Clamp(settings.WidthIval));
  header->resizeSection(kColSubj, Clamp(SubjWidth()));
  header->resizeSection(kColNum, Clamp(settings.WidthNum));
}

}  // namespace

void CreateColumns() {
  ListModel& model = *mainList.model;
  model.SetHeader(kColHidden, QString());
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
  QHeaderView* header = mainList.view->horizontalHeader();
  settings.WidthDate = header->sectionSize(kColDate);
  settings.WidthIval = header->sectionSize(kColIval);
  settings.WidthSubj = header->sectionSize(kColSubj);
  settings.WidthNum = header->sectionSize(kColNum);
  const long long rest = static_cast<long long>(mainList.ListWidth) -
                         (static_cast<long long>(settings.WidthDate) + settings.WidthIval +
                          settings.WidthSubj + settings.WidthNum);
  settings.WidthScrl = static_cast<std::int32_t>(std::clamp<long long>(rest, 0, INT32_MAX));
}

void SetColumnHeader(int column, const std::string& text) {
  mainList.model->SetHeader(column, QString::fromStdString(text));
}

std::string ColumnHeader(int column) { return mainList.model->Header(column).toStdString(); }

void ShowAllHeaders() {
  const HeaderTexts texts = AllHeaderTexts();
  for (int column = kColIval; column <= kColNum; ++column) SetColumnHeader(column, texts[column - 1]);
}

void ShowViewHeaders(int code) {
  const int tagRows = static_cast<int>(store.NextList.size()) - 1;
  const HeaderTexts texts = ViewHeaderTexts(code, tagRows);
  for (int column = kColIval; column <= kColNum; ++column) SetColumnHeader(column, texts[column - 1]);
}

}  // namespace brivo

// SPDX-License-Identifier: MIT
// Paste from the real (offscreen) clipboard: texts of several megabytes, control
// characters, NULs, an empty clipboard and one without text. Whatever is added is saved
// and loads back the same; whatever is refused changes nothing.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "app/menus.h"
#include "app/qt/hooks.h"
#include "app/uitest.h"
#include "core/log/logfile.h"
#include "core/model/session.h"

namespace brivo::testing {
namespace {

struct ClipCase {
  const char* name;
  std::string (*text)();  // nullptr: the clipboard holds no text at all
  bool added;
  const char* subject;   // of the added entry
  std::size_t tagBytes;  // of its first tag; 0 for no tag
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

std::string Megabytes(int n, char c) { return std::string(static_cast<std::size_t>(n) << 20, c); }

class ClipboardTest : public UiTest, public ::testing::WithParamInterface<ClipCase> {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The Qt clipboard hook, the other hooks staying the fixture's fakes.
    const Services fakes = services;
    InstallQtHooks(services);
    const auto clipboard = services.clipboardText;
    services = fakes;
    services.clipboardText = clipboard;
  }
  void TearDown() override {
    QGuiApplication::clipboard()->clear();
    UiTest::TearDown();
  }
};

TEST_P(ClipboardTest, PasteAddsOneWholeEntryOrNothing) {
  const ClipCase c = GetParam();
  StartWith({"2024-06-01\tOld\t1\tx"});
  const std::string before = ReadFile(LogPath());
  if (c.text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(c.text()));
  } else {
    auto* data = new QMimeData;  // the clipboard takes it
    data->setData("image/png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    QGuiApplication::clipboard()->setMimeData(data);
  }
  Command(kCmdPaste);
  EXPECT_TRUE(messages.shown.empty());
  if (!c.added) {
    EXPECT_EQ(s.EntryList.size(), 1u);
    EXPECT_EQ(ReadFile(LogPath()), before);
    return;
  }
  ASSERT_EQ(s.EntryList.size(), 2u);
  const int row = Focused();
  ASSERT_GE(row, 0);
  const Entry pasted = s.EntryList.Get(static_cast<std::size_t>(s.EntryOfRow(row)));
  EXPECT_EQ(pasted.subject, c.subject);
  if (c.tagBytes) {
    ASSERT_EQ(pasted.tags.size(), 1u);
    EXPECT_EQ(s.TagNames.at(static_cast<std::size_t>(pasted.tags[0])).size(), c.tagBytes);
  }
  // On disk already, and back the same.
  const std::vector<Entry> entries = Entries(s);
  const std::vector<std::string> names = s.TagNames;
  ASSERT_TRUE(LoadLogFile(s, LogPath().string()));
  ASSERT_EQ(s.EntryList.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(s.EntryList.Get(i).subject, entries[i].subject);
    EXPECT_EQ(s.EntryList[i].date, entries[i].date);
    EXPECT_EQ(s.EntryList[i].number, entries[i].number);
  }
  EXPECT_EQ(s.TagNames, names);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClipboardTest,
    ::testing::Values(
        ClipCase{"SeveralMegabytesAfterTheFirstLine",
                 [] { return "2024-06-18\tBig\t5\r\n" + Megabytes(4, 'x') + "\n" + Megabytes(2, '\t'); },
                 true, "Big", 0},
        // The whole line counts: the tag is all five megabytes.
        ClipCase{"SeveralMegabytesInOneLine", [] { return "2024-06-18\tLong\t5\t" + Megabytes(5, 't'); },
                 true, "Long", std::size_t{5} << 20},
        ClipCase{"SeveralMegabytesWithoutALineBreakOrTab", [] { return Megabytes(5, '7'); }, false, "", 0},
        ClipCase{"ControlCharacters",
                 [] { return std::string("2024-06-18\tbell\x07 esc\x1b[31m del\x7f\t5\tt\x01"); }, true,
                 "bell\x07 esc\x1b[31m del\x7f", 2},
        ClipCase{"NulEndsTheText", [] { return std::string("2024-06-18\tbefore\0after\t5", 25); }, false, "",
                 0},
        ClipCase{"OnlyLineBreaks", [] { return std::string("\r\n\r\n\n"); }, false, "", 0},
        ClipCase{"Empty", [] { return std::string(); }, false, "", 0},
        ClipCase{"NoText", nullptr, false, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brivo::testing

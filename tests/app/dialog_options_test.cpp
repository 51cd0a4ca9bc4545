// SPDX-License-Identifier: MIT
// The options dialog on real widgets: what it shows, what OK stores, the spins' limits and
// "DelReg".
#include <QLineEdit>
#include <QSpinBox>

#include <optional>

#include "app/askedboxes.h"
#include "app/dialog_fixture.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/options.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

// Plays a user in the options dialog and compares what it shows with what the session's record
// holds afterwards. A test sets up s.options, calls Options with a script whose result, true or
// false, stands for OK or Cancel, and then reads s.options again. That record is the state the
// steps share, so a second Options call in one test starts from what the first one stored.
class OptionsTest : public DialogTest {
 protected:
  // Runs the dialog on the session's options and keeps what OK answers, as the command does.
  bool Options(Script script) {
    // The script must be in place first: the next call opens the dialog and returns only with its
    // answer.
    OnDialog(kTemplateOptions, std::move(script));
    const std::optional<brivo::Options> chosen = OptionDialog(services, nullptr, s.options);
    // OK replaces the whole record, so fields without a control must come back in it too; Cancel
    // answers nothing and the session keeps its own.
    if (chosen) s.options = *chosen;
    return chosen.has_value();
  }
  // The text of a spin's edit, typed past the spin's own checks.
  static void TypeIntoSpin(QDialog& d, int id, const QString& text) {
    // QLineEdit::setText does not run the validator, so a text outside the range can stand in the
    // edit when OK comes.
    ItemAs<QSpinBox>(d, id)->findChild<QLineEdit*>()->setText(text);
  }
};

TEST_F(OptionsTest, ShowsEveryOptionAndOkUntouchedKeepsThem) {
  s.options.lfHeight = 14;
  s.options.ClearType = 0;
  s.options.DayCount = 1;
  s.options.NumCount = 1;
  s.options.Action = 0;
  s.options.ActionTag = 5;
  s.options.EditMinus = 0;
  s.options.EditNext = 1;
  s.options.NextHeader = "p.";
  s.options.WDay = "SuMoTuWeThFrSa";
  s.options.WidthSubj = 150;  // not in the dialog: the record answered must still hold them
  s.options.CrEndBk = Rgb(1, 2, 3);
  const brivo::Options before = s.options;
  EXPECT_TRUE(Options([](QDialog& d) {
    EXPECT_EQ(Text(d, kOptFont), "14");
    EXPECT_FALSE(Checked(d, kOptClearType));
    EXPECT_TRUE(Checked(d, kOptDayCount));
    EXPECT_FALSE(Checked(d, kOptNum0Count));  // the inverse of NumCount
    EXPECT_FALSE(Checked(d, kOptAction));
    EXPECT_EQ(Text(d, kOptActTag), "5");
    // The edit depends on kOptNoLimit, not on kOptAction, which is off here.
    EXPECT_TRUE(Item(d, kOptActTag)->isEnabled());
    EXPECT_FALSE(Checked(d, kOptNoLimit));
    EXPECT_EQ(Text(d, kOptWDay), "SuMoTuWeThFrSa");
    EXPECT_FALSE(Checked(d, kOptEditMinus));
    // This box shows EditNext: 1 in the record is a checked box, and the next test clears it and
    // finds 0.
    EXPECT_TRUE(Checked(d, kOptEditTotal));
    EXPECT_EQ(Text(d, kOptNextHeader), "p.");
    auto* font = ItemAs<QSpinBox>(d, kOptFontSpin);
    EXPECT_EQ(font->minimum(), 5);
    EXPECT_EQ(font->maximum(), 100);
    auto* actTag = ItemAs<QSpinBox>(d, kOptActTagSpin);
    EXPECT_EQ(actTag->minimum(), 0);
    EXPECT_EQ(actTag->maximum(), 99);
    return true;
  }));
  EXPECT_EQ(s.options.lfHeight, before.lfHeight);
  EXPECT_EQ(s.options.ClearType, 0);
  EXPECT_EQ(s.options.NumCount, 1);
  EXPECT_EQ(s.options.Action, 0);
  EXPECT_EQ(s.options.ActionTag, 5);
  EXPECT_EQ(s.options.EditMinus, 0);
  EXPECT_EQ(s.options.EditNext, 1);
  EXPECT_EQ(s.options.NextHeader, "p.");
  EXPECT_EQ(s.options.WDay, "SuMoTuWeThFrSa");
  EXPECT_EQ(s.options.WidthSubj, 150);
  EXPECT_EQ(s.options.CrEndBk, Rgb(1, 2, 3));
}

TEST_F(OptionsTest, OkStoresWhatTheBoxesShow) {
  Options([](QDialog& d) {
    Type(d, kOptFont, "20");
    for (const int id : {kOptClearType, kOptDayCount, kOptAction, kOptEditMinus, kOptEditTotal})
      Check(d, id, false);
    Check(d, kOptNum0Count, true);
    Type(d, kOptActTag, "7");
    Type(d, kOptNextHeader, "job");
    return true;
  });
  EXPECT_EQ(s.options.lfHeight, 20);
  EXPECT_EQ(s.options.ClearType, 0);
  EXPECT_EQ(s.options.DayCount, 0);
  EXPECT_EQ(s.options.Action, 0);
  EXPECT_EQ(s.options.EditMinus, 0);
  EXPECT_EQ(s.options.EditNext, 0);
  EXPECT_EQ(s.options.NumCount, 0);
  EXPECT_EQ(s.options.ActionTag, 7);
  EXPECT_EQ(s.options.NextHeader, "job");
}

TEST_F(OptionsTest, RemindersShowAndStore) {
  s.options.NotifyWithin = 2;
  EXPECT_TRUE(Options([](QDialog& d) {
    EXPECT_TRUE(Checked(d, kOptNotify));  // on by default
    EXPECT_EQ(Text(d, kOptNotifyWithin), "2");
    EXPECT_FALSE(Checked(d, kOptCloseToTray));
    EXPECT_EQ(ItemAs<QSpinBox>(d, kOptNotifyWithinSpin)->maximum(), 365);
    // Days ahead mean nothing without notifications.
    Check(d, kOptNotify, false);
    EXPECT_FALSE(Item(d, kOptNotifyWithin)->isEnabled());
    Check(d, kOptNotify, true);
    EXPECT_TRUE(Item(d, kOptNotifyWithin)->isEnabled());
    // Typed after the box is back on, since the edit is disabled without it.
    Type(d, kOptNotifyWithin, "5");
    Check(d, kOptCloseToTray, true);
    return true;
  }));
  EXPECT_EQ(s.options.Notify, 1);
  EXPECT_EQ(s.options.NotifyWithin, 5);
  EXPECT_EQ(s.options.CloseToTray, 1);
  Options([](QDialog& d) {
    Check(d, kOptNotify, false);
    return true;
  });
  EXPECT_EQ(s.options.Notify, 0);
}

TEST_F(OptionsTest, NoLimitShowsThreeDisabledAndStoresMinusOne) {
  // -1 means no limit. The dialog shows 3 in its place, so clearing the box and pressing OK stores
  // that 3; the second opening starts from it, and checking the box brings back -1.
  s.options.ActionTag = -1;
  Options([](QDialog& d) {
    EXPECT_EQ(Text(d, kOptActTag), "3");
    EXPECT_FALSE(Item(d, kOptActTag)->isEnabled());
    EXPECT_TRUE(Checked(d, kOptNoLimit));
    Check(d, kOptNoLimit, false);
    EXPECT_TRUE(Item(d, kOptActTag)->isEnabled());
    return true;
  });
  EXPECT_EQ(s.options.ActionTag, 3);
  Options([](QDialog& d) {
    Check(d, kOptNoLimit, true);
    EXPECT_FALSE(Item(d, kOptActTag)->isEnabled());
    return true;
  });
  EXPECT_EQ(s.options.ActionTag, -1);
}

TEST_F(OptionsTest, WeekdayNamesAreTakenOnlyInSevens) {
  struct Case {
    const char* text;
    const char* stored;
  };
  // 21 characters give three to a day and 7 give one; 13 do not divide by seven, so the old value
  // stays. Zero divides too, so an empty text is stored as empty.
  for (const Case c : {Case{"SunMonTueWedThuFriSat", "SunMonTueWedThuFriSat"}, Case{"SuMoTuWeThFrS", "keep"},
                       Case{"", ""}, Case{"SMTWTFS", "SMTWTFS"},
                       Case{"\xd0\x92\xd1\x81\xd0\x9f\xd0\xbd\xd0\x92\xd1\x82\xd0\xa1\xd1\x80\xd0\xa7\xd1\x82"
                            "\xd0\x9f\xd1\x82\xd0\xa1\xd0\xb1",
                            "\xd0\x92\xd1\x81\xd0\x9f\xd0\xbd\xd0\x92\xd1\x82\xd0\xa1\xd1\x80\xd0\xa7\xd1\x82"
                            "\xd0\x9f\xd1\x82\xd0\xa1\xd0\xb1"}}) {
    // Set anew for each case, so a refused text shows up as this value and not as what the case
    // before stored.
    s.options.WDay = "keep";
    Options([&](QDialog& d) {
      Type(d, kOptWDay, QString::fromUtf8(c.text));
      return true;
    });
    EXPECT_EQ(s.options.WDay, c.stored) << c.text;
  }
}

TEST_F(OptionsTest, SpinTextsOutsideTheRangeStoreTheNearestBound) {
  struct Case {
    const char* font;
    const char* actTag;
    int lfHeight, actionTag;
  };
  // 500 and 150 come down to 100 and 99, 1 goes up to 5, and 0 already lies in the second range. A
  // number too large for a 32-bit int still gives the upper bound, leading zeros do not matter,
  // and an empty text gives 12 and 3.
  for (const Case c : {Case{"500", "150", 100, 99}, Case{"1", "0", 5, 0}, Case{"", "", 12, 3},
                       Case{"99999999999", "007", 100, 7}}) {
    Options([&](QDialog& d) {
      TypeIntoSpin(d, kOptFont, c.font);
      TypeIntoSpin(d, kOptActTag, c.actTag);
      return true;
    });
    EXPECT_EQ(s.options.lfHeight, c.lfHeight) << c.font;
    EXPECT_EQ(s.options.ActionTag, c.actionTag) << c.actTag;
    // Back to a default record, so the next dialog does not open with the bounds this case stored.
    s.options = brivo::Options{};
  }
  s.options.lfHeight = -11;  // a character height from the key is shown within the range
  Options([](QDialog& d) {
    EXPECT_EQ(Text(d, kOptFont), "5");
    return true;
  });
  // OK without a change still writes the shown 5 over the -11.
  EXPECT_EQ(s.options.lfHeight, 5);
}

TEST_F(OptionsTest, NextHeaderIsCutAt259Characters) {
  Options([](QDialog& d) {
    // U+00E9 is one character but two bytes in UTF-8, so the 259 below is a count of characters,
    // not of bytes.
    Type(d, kOptNextHeader, QString(300, QChar(0xe9)));
    return true;
  });
  EXPECT_EQ(CharCount(s.options.NextHeader), 259);
}

TEST_F(OptionsTest, CancelKeepsTheOptions) {
  EXPECT_FALSE(Options([](QDialog& d) {
    Type(d, kOptFont, "30");
    // OK would store an empty text, as the weekday test shows, so only Cancel can account for the
    // names staying.
    Type(d, kOptWDay, "");
    return false;
  }));
  EXPECT_EQ(s.options.lfHeight, 12);
  EXPECT_EQ(s.options.WDay, kDefaultWDay);
}

TEST_F(OptionsTest, DelRegAsksAndDeletesTheKeyOnlyOnOk) {
  key.exists = true;
  key.SetNumber("lfHeight", 12);
  // Taken in order: the first click on kOptDelReg gets Cancel, the second Ok.
  messages.answers = {MsgResult::Cancel, MsgResult::Ok};
  // Options answers false although the script returns true: the deletion has already ended the
  // dialog, with no record to store.
  EXPECT_FALSE(Options([this](QDialog& d) {
    // 40 is within the range, so an ordinary OK would have stored it.
    Type(d, kOptFont, "40");
    Click(d, kOptDelReg);
    EXPECT_FALSE(static_cast<DialogFrame&>(d).Ended());  // Cancel: the dialog stays
    EXPECT_TRUE(key.exists);
    Click(d, kOptDelReg);
    EXPECT_TRUE(static_cast<DialogFrame&>(d).Ended());
    return true;  // already closed
  }));
  const MessageRequest asked =
      QuestionBox("This command deletes the registry of settings.\n\nAll the settings are initialized. OK?");
  ExpectAsked(messages, {asked, asked});
  EXPECT_FALSE(key.exists);
  EXPECT_EQ(s.options.lfHeight, 12);  // what the dialog showed is dropped
}

}  // namespace
}  // namespace brivo::testing

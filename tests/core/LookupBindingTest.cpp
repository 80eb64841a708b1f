#include "DataSet.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "LookupComboBox.h"
#include "ScriptedMessages.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Users with a security level chosen from a list of levels, one of them
// (Charlie) inactive. The list fills itself on every open, as a procedure
// would.
class LookupBindingTest : public ::testing::Test {
protected:
  void SetUp() override {
    levels.setObjectName(QStringLiteral("SecurityLevelsSP"));
    levels.AddField(QStringLiteral("SecurityLevel"), TFieldType::ftInteger);
    levels.AddField(QStringLiteral("SecurityLevelDescription"), TFieldType::ftString);
    levels.AddField(QStringLiteral("Rank"), TFieldType::ftString);
    levels.AddField(QStringLiteral("InActive"), TFieldType::ftBoolean);
    levels.AfterOpen = [this](TDataSet &ds) {
      ++opens;
      ds.DisableControls();
      for (const auto &[key, text, rank, inactive] : std::vector<std::tuple<int, const char *, const char *, QVariant>>{
               {1, "Alpha", "low", false}, {2, "Bravo", "mid", QVariant()}, {3, "Charlie", "high", true},
               {4, "Delta", "top", false}}) {
        ds.Append();
        ds.FieldByName(u"SecurityLevel").SetValue(key);
        ds.FieldByName(u"SecurityLevelDescription").SetValue(QString::fromLatin1(text));
        ds.FieldByName(u"Rank").SetValue(QString::fromLatin1(rank));
        ds.FieldByName(u"InActive").SetValue(inactive);
        ds.Post();
      }
      ds.First();
      ds.EnableControls();
    };
    levels.Open();

    users.AddField(QStringLiteral("UserName"), TFieldType::ftString);
    users.AddField(QStringLiteral("SecurityLevel"), TFieldType::ftInteger);
    users.Open();
    for (const auto &[name, level] : std::vector<std::pair<const char *, QVariant>>{
             {"ann", 1}, {"bob", 3}, {"cat", QVariant()}}) {
      users.Append();
      users.FieldByName(u"UserName").SetValue(QString::fromLatin1(name));
      users.FieldByName(u"SecurityLevel").SetValue(level);
      users.Post();
    }
    users.First();

    // A list dropped down ignores a release within the double-click
    // interval, as from the press that dropped it: none here, so that the
    // guard ends at the next pass of the event loop.
    doubleClickInterval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(&SecurityLevelLuCmb);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    opens = 0;
  }

  TLookupBinding &bind() {
    return bindings.Lookup(&SecurityLevelLuCmb, QStringLiteral("SecurityLevel"), &levels,
                           QStringLiteral("SecurityLevel"),
                           {QStringLiteral("SecurityLevelDescription"), QStringLiteral("Rank")});
  }
  // As the list closes, with what follows at once.
  void closeList() {
    SecurityLevelLuCmb.hidePopup();
    QCoreApplication::processEvents();
  }
  QVariant level() const { return users.FieldByName(u"SecurityLevel").Value(); }
  QTableView *list() const { return SecurityLevelLuCmb.ListView(); }
  void TearDown() override { QApplication::setDoubleClickInterval(doubleClickInterval); }
  // Clicks a row of the dropped-down list, once the list takes a click.
  void clickListRow(int row) {
    const QRect cell = list()->visualRect(list()->model()->index(row, 0));
    QCoreApplication::processEvents();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
  }

  TMemTable levels;
  TMemTable users;
  int opens = 0;
  int doubleClickInterval = 0;
  QWidget form;
  TLookupComboBox SecurityLevelLuCmb;
  TFieldBindings bindings{&users};
};

TEST_F(LookupBindingTest, ShowsTheTextOfTheKeyEvenOfAnInactiveRow) {
  bind();
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QStringLiteral("Alpha"));
  users.Next();
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QStringLiteral("Charlie"));
  EXPECT_EQ(SecurityLevelLuCmb.KeyValue(), QVariant(3));
  users.Next();
  EXPECT_EQ(SecurityLevelLuCmb.currentIndex(), -1);
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QString());
  EXPECT_TRUE(SecurityLevelLuCmb.KeyValue().isNull());
  // The list columns are the list fields, in order.
  ASSERT_EQ(list()->model()->columnCount(), 2);
  EXPECT_EQ(list()->model()->index(0, 1).data().toString(), QStringLiteral("low"));
}

// A window holds many combos and opens few: the list that drops down is
// made the first time it is needed, with the rows the combo shows by then.
TEST_F(LookupBindingTest, TheListIsMadeWhenItFirstDropsDown) {
  bind();
  users.Edit();
  EXPECT_TRUE(SecurityLevelLuCmb.findChildren<QAbstractItemView *>().isEmpty());
  QTest::keyClick(&SecurityLevelLuCmb, Qt::Key_Down);
  EXPECT_EQ(level(), QVariant(2));
  EXPECT_TRUE(SecurityLevelLuCmb.findChildren<QAbstractItemView *>().isEmpty());
  SecurityLevelLuCmb.showPopup();
  QTableView *shown = list();
  EXPECT_EQ(SecurityLevelLuCmb.view(), shown);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_TRUE(shown->horizontalHeader()->isHidden());
  ASSERT_EQ(shown->model()->rowCount(), 3);
  EXPECT_EQ(shown->model()->index(1, 0).data().toString(), QStringLiteral("Bravo"));
  EXPECT_EQ(shown->currentIndex().row(), 1);
  closeList();
}

// The rows a list offers.
QStringList offeredRows(const QTableView *view) {
  QStringList rows;
  for (int row = 0; row < view->model()->rowCount(); ++row)
    rows << view->model()->index(row, 0).data().toString();
  return rows;
}

TEST_F(LookupBindingTest, InactiveRowsAreLeftOutOfTheViewOnlyWhileTheListIsDown) {
  bind();
  users.Next(); // bob, on inactive Charlie
  users.Edit();
  SecurityLevelLuCmb.showPopup();
  EXPECT_TRUE(SecurityLevelLuCmb.IsDroppedDown());
  EXPECT_TRUE(SecurityLevelLuCmb.IsNarrowed());
  EXPECT_EQ(offeredRows(list()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Delta")}));
  // The narrowing is the view's: the list itself keeps every row.
  EXPECT_FALSE(levels.Filtered());
  EXPECT_EQ(levels.RecordCount(), 4);
  closeList();
  EXPECT_FALSE(SecurityLevelLuCmb.IsDroppedDown());
  EXPECT_FALSE(SecurityLevelLuCmb.IsNarrowed());
  EXPECT_EQ(list()->model()->rowCount(), 4);
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QStringLiteral("Charlie"));
  EXPECT_EQ(level(), QVariant(3)); // closing without a choice changes nothing
  EXPECT_FALSE(users.Modified());
}

// A drop-down narrowed to one kind of row (a cost's tax codes offer only
// expense codes) narrows what it shows, never the list: code that reads
// another row of the same list while it is down (the charge's code, to
// price the line when the cost's code is chosen) finds it.
TEST_F(LookupBindingTest, ADropDownsNarrowingLeavesTheListWhole) {
  bind();
  SecurityLevelLuCmb.SetDropDownFilter(QStringLiteral("Rank <> 'top'"));
  QVariant readWhileDown;
  QObject::connect(&SecurityLevelLuCmb, &TLookupComboBox::keyValueChosen, &form,
                   [&] { readWhileDown = levels.Lookup(QStringLiteral("SecurityLevel"), {4}, QStringLiteral("Rank")); });
  users.Edit();
  SecurityLevelLuCmb.showPopup();
  ASSERT_EQ(list()->model()->rowCount(), 2); // Alpha and Bravo
  EXPECT_EQ(list()->model()->index(1, 0).data().toString(), QStringLiteral("Bravo"));
  EXPECT_EQ(levels.RecordCount(), 4);
  EXPECT_EQ(levels.Lookup(QStringLiteral("SecurityLevel"), {4}, QStringLiteral("Rank")), QVariant(QStringLiteral("top")));
  QTest::keyClick(list(), Qt::Key_Down);
  QTest::keyClick(list(), Qt::Key_Return);
  EXPECT_EQ(readWhileDown, QVariant(QStringLiteral("top")));
  QCoreApplication::processEvents();
  EXPECT_EQ(level(), QVariant(2));
  EXPECT_EQ(levels.FieldByName(u"Rank").AsString(), QStringLiteral("mid"));
}

TEST_F(LookupBindingTest, AFilterOfTheFormsOwnStaysAndIsJoined) {
  levels.SetFilter(QStringLiteral("SecurityLevel <> 1"));
  levels.SetFiltered(true);
  bind();
  users.Edit();
  SecurityLevelLuCmb.showPopup();
  EXPECT_EQ(offeredRows(list()), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Delta")}));
  EXPECT_EQ(levels.Filter(), QStringLiteral("SecurityLevel <> 1"));
  EXPECT_EQ(levels.RecordCount(), 3);
  closeList();
  EXPECT_EQ(levels.Filter(), QStringLiteral("SecurityLevel <> 1"));
  EXPECT_TRUE(levels.Filtered());
  EXPECT_EQ(levels.RecordCount(), 3);
}

// A narrowing declared on the lookup field is its drop-down's: the view
// offers the rows it keeps, the list keeps every row.
TEST_F(LookupBindingTest, ANarrowingDeclaredOnTheFieldNarrowsOnlyTheDropDown) {
  bind();
  const FormBuilder::TBoundField field =
      FormBuilder::TBoundField{QString(), &SecurityLevelLuCmb, nullptr}.NarrowedTo(QStringLiteral("Rank <> 'top'"));
  EXPECT_EQ(field.Editor, &SecurityLevelLuCmb);
  users.Edit();
  SecurityLevelLuCmb.showPopup();
  EXPECT_EQ(offeredRows(list()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
  EXPECT_EQ(levels.RecordCount(), 4);
  closeList();
  EXPECT_EQ(list()->model()->rowCount(), 4);
}

// Code that reads a lookup's list while its drop-down is narrowed (the rate
// of the other side's code, from the list the drop-down shares) finds every
// row, the ones the drop-down leaves out included.
struct NarrowedReadCase {
  const char *name;
  const char *dropDownFilter; // besides being active
  int wanted;                 // the key another piece of code reads
  const char *rank;
};

void PrintTo(const NarrowedReadCase &c, std::ostream *os) { *os << c.name; }

class LookupNarrowedReadTest : public LookupBindingTest, public ::testing::WithParamInterface<NarrowedReadCase> {};

TEST_P(LookupNarrowedReadTest, OtherCodeReadsTheWholeListWhileTheDropDownIsNarrowed) {
  bind();
  SecurityLevelLuCmb.SetDropDownFilter(QString::fromLatin1(GetParam().dropDownFilter));
  users.Edit();
  SecurityLevelLuCmb.showPopup();
  ASSERT_TRUE(SecurityLevelLuCmb.IsNarrowed());
  EXPECT_LT(list()->model()->rowCount(), 4);
  const TBookmark found = levels.FindBookmark(levels.FieldByName(u"SecurityLevel").Index(), GetParam().wanted);
  ASSERT_GE(found, 0);
  EXPECT_EQ(levels.ValueAtBookmark(found, levels.FieldByName(u"Rank").Index()).toString(),
            QString::fromLatin1(GetParam().rank));
  ASSERT_TRUE(levels.Locate(QStringLiteral("SecurityLevel"), GetParam().wanted));
  EXPECT_EQ(levels.FieldByName(u"Rank").AsString(), QString::fromLatin1(GetParam().rank));
  closeList();
  EXPECT_EQ(level(), QVariant(1)); // reading the list chose nothing
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LookupNarrowedReadTest,
    ::testing::Values(NarrowedReadCase{"AnInactiveRow", "", 3, "high"},
                      NarrowedReadCase{"ARowTheDropDownFilterLeavesOut", "Rank = 'low'", 4, "top"}),
    [](const ::testing::TestParamInfo<NarrowedReadCase> &info) { return std::string(info.param.name); });

TEST_F(LookupBindingTest, ChoosingARowWritesItsKey) {
  bind();
  users.Edit();
  SecurityLevelLuCmb.showPopup();
  clickListRow(2); // Delta: the third row once Charlie is filtered out
  QCoreApplication::processEvents();
  EXPECT_FALSE(SecurityLevelLuCmb.IsDroppedDown());
  EXPECT_EQ(level(), QVariant(4));
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QStringLiteral("Delta"));
  EXPECT_FALSE(SecurityLevelLuCmb.IsNarrowed());
  // The list stands on the chosen row for code that reads its other fields.
  EXPECT_EQ(levels.FieldByName(u"Rank").AsString(), QStringLiteral("top"));

  SecurityLevelLuCmb.showPopup();
  QTest::keyClick(list(), Qt::Key_Up);
  QTest::keyClick(list(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(level(), QVariant(2));
  users.Post();
  EXPECT_EQ(level(), QVariant(2));
}

TEST_F(LookupBindingTest, TypingChoosesByTheFirstListColumnAndSkipsInactiveRows) {
  bind();
  users.Edit();
  SecurityLevelLuCmb.setFocus();
  QTest::keyClicks(&SecurityLevelLuCmb, QStringLiteral("d"));
  EXPECT_EQ(level(), QVariant(4));
  list()->keyboardSearch(QString()); // a new search, as after a pause
  QTest::keyClicks(&SecurityLevelLuCmb, QStringLiteral("c"));
  EXPECT_EQ(level(), QVariant(4));
  QTest::keyClick(&SecurityLevelLuCmb, Qt::Key_Up); // steps over Charlie
  EXPECT_EQ(level(), QVariant(2));
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QStringLiteral("Bravo"));
}

TEST_F(LookupBindingTest, TheComboIsReadOnlyInBrowseState) {
  bind();
  SecurityLevelLuCmb.showPopup();
  EXPECT_FALSE(SecurityLevelLuCmb.IsDroppedDown());
  EXPECT_FALSE(SecurityLevelLuCmb.IsNarrowed());
  QTest::keyClick(&SecurityLevelLuCmb, Qt::Key_Down);
  QTest::keyClicks(&SecurityLevelLuCmb, QStringLiteral("d"));
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QStringLiteral("Alpha"));
  EXPECT_EQ(users.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(level(), QVariant(1));

  bindings.SetAutoEdit(true);
  QTest::keyClick(&SecurityLevelLuCmb, Qt::Key_Down);
  EXPECT_EQ(users.State(), TDataSetState::dsEdit);
  EXPECT_EQ(level(), QVariant(2));
}

TEST_F(LookupBindingTest, TheKeyFollowsTheRecordAndCancel) {
  bind();
  users.Edit();
  SecurityLevelLuCmb.setFocus();
  QTest::keyClick(&SecurityLevelLuCmb, Qt::Key_Down);
  EXPECT_EQ(level(), QVariant(2));
  users.Cancel();
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QStringLiteral("Alpha"));
  users.Edit();
  users.FieldByName(u"SecurityLevel").SetValue(4); // set by the form's code
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QStringLiteral("Delta"));
  users.FieldByName(u"SecurityLevel").Clear();
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QString());
}

struct RefreshCase {
  const char *name;
  int mode;
  int opensOnDropDown; // per drop-down
  int opensOnF5;
};

void PrintTo(const RefreshCase &c, std::ostream *os) { *os << c.name; }

class LookupRefreshTest : public LookupBindingTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(LookupRefreshTest, TheListIsRequeriedAsTheModeSays) {
  bind().SetRefreshMode(GetParam().mode);
  users.Next(); // on Charlie
  users.Edit();
  SecurityLevelLuCmb.showPopup();
  closeList();
  SecurityLevelLuCmb.showPopup();
  closeList();
  EXPECT_EQ(opens, 2 * GetParam().opensOnDropDown);
  opens = 0;
  SecurityLevelLuCmb.setFocus();
  QTest::keyClick(&SecurityLevelLuCmb, Qt::Key_F5);
  EXPECT_EQ(opens, GetParam().opensOnF5);
  // Requeried or not, the key and its text stay.
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QStringLiteral("Charlie"));
  EXPECT_EQ(level(), QVariant(3));
  EXPECT_FALSE(users.Modified());
}

INSTANTIATE_TEST_SUITE_P(Modes, LookupRefreshTest,
                         ::testing::Values(RefreshCase{"None", 0, 0, 0}, RefreshCase{"EveryDropDown", 1, 1, 0},
                                           RefreshCase{"OnF5", 2, 0, 1}),
                         [](const ::testing::TestParamInfo<RefreshCase> &info) { return std::string(info.param.name); });

TEST_F(LookupBindingTest, AListWithoutInActiveIsNeverFiltered) {
  TMemTable kinds;
  kinds.AddField(QStringLiteral("KindID"), TFieldType::ftInteger);
  kinds.AddField(QStringLiteral("Kind"), TFieldType::ftString);
  kinds.Open();
  for (int id : {1, 3}) {
    kinds.Append();
    kinds.FieldByName(u"KindID").SetValue(id);
    kinds.FieldByName(u"Kind").SetValue(QStringLiteral("Kind %1").arg(id));
    kinds.Post();
  }
  bindings.Lookup(&SecurityLevelLuCmb, QStringLiteral("SecurityLevel"), &kinds, QStringLiteral("KindID"),
                  {QStringLiteral("Kind")});
  users.Next();
  users.Edit();
  SecurityLevelLuCmb.showPopup();
  EXPECT_FALSE(SecurityLevelLuCmb.IsNarrowed());
  EXPECT_EQ(list()->model()->rowCount(), 2);
  closeList();
  EXPECT_EQ(SecurityLevelLuCmb.currentText(), QStringLiteral("Kind 3"));
}

} // namespace

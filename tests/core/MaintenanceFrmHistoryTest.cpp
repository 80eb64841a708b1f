// Change history written by the save road and shown on the form's tab.
#include "MaintenanceFrmFixture.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

// Tests of the sa_History rows that a form save leaves behind. Each form test sets the TrackChange
// option, adds its widgets, opens the form, and drives Edit or New and then Save through the
// fixture's helpers. The result is read back from the database and, for the tracked case, from the
// form's history tab as well. The parameter tables hold the option value or the kind of change
// together with the outcome expected. The last test bypasses the form and calls the server's
// insert function directly, to check which user is recorded.
struct MaintTrackCase {
  const char *label;
  const char *option;
  bool tracked;
};

class MaintenanceFrmHistoryTest : public MaintenanceFrmTest, public ::testing::WithParamInterface<MaintTrackCase> {};

TEST_P(MaintenanceFrmHistoryTest, SaveWritesRecordSavedWithFormAndUserWhenTracked) {
  SetOption(QStringLiteral("TrackChange"), QString::fromUtf8(GetParam().option));
  const int id = AddWidget(QStringLiteral("Motor"));
  TWidgetDetailsFrm *form = OpenForm();
  const int tab = form->DetailsPageControl->indexOf(form->ChangeHistoryTS);
  // The option is set before the form opens, so the tab's visibility can be checked at once,
  // before a record is loaded.
  EXPECT_EQ(form->DetailsPageControl->isTabVisible(tab), GetParam().tracked);

  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  Edit(*form);
  auto *name = form->findChild<QLineEdit *>(QStringLiteral("NameEdit"));
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("Motor 2"));
  // Copied before the save, so the later check concerns the edit that was open and not what the
  // form holds afterwards.
  const QDateTime began = form->BeginEditDate;
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse);

  // One string covers the whole row. concat_ws skips nulls, so a missing value shortens the text
  // and fails the comparison. The two null tests come out as t or f.
  const QString row = Scalar(QStringLiteral(
      "SELECT concat_ws('|', h.\"Change\", h.\"FormName\", h.\"PrimaryID\", u.\"UserName\", h.\"ApplicationID\", "
      "       h.\"BeginEditDate\" IS NOT NULL, h.\"CompanyContactID\" IS NULL) "
      "FROM \"sa_History\" h JOIN \"sa_User\" u USING (\"UserID\")"));
  if (!GetParam().tracked) {
    EXPECT_EQ(row, QStringLiteral("<none>"));
    return;
  }
  EXPECT_EQ(row, QStringLiteral("Record saved|TWidgetDetailsFrm|%1|alice|1|t|t").arg(id));
  EXPECT_TRUE(began.isValid());
  // The reload after the save shows the new row on the tab.
  ASSERT_NE(form->ChangeHistory->HistorySP(), nullptr);
  EXPECT_EQ(form->ChangeHistory->HistorySP()->RecordCount(), 1);
  EXPECT_EQ(form->ChangeHistory->HistorySP()->FieldByName(u"ContactName").AsString(), QStringLiteral("alice"));
  EXPECT_EQ(form->ChangeHistory->ChangeMemo->toPlainText(), QStringLiteral("Record saved"));
}

// A Save with nothing changed writes no history; a new record, a changed
// field or a row written by a list of the edit does.
struct MaintChangeCase {
  const char *label;
  bool asNew;     // a new record saved as it came, once
  bool typeName;  // a field of the record changed
  bool listWrite; // a list of the edit wrote a row
  // Rows expected at the end. The edit cases save twice, so 2 means one row for each save.
  int rows;
};

class MaintenanceFrmUnchangedSaveTest : public MaintenanceFrmTest,
                                        public ::testing::WithParamInterface<MaintChangeCase> {};

TEST_P(MaintenanceFrmUnchangedSaveTest, OnlyASaveThatChangedSomethingWritesHistory) {
  const MaintChangeCase &c = GetParam();
  SetOption(QStringLiteral("TrackChange"), QStringLiteral("true"));
  const qint64 id = AddWidget(QStringLiteral("Motor"));
  const qint64 other = AddWidget(QStringLiteral("Pump"));
  TWidgetDetailsFrm *form = OpenForm();
  // A new record is saved once and counted by its own key, which is read from the form after the
  // save.
  if (c.asNew) {
    New(*form);
    ASSERT_EQ(form->FormState, fsInsert);
    Save(*form);
    ASSERT_EQ(form->FormState, fsBrowse);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_History\" WHERE \"PrimaryID\" = $1"),
                     {SqlParam::Text(QByteArray::number(form->PrimaryID))}),
              QString::number(c.rows));
    return;
  }
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  // Two rounds show that each save is judged by itself: a total of 1 would mean that one of the
  // two was misjudged.
  for (int save = 0; save < 2; ++save) {
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit);
    if (c.typeName) {
      auto *name = form->findChild<QLineEdit *>(QStringLiteral("NameEdit"));
      name->selectAll();
      // Gives "Motor 2" and then "Motor 3", so the name differs from the stored one in both
      // rounds.
      QTest::keyClicks(name, QStringLiteral("Motor %1").arg(save + 2));
    }
    if (c.listWrite) {
      // A list of the edit, on the form's connection, changes another row.
      TADOStoredProc *list = form->DeclareRecordDataSet(QStringLiteral("Widget_Details_ByWidgetID"));
      // The row belongs to Pump while the form shows Motor, so no field of the form's own record
      // changes and the history can come only from the list's write.
      list->Parameters().ParamByName(u"@WidgetID").SetValue(other);
      list->Open();
      list->Edit();
      // Quantity 1, then 2: the second round must be a real change too.
      list->FieldByName(u"Qty").SetValue(save + 1);
      list->Post();
    }
    Save(*form);
    ASSERT_EQ(form->FormState, fsBrowse);
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_History\"")), QString::number(c.rows));
}

INSTANTIATE_TEST_SUITE_P(Changes, MaintenanceFrmUnchangedSaveTest,
                         ::testing::Values(MaintChangeCase{"Nothing", false, false, false, 0},
                                           MaintChangeCase{"AField", false, true, false, 2},
                                           MaintChangeCase{"AListRow", false, false, true, 2},
                                           MaintChangeCase{"ANewRecordAsItCame", true, false, false, 1}),
                         [](const auto &info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(Options, MaintenanceFrmHistoryTest,
                         ::testing::Values(MaintTrackCase{"on", "true", true}, MaintTrackCase{"off", "false", false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MaintenanceFrmTest, HistoryCannotBeWrittenInAnotherUsersName) {
  const int id = AddWidget(QStringLiteral("Belt"));
  TMainDM *bob = LoginAs(QStringLiteral("bob"));
  // Bob's session claims to be alice; the server records bob.
  bob->ADOConnection->Exec(QStringLiteral("SELECT \"History_Insert\"('Record saved', 'TWidgetDetailsFrm', $1, NULL, "
                                          "$2, 1, NULL)"),
                           {SqlParam::Text(QByteArray::number(id)), SqlParam::Text(QByteArray::number(aliceID))});
  // The query has no filter: it relies on Bob's call having written the one history row in the
  // table.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT u.\"UserName\" FROM \"sa_History\" JOIN \"sa_User\" u USING (\"UserID\")")),
            QStringLiteral("bob"));
}

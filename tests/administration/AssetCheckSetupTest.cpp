// The asset check set-up on a real server: the five grids and their order,
// the checks that follow the frequency the cursor rests on, new rows typed
// into the grids and kept by Save or undone by Cancel, deleting after the
// user agrees, and who may change the tables at all.

#include "DlgCheckSetup.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DataSetModel.h"
#include "MessageService.h"
#include "ResultOutput.h"
#include "TestDatabase.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace asset_check_setup_test {

QString S(const char *text) { return QString::fromUtf8(text); }

// Three asset types whose descriptions sort apart from their keys, with
// frequencies made in another order again; checks on two of them.
const char *const kSetup = R"SQL(
INSERT INTO "LU_AssetSystem" ("AssetSystemID", "AssetSystemDesc") VALUES (1, 'Fire'), (2, 'Lifts');
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetSystemID", "AssetTypeDesc") VALUES
  (11, 1, 'Sprinkler'), (12, 1, 'Extinguisher'), (13, 2, 'Passenger lift');
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES
  (1, 'Monthly', 30), (2, 'Six-monthly', 182), (3, 'Yearly', 365);
INSERT INTO "LU_Standard" ("StandardID", "StandardCode", "StandardDesc") VALUES (1, 'AS1851', 'Fire equipment');
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID", "Description") VALUES
  (101, 13, 1, 'Lift monthly'), (102, 11, 1, 'Sprinkler monthly'), (103, 12, 2, 'Extinguisher six-monthly'),
  (104, 11, 3, 'Sprinkler yearly');
INSERT INTO "AssetTypeFrequencyCheck" ("AssetTypeFrequencyCheckID", "AssetTypeFrequencyID", "Item", "StandardID")
VALUES (1001, 102, 'Valves', 1), (1002, 102, 'Gauges', 1), (1003, 103, 'Pressure', 1);
)SQL";

class AssetCheckSetupTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(S(kSetup));
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // A column of a list's rows, in the list's order.
  static QString Column(TDataSet &rows, const char *field) {
    QStringList values;
    const int index = rows.FieldByName(S(field)).Index();
    for (int row = 0; row < rows.RecordCount(); ++row)
      values << rows.ValueAt(row, index).toString();
    return values.join(QLatin1Char(','));
  }
  // What another session sees.
  QString Checks(int frequency) const {
    return Scalar(S("SELECT coalesce(string_agg(\"Item\", ',' ORDER BY \"AssetTypeFrequencyCheckID\"), '') "
                    "FROM \"AssetTypeFrequencyCheck\" WHERE \"AssetTypeFrequencyID\" = $1"),
                  {Int(frequency)});
  }
  // Types text into a cell of the grid's current row and presses Enter, as
  // a user does.
  static void TypeInto(QTableView *grid, const QString &field, const QString &text) {
    auto *model = qobject_cast<TDataSetModel *>(grid->model());
    ASSERT_NE(model, nullptr);
    // The list's current row, where the user is.
    TDataSet *list = ResultOutput::GridDataSet(*grid);
    ASSERT_NE(list, nullptr);
    const QModelIndex cell = model->index(list->RecNo() - 1, model->ColumnOf(field));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QWidget *open = grid->indexWidget(cell);
    auto *editor = qobject_cast<QLineEdit *>(open);
    if (!editor && open)
      editor = open->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr) << field.toStdString();
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // Enter: the cell takes what was typed and its editor closes.
    grid->itemDelegateForIndex(cell)->setModelData(open, model, cell);
    QMetaObject::invokeMethod(grid, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, open),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
  }
};

TEST_F(AssetCheckSetupTest, OpensOnTheStandardsWithTheFrequenciesByTheirAssetType) {
  LogIn(S("setup_admin"), S("Secret-1"), 1);
  TCheckSetupDlg form;
  EXPECT_EQ(form.windowTitle(), S("CheckSetupDlg"));
  QStringList tabs;
  for (int i = 0; i < form.PageControl->count(); ++i)
    tabs << form.PageControl->tabText(i);
  EXPECT_EQ(tabs, (QStringList{S("Standards"), S("Frequency"), S("Asset Systems"), S("Asset Types"),
                               S("Frequencies")}));
  EXPECT_EQ(form.PageControl->currentWidget(), form.StandardsTS);
  // Extinguisher, Passenger lift, Sprinkler; a type's own in the order made.
  EXPECT_EQ(Column(*form.AssetTypeFrequencyQry, "AssetTypeFrequencyID"), S("103,101,102,104"));
  // Titles are the field names but for the budgets'.
  auto *model = qobject_cast<TDataSetModel *>(form.AssetTypeFrequencyGrid->model());
  EXPECT_EQ(model->headerData(model->ColumnOf(S("BudgetTimePerItem")), Qt::Horizontal).toString(), S("TimePerItem"));
  // The first frequency's checks come once the timer has fired.
  EXPECT_TRUE(form.CheckTimer->isActive());
  EXPECT_EQ(form.CheckTimer->interval(), 300);
  form.CheckTimerTimer();
  EXPECT_FALSE(form.CheckTimer->isActive());
  EXPECT_EQ(Column(*form.AssetTypeFrequencyCheckSP, "Item"), S("Pressure"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Moving through many frequencies reads the checks once, for the row the
// cursor stops on.
TEST_F(AssetCheckSetupTest, ScrollingReadsTheChecksOnceWhereTheCursorStops) {
  Sql(S("INSERT INTO \"LU_AssetType\" (\"AssetTypeID\", \"AssetTypeDesc\") "
        "SELECT 200 + n, 'Type ' || lpad(n::text, 2, '0') FROM generate_series(1, 16) n; "
        "INSERT INTO \"AssetTypeFrequency\" (\"AssetTypeFrequencyID\", \"AssetTypeID\", \"FrequencyID\") "
        "SELECT 300 + n, 200 + n, 1 FROM generate_series(1, 16) n; "
        "INSERT INTO \"AssetTypeFrequencyCheck\" (\"AssetTypeFrequencyCheckID\", \"AssetTypeFrequencyID\", \"Item\") "
        "VALUES (3001, 316, 'Last type''s check')"));
  LogIn(S("setup_admin"), S("Secret-1"), 1);
  TCheckSetupDlg form;
  form.CheckTimerTimer();
  int reads = 0;
  form.AssetTypeFrequencyCheckSP->AfterOpen = [&reads](TDataSet &) { ++reads; };
  TDataSet &frequencies = *form.AssetTypeFrequencyQry;
  ASSERT_EQ(frequencies.RecordCount(), 20);
  form.PageControl->setCurrentWidget(form.FrequenciesTS);
  form.AssetTypeFrequencyGrid->setFocus();
  for (int step = 0; step < 19; ++step)
    QTest::keyClick(form.AssetTypeFrequencyGrid, Qt::Key_Down);
  EXPECT_EQ(frequencies.RecNo(), 20);
  EXPECT_EQ(reads, 0);
  EXPECT_TRUE(form.CheckTimer->isActive());
  form.CheckTimerTimer();
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(Column(*form.AssetTypeFrequencyCheckSP, "Item"), S("Last type's check"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// A new check belongs to the frequency row current when it is added, also
// when the checks shown are still those of the row before.
struct NewCheckCase {
  const char *label;
  int shownRow; // the row whose checks were read (0-based)
  int currentRow; // the row current when the check is added
  int expected;
};

class AssetCheckNewCheckTest : public AssetCheckSetupTest, public ::testing::WithParamInterface<NewCheckCase> {};

TEST_P(AssetCheckNewCheckTest, TakesTheCurrentFrequencyAndIsKeptBySave) {
  const NewCheckCase &c = GetParam();
  LogIn(S("setup_admin"), S("Secret-1"), 1);
  TCheckSetupDlg form;
  form.PageControl->setCurrentWidget(form.FrequenciesTS);
  form.AssetTypeFrequencyQry->SetRecNo(c.shownRow + 1);
  form.CheckTimerTimer();
  form.AssetTypeFrequencyQry->SetRecNo(c.currentRow + 1);
  QTableView *grid = form.AssetTypeFrequencyCheckGrid;
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Insert);
  ASSERT_EQ(form.AssetTypeFrequencyCheckSP->State(), TDataSetState::dsInsert) << Said();
  EXPECT_EQ(form.AssetTypeFrequencyCheckSP->FieldByName(u"AssetTypeFrequencyID").AsInteger(), c.expected);
  EXPECT_GT(form.AssetTypeFrequencyCheckSP->FieldByName(u"AssetTypeFrequencyCheckID").AsInteger(), 0);
  TypeInto(grid, S("Item"), S("Typed check"));
  form.SaveBtn->click();
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
  EXPECT_TRUE(Checks(c.expected).endsWith(S("Typed check"))) << Checks(c.expected).toStdString();
}

// Rows in order: 103, 101, 102, 104.
const NewCheckCase kNewChecks[] = {
    {"ChecksOfTheCurrentRowShown", 2, 2, 102},
    {"CursorMovedBeforeTheChecksFollowed", 0, 3, 104},
    {"RowWithoutChecks", 1, 1, 101},
};

INSTANTIATE_TEST_SUITE_P(Rows, AssetCheckNewCheckTest, ::testing::ValuesIn(kNewChecks),
                         [](const auto &info) { return std::string(info.param.label); });

// What is typed in any grid waits for Save; Cancel undoes all of it.
TEST_F(AssetCheckSetupTest, CancelUndoesWhatWasTypedAndSaveKeepsIt) {
  LogIn(S("setup_admin"), S("Secret-1"), 1);
  TCheckSetupDlg form;
  form.StandardGrid->setFocus();
  QTest::keyClick(form.StandardGrid, Qt::Key_Insert);
  TypeInto(form.StandardGrid, S("StandardDesc"), S("Lift code"));
  form.PageControl->setCurrentWidget(form.FrequencyTS);
  ASSERT_TRUE(form.FrequencySP->Locate(S("FrequencyID"), 3));
  TypeInto(form.FrequencyGrid, S("Interval"), S("12"));
  form.FrequencySP->CheckBrowseMode();
  // Nothing is seen by others before Save.
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"LU_Standard\"")), S("1"));
  form.CancelBtn->click();
  EXPECT_EQ(Column(*form.StandardSP, "StandardDesc"), S("Fire equipment"));
  EXPECT_EQ(Scalar(S("SELECT coalesce(\"Interval\"::text, '<null>') FROM \"LU_Frequency\" WHERE \"FrequencyID\" = 3")),
            S("<null>"));

  ASSERT_TRUE(form.FrequencySP->Locate(S("FrequencyID"), 3));
  TypeInto(form.FrequencyGrid, S("Interval"), S("12"));
  form.SaveBtn->click();
  EXPECT_EQ(Scalar(S("SELECT \"Interval\"::text FROM \"LU_Frequency\" WHERE \"FrequencyID\" = 3")), S("12.00"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(AssetCheckSetupTest, DeletingARowAsksFirst) {
  LogIn(S("setup_admin"), S("Secret-1"), 1);
  TCheckSetupDlg form;
  form.PageControl->setCurrentWidget(form.FrequenciesTS);
  ASSERT_TRUE(form.AssetTypeFrequencyQry->Locate(S("AssetTypeFrequencyID"), 102));
  form.CheckTimerTimer();
  QTableView *grid = form.AssetTypeFrequencyCheckGrid;
  grid->setFocus();
  messages.Expect(TMsgDlgType::mtConfirmation, S("Delete record?"), mrCancel);
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Column(*form.AssetTypeFrequencyCheckSP, "Item"), S("Valves,Gauges"));
  messages.Expect(TMsgDlgType::mtConfirmation, S("Delete record?"), mrOk);
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Column(*form.AssetTypeFrequencyCheckSP, "Item"), S("Gauges"));
  EXPECT_EQ(Checks(102), S("Valves,Gauges"));
  // Closing with the delete unsaved asks; Yes keeps it.
  messages.Expect(TMsgDlgType::mtConfirmation, S("Save changes?"), mrYes);
  EXPECT_TRUE(form.CloseForm());
  EXPECT_EQ(Checks(102), S("Gauges"));
}

// The set-up's tables are changed by users who may open the window (or the
// forms and lookups that own them): typed into the window and saved by a
// user of the client group, as the program's users are, a row of a user
// denied those rights is refused and nothing is written.
struct RightsCase {
  const char *label;
  std::initializer_list<const char *> denied; // "Form.Action"
  bool check; // a check on the "Frequencies" tab, else a standard
  const char *refusal; // empty: saved
};

class AssetCheckRightsTest : public AssetCheckSetupTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(AssetCheckRightsTest, AreCheckedWhenTheWindowSaves) {
  const RightsCase &c = GetParam();
  Sql(S("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES (3, 'Clerks') "
        "ON CONFLICT DO NOTHING"));
  for (const char *right : c.denied)
    Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
          "SELECT 3, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
          "WHERE a.\"FormName\" = split_part($1, '.', 1) AND a.\"ActionName\" = split_part($1, '.', 2)"),
        {Text(S(right))});
  auto clerk = std::make_unique<TMainDM>();
  OpenOnKeptSession(*clerk, TestServer::ClientConnectionString(DatabaseName()));
  const qint64 clerkId = AddUser({S("setup_clerk"), S("Clerk#2026"), 3});
  ASSERT_EQ(CheckLogin(*clerk->ADOConnection, S("setup_clerk"), S("Clerk#2026")).value(S("Success")), S("1"));
  clerk->SetUserID(clerkId);
  clerk->UserName = S("setup_clerk");
  As(clerk.get(), [&] {
    TCheckSetupDlg form;
    QTableView *grid = form.StandardGrid;
    if (c.check) {
      form.PageControl->setCurrentWidget(form.FrequenciesTS);
      ASSERT_TRUE(form.AssetTypeFrequencyQry->Locate(S("AssetTypeFrequencyID"), 103));
      form.CheckTimerTimer();
      grid = form.AssetTypeFrequencyCheckGrid;
    }
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    TypeInto(grid, c.check ? S("Item") : S("StandardDesc"), S("Typed by the clerk"));
    if (*c.refusal)
      messages.Expect(TMsgDlgType::mtError, S(c.refusal));
    form.SaveBtn->click();
  });
  others.push_back(std::move(clerk));
  const QString written =
      c.check ? Checks(103) : Scalar(S("SELECT string_agg(\"StandardDesc\", ',' ORDER BY \"StandardID\") "
                                       "FROM \"LU_Standard\""));
  EXPECT_EQ(written.endsWith(S("Typed by the clerk")), *c.refusal == 0) << written.toStdString();
  EXPECT_TRUE(messages.Texts().size() == (*c.refusal ? 1 : 0)) << Said();
}

const RightsCase kRights[] = {
    {"Allowed", {}, false, ""},
    {"OnlyTheLookupsRight", {"TMainFrm.OpenCheckSetupAction"}, false, ""},
    {"DeniedStandards",
     {"TMainFrm.OpenCheckSetupAction", "TMainFrm.OpenDynamicLookupAction"},
     false,
     "You do not have the right to change \"LU_Standard\""},
    {"OnlyTheAssetTypeFormsRight", {"TMainFrm.OpenCheckSetupAction"}, true, ""},
    {"DeniedChecks",
     {"TMainFrm.OpenCheckSetupAction", "TAssetTypeDetailsFrm.NewAssetTypeAction",
      "TAssetTypeDetailsFrm.EditAssetTypeAction", "TAssetTypeDetailsFrm.SaveAssetTypeAction",
      "TAssetTypeDetailsFrm.AddAssetTypeFrequencyCheckAction",
      "TAssetTypeDetailsFrm.RemoveAssetTypeFrequencyCheckAction",
      "TAssetTypeDetailsFrm.RemoveAssetTypeFrequencyAction"},
     true,
     "You do not have the right to change \"AssetTypeFrequencyCheck\""},
};

INSTANTIATE_TEST_SUITE_P(Users, AssetCheckRightsTest, ::testing::ValuesIn(kRights),
                         [](const auto &info) { return std::string(info.param.label); });

// A frequency's interval is a count of days, weeks, months or years: the
// server keeps it a number in range, whoever writes it.
TEST_F(AssetCheckSetupTest, AnIntervalOutOfRangeIsRefused) {
  auto owner = Connect();
  for (const char *value : {"NaN", "-1", "10000"})
    EXPECT_EQ(FailureState(*owner, S("UPDATE \"LU_Frequency\" SET \"Interval\" = $1::numeric WHERE \"FrequencyID\" = 3"),
                           {Text(QString::fromLatin1(value))}),
              S("23514"))
        << value;
  EXPECT_EQ(Scalar(S("SELECT coalesce(\"Interval\"::text, '<null>') FROM \"LU_Frequency\" WHERE \"FrequencyID\" = 3")),
            S("<null>"));
}

TEST_F(AssetCheckSetupTest, NoOneReadsTheSetUpBeforeLogin) {
  auto stranger = ClientNotLoggedIn();
  EXPECT_FALSE(FailureState(*stranger, S("SELECT * FROM \"AssetTypeFrequency_List_ByAssetTypeDesc\"()")).isEmpty());
  EXPECT_EQ(FailureState(*stranger, S("SELECT \"sa_Row_Delete\"('LU_Standard', ARRAY['StandardID'], ARRAY['1'])")),
            S("42501"));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"LU_Standard\"")), S("1"));
}

} // namespace asset_check_setup_test

// The recurrence editor on a real connection: what OK writes to the
// "TaskSchedule" row for each form of recurrence, what loading a row shows,
// and the values it gives a caller that keeps no row.

#include "RecordFormFixture.h"

#include "DateEdit.h"
#include "DlgSchedule.h"
#include "Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Works the recurrence dialog through its controls and compares the stored row, the dialog's
// result, its getters and the messages shown. SetUp opens a transaction on the connection the
// dialog is given, so reads here see what the dialog wrote before it is committed, and TearDown
// rolls it all back. Dialog opens the editor on a row, Ok presses its button and Stored reads the
// row back as one text. The ValuesOnly cases build a dialog without a connection or a row, to
// check that it then writes nothing.
class ScheduleDlgTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    LogIn(QStringLiteral("planner"));
    dm->ADOConnection->BeginTrans();
  }
  void TearDown() override {
    // A test may have rolled back already, so the transaction is ended only if it is still open.
    // This comes before the base class tears down.
    if (dm->ADOConnection->InTransaction())
      dm->ADOConnection->RollbackTrans();
    RecordFormTest::TearDown();
  }
  // A dialog on the caller's connection, on a stored row or a new one.
  std::unique_ptr<TScheduleDlg> Dialog(int taskScheduleId = 0) {
    auto dialog = std::make_unique<TScheduleDlg>();
    // The connection comes first, because loading a row reads through it. A key of 0 means a new
    // recurrence.
    dialog->SetConnection(dm->ADOConnection);
    dialog->LoadTaskSchedule(taskScheduleId);
    return dialog;
  }
  // The stored row, as "Freq|StartDate|EndDate|Recur|RecurSub|RecurSubFreq|RecurSubOption".
  QString Stored(int taskScheduleId) {
    // concat_ws drops NULLs, so the columns that may be NULL are turned into the word "null" and
    // each value keeps its place in the text.
    const PgResult r = dm->ADOConnection->Exec(
        QStringLiteral("SELECT concat_ws('|', t.\"Freq\", t.\"StartDate\", coalesce(t.\"EndDate\"::text, 'null'), "
                       "coalesce(t.\"Recur\"::text, 'null'), coalesce(t.\"RecurSub\"::text, 'null'), "
                       "coalesce(t.\"RecurSubFreq\"::text, 'null'), coalesce(t.\"RecurSubOption\"::text, 'null')) "
                       "FROM \"TaskSchedule\" t WHERE t.\"TaskScheduleID\" = $1"),
        {SqlParam::Text(QByteArray::number(taskScheduleId))});
    return r.Rows() ? QString::fromUtf8(r.Value(0, 0)) : QStringLiteral("<none>");
  }
  // click runs the button's handlers before it returns, so the result and the row can be checked
  // on the next line.
  static void Ok(TScheduleDlg &dialog) { dialog.TemplateOkBtn->click(); }
  // Written as yyyy-MM-dd, the form in which Stored shows dates.
  static const QString Today() { return QDate::currentDate().toString(Qt::ISODate); }
};

TEST_F(ScheduleDlgTest, ANewRecurrenceWithDefaultsIsTheFirstDayOfEveryMonthFromToday) {
  const auto dialog = Dialog();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Schedule"));
  // The dialog is never shown in this test, so isVisible would be false for each panel.
  // isVisibleTo tells whether the panel would appear together with the dialog.
  EXPECT_TRUE(dialog->MonthlyPanel->isVisibleTo(dialog.get()));
  EXPECT_FALSE(dialog->DailyPanel->isVisibleTo(dialog.get()));
  // By default a month's day is picked by number, so the controls for picking it by position are
  // disabled.
  EXPECT_FALSE(dialog->MonthTheIntervalCmb->isEnabled());
  EXPECT_FALSE(dialog->DurationEndDTP->isEnabled());
  Ok(*dialog);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // Stops here without a key, since the remaining checks all look up the row by it.
  ASSERT_GT(dialog->TaskScheduleID, 0);
  // Monthly (2) from today without an end, every 1 month on day 1. The day kind is null because a
  // day given by number has none.
  EXPECT_EQ(Stored(dialog->TaskScheduleID), QStringLiteral("2|%1|null|1|1|null|false").arg(Today()));
  // The key came from the key generator of the table.
  EXPECT_EQ(dm->GetNextID(QStringLiteral("TaskSchedule")), dialog->TaskScheduleID + 1);
}

// Each form of recurrence, set in the controls, stored and shown again.
struct FormCase {
  const char *label;
  // Changes only what the form needs. Everything else keeps the dialog's defaults, which is why
  // the monthly forms do not choose a frequency.
  std::function<void(TScheduleDlg &)> set;
  const char *stored; // Freq|...|RecurSubOption, start 2024-03-04, no end
  // Runs on a second dialog that has loaded the row, and checks that the controls show it.
  std::function<void(const TScheduleDlg &)> shown;
};

class RecurrenceForms : public ScheduleDlgTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(RecurrenceForms, AreStoredAndLoadedBack) {
  const FormCase &c = GetParam();
  // Kept outside the block because the first dialog is destroyed at its end. The second one can
  // then get its values only from the stored row.
  int key = 0;
  {
    const auto dialog = Dialog();
    // A fixed start date keeps today's date out of the expected texts.
    dialog->DurationStartDTP->SetDate(QDate(2024, 3, 4));
    c.set(*dialog);
    Ok(*dialog);
    key = dialog->TaskScheduleID;
  }
  EXPECT_EQ(Stored(key), QString::fromUtf8(c.stored));
  const auto loaded = Dialog(key);
  EXPECT_EQ(loaded->GetStartDate(), QDate(2024, 3, 4));
  c.shown(*loaded);
}

// A field the form does not use is stored as null: daily has no RecurSub, and only monthly writes
// RecurSubOption. A weekly recurrence without a ticked day is stored with a mask of 0, not null.
INSTANTIATE_TEST_SUITE_P(
    Forms, RecurrenceForms,
    ::testing::Values(
        FormCase{"EveryThreeDays",
                 [](TScheduleDlg &d) {
                   // The index of the frequency list is the stored Freq: 0 daily, 1 weekly, 2
                   // monthly.
                   d.FrequencyCmb->setCurrentIndex(0);
                   d.DailyRecurSpin->setValue(3);
                 },
                 "0|2024-03-04|null|3|null|null|null",
                 [](const TScheduleDlg &d) {
                   EXPECT_TRUE(d.DailyPanel->isVisibleTo(&d));
                   EXPECT_FALSE(d.MonthlyPanel->isVisibleTo(&d));
                   EXPECT_EQ(d.DailyRecurSpin->value(), 3);
                 }},
        // Monday, Wednesday and Sunday: bits 1, 4 and 64.
        FormCase{"WeeklyMondayWednesdaySunday",
                 [](TScheduleDlg &d) {
                   d.FrequencyCmb->setCurrentIndex(1);
                   d.WeeklyRecurSpin->setValue(2);
                   // Check box n stands for the bit 1 << n, counted from Monday, so boxes 0, 2 and
                   // 6 give 1 + 4 + 64 = 69.
                   for (int day : {0, 2, 6})
                     d.WeeklyChecks[day]->setChecked(true);
                 },
                 "1|2024-03-04|null|2|69|null|null",
                 [](const TScheduleDlg &d) {
                   EXPECT_TRUE(d.WeeklyPanel->isVisibleTo(&d));
                   EXPECT_EQ(d.WeeklyRecurSpin->value(), 2);
                   QList<bool> ticked;
                   for (QCheckBox *box : d.WeeklyChecks)
                     ticked << box->isChecked();
                   // The unticked days are compared too, so a mask decoded into one box too many
                   // would fail.
                   EXPECT_EQ(ticked, (QList<bool>{true, false, true, false, false, false, true}));
                   EXPECT_EQ(d.GetRecurSub(), 69);
                 }},
        FormCase{"WeeklyWithNoDayTicked",
                 [](TScheduleDlg &d) { d.FrequencyCmb->setCurrentIndex(1); },
                 "1|2024-03-04|null|1|0|null|null",
                 [](const TScheduleDlg &d) { EXPECT_EQ(d.GetRecurSub(), 0); }},
        FormCase{"Day15OfEverySecondMonth",
                 [](TScheduleDlg &d) {
                   d.MonthDayIntervalSpin->setValue(15);
                   d.MonthDayRecurSpin->setValue(2);
                 },
                 "2|2024-03-04|null|2|15|null|false",
                 [](const TScheduleDlg &d) {
                   EXPECT_TRUE(d.MonthDayRadio->isChecked());
                   EXPECT_EQ(d.MonthDayIntervalSpin->value(), 15);
                   EXPECT_EQ(d.MonthDayRecurSpin->value(), 2);
                 }},
        FormCase{"TheLastWeekendDayEveryThreeMonths",
                 [](TScheduleDlg &d) {
                   d.MonthTheRadio->setChecked(true);
                   // The texts are chosen here and the numbers checked in the row: "Last" is
                   // stored as 4 and "Weekend" as 9, giving 3|4|9|true with the step of three
                   // months.
                   d.MonthTheIntervalCmb->setCurrentText(QStringLiteral("Last"));
                   d.MonthTheSubdayCmb->setCurrentText(QStringLiteral("Weekend"));
                   d.MonthTheRecurSpin->setValue(3);
                 },
                 "2|2024-03-04|null|3|4|9|true",
                 [](const TScheduleDlg &d) {
                   EXPECT_TRUE(d.MonthTheRadio->isChecked());
                   EXPECT_TRUE(d.MonthTheSubdayCmb->isEnabled());
                   // The two ways of picking a day exclude each other, so loading this form must
                   // also disable the controls of the other.
                   EXPECT_FALSE(d.MonthDayIntervalSpin->isEnabled());
                   EXPECT_EQ(d.MonthTheIntervalCmb->currentText(), QStringLiteral("Last"));
                   EXPECT_EQ(d.MonthTheSubdayCmb->currentText(), QStringLiteral("Weekend"));
                   EXPECT_EQ(d.MonthTheRecurSpin->value(), 3);
                 }},
        FormCase{"WithAnEndDate",
                 [](TScheduleDlg &d) {
                   // The box is ticked before the date is set, because ticking it can put today
                   // into an empty end date.
                   d.DurEndCheck->setChecked(true);
                   d.DurationEndDTP->SetDate(QDate(2024, 12, 31));
                 },
                 "2|2024-03-04|2024-12-31|1|1|null|false",
                 [](const TScheduleDlg &d) {
                   EXPECT_TRUE(d.DurEndCheck->isChecked());
                   EXPECT_TRUE(d.DurationEndDTP->isEnabled());
                   EXPECT_EQ(d.GetEndDate(), QDate(2024, 12, 31));
                 }}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ScheduleDlgTest, SwitchingAMonthlyRowToDailyKeepsTheMonthlyFields) {
  // No column names are given, so the values depend on the table's column order: key, Freq,
  // StartDate, EndDate, Recur, RecurSub, RecurSubFreq, RecurSubOption.
  dm->ADOConnection->Exec(QStringLiteral(
      "INSERT INTO \"TaskSchedule\" VALUES (40, 2, '2024-03-04', '2024-09-30', 3, 4, 9, true)"));
  const auto dialog = Dialog(40);
  EXPECT_TRUE(dialog->MonthTheRadio->isChecked());
  dialog->FrequencyCmb->setCurrentIndex(0);
  dialog->DailyRecurSpin->setValue(5);
  Ok(*dialog);
  EXPECT_EQ(dialog->TaskScheduleID, 40);
  // Only Freq and Recur change, from 2 to 0 and from 3 to 5. The values 4, 9 and true stay from
  // the monthly form, whereas a new daily row has null in their place.
  EXPECT_EQ(Stored(40), QStringLiteral("0|2024-03-04|2024-09-30|5|4|9|true"));
}

TEST_F(ScheduleDlgTest, NoEndDateAfterAnEndDateStoresNull) {
  dm->ADOConnection->Exec(QStringLiteral(
      "INSERT INTO \"TaskSchedule\" VALUES (41, 0, '2024-03-04', '2024-09-30', 1, null, null, null)"));
  const auto dialog = Dialog(41);
  EXPECT_TRUE(dialog->DurEndCheck->isChecked());
  // Choosing no end date must both disable the field and empty it. GetEndDate then returns an
  // invalid date, which is stored as null.
  dialog->DurNoEndCheck->setChecked(true);
  EXPECT_FALSE(dialog->DurationEndDTP->isEnabled());
  EXPECT_TRUE(dialog->DurationEndDTP->IsEmpty());
  EXPECT_FALSE(dialog->GetEndDate().isValid());
  // Choosing an end date again starts it at today.
  dialog->DurEndCheck->setChecked(true);
  EXPECT_EQ(dialog->DurationEndDTP->Date(), QDate::currentDate());
  // Goes back to no end date, so the row must end with null and with neither the old 2024-09-30
  // nor the today filled in a moment ago.
  dialog->DurNoEndCheck->setChecked(true);
  Ok(*dialog);
  EXPECT_EQ(Stored(41), QStringLiteral("0|2024-03-04|null|1|null|null|null"));
}

TEST_F(ScheduleDlgTest, CancelOfTheCallersTransactionTakesTheNewRowBack) {
  int key = 0;
  {
    const auto dialog = Dialog();
    Ok(*dialog);
    key = dialog->TaskScheduleID;
  }
  // The row is seen inside the transaction first; otherwise its absence after the rollback would
  // prove nothing.
  EXPECT_NE(Stored(key), QStringLiteral("<none>"));
  // The dialog must leave the commit to its caller. Had OK committed, this rollback could not
  // remove the row.
  dm->ADOConnection->RollbackTrans();
  EXPECT_EQ(Stored(key), QStringLiteral("<none>"));
}

// A row that has gone, before the dialog read it or while it was open: OK
// says so, keeps the dialog open and makes no row.
struct GoneCase {
  const char *label;
  // False deletes the row before the dialog reads it, true after it has loaded it.
  bool deletedAfterLoading;
};

class GoneRow : public ScheduleDlgTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(GoneRow, IsReportedAndNothingIsWritten) {
  dm->ADOConnection->Exec(QStringLiteral("INSERT INTO \"TaskSchedule\" (\"TaskScheduleID\", \"Freq\", \"StartDate\", "
                                         "\"Recur\") VALUES (77, 0, '2024-03-04', 2)"));
  if (!GetParam().deletedAfterLoading)
    dm->ADOConnection->Exec(QStringLiteral("DELETE FROM \"TaskSchedule\" WHERE \"TaskScheduleID\" = 77"));
  // Loading a key without a row is not an error in itself. The loss is reported on OK.
  const auto dialog = Dialog(77);
  // Shown here because the test later asks isVisible, which is false for a dialog that was never
  // opened.
  dialog->show();
  if (GetParam().deletedAfterLoading)
    dm->ADOConnection->Exec(QStringLiteral("DELETE FROM \"TaskSchedule\" WHERE \"TaskScheduleID\" = 77"));
  // Registered before the click, because the message comes up while OK is being handled.
  messages.Expect(TMsgDlgType::mtError,
                  QStringLiteral("The schedule no longer exists. It may have been deleted by another user."));
  Ok(*dialog);
  EXPECT_TRUE(dialog->isVisible());
  // Rejected is also the result of a QDialog that has not been closed, so together with the check
  // above this means that OK did not accept.
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // Row 77 was the only one, so a count of 0 rules out both a revived row and a new one under
  // another key.
  EXPECT_EQ(QString::fromUtf8(dm->ADOConnection->Exec(QStringLiteral("SELECT count(*) FROM \"TaskSchedule\"")).Value(0, 0)),
            QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Rows, GoneRow,
                         ::testing::Values(GoneCase{"GoneBeforeLoading", false}, GoneCase{"GoneWhileOpen", true}),
                         [](const auto &info) { return std::string(info.param.label); });

// A caller that keeps no row: nothing is written, the getters say it all.
struct ValuesCase {
  const char *label;
  std::function<void(TScheduleDlg &)> set;
  // What the getters must return. Where a stored row would have null, they return 0, or false for
  // the option.
  int freq, recur, recurSub;
  bool option;
  int subFreq;
};

class ValuesOnly : public ScheduleDlgTest, public ::testing::WithParamInterface<ValuesCase> {};

TEST_P(ValuesOnly, ComeFromTheGettersWithoutARow) {
  const ValuesCase &c = GetParam();
  const QString before = Scalar(QStringLiteral("SELECT count(*) FROM \"TaskSchedule\""));
  // Gets no connection and loads no row, which is what makes OK write nothing.
  TScheduleDlg dialog;
  // Day 12 and Friday are set in every case, even where their panel is not in use. The daily case
  // must still return a RecurSub of 0, so a value from an unused panel may not slip through.
  dialog.MonthDayIntervalSpin->setValue(12);
  dialog.WeeklyChecks[4]->setChecked(true);
  c.set(dialog);
  Ok(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The key stays 0 because no row was made.
  EXPECT_EQ(dialog.TaskScheduleID, 0);
  EXPECT_EQ(dialog.GetFreq(), c.freq);
  EXPECT_EQ(dialog.GetRecur(), c.recur);
  EXPECT_EQ(dialog.GetRecurSub(), c.recurSub);
  EXPECT_EQ(dialog.GetRecurSubOption(), c.option);
  EXPECT_EQ(dialog.GetRecurSubFreq(), c.subFreq);
  EXPECT_EQ(dialog.GetStartDate(), QDate::currentDate());
  EXPECT_FALSE(dialog.GetEndDate().isValid());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"TaskSchedule\"")), before);
}

// Two cases rest on the values set beforehand: Friday is box 4 and gives 1 << 4 = 16, and the
// monthly default uses day 12. For the second weekday, indexes 1 and 8 come back unchanged as
// RecurSub and RecurSubFreq.
INSTANTIATE_TEST_SUITE_P(
    Getters, ValuesOnly,
    ::testing::Values(
        ValuesCase{"Daily", [](TScheduleDlg &d) { d.FrequencyCmb->setCurrentIndex(0); d.DailyRecurSpin->setValue(4); },
                   0, 4, 0, false, 0},
        ValuesCase{"WeeklyOnFriday", [](TScheduleDlg &d) { d.FrequencyCmb->setCurrentIndex(1); }, 1, 1, 16, false, 0},
        ValuesCase{"MonthlyOnDay12", [](TScheduleDlg &) {}, 2, 1, 12, false, 0},
        ValuesCase{"MonthlyOnTheSecondWeekday",
                   [](TScheduleDlg &d) {
                     d.MonthTheRadio->setChecked(true);
                     d.MonthTheIntervalCmb->setCurrentIndex(1);
                     d.MonthTheSubdayCmb->setCurrentIndex(8);
                     d.MonthTheRecurSpin->setValue(6);
                   },
                   2, 6, 1, true, 8}),
    [](const auto &info) { return std::string(info.param.label); });

// A recurrence typed into a new or a stored row, then OK or Cancel (after an
// OK that the caller's use of the values refused, or not): inside the
// caller's edit the row holds what was typed exactly when the user said OK,
// and the caller's own row stays. The dialog edits one row in its controls:
// it has no list to leave.
struct TypedCase {
  const char *label;
  // True edits row 78, false makes a new recurrence beside it.
  bool stored;
  // True when a first OK is refused by the caller's OnAccept before the final button is pressed.
  bool refusedFirst;
  // Which button ends the dialog: OK or Cancel.
  bool ok;
};

class TypedRecurrence : public ScheduleDlgTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedRecurrence, IsKeptByOkAndDroppedByCancel) {
  const TypedCase &c = GetParam();
  // Present in each case, with a Recur of 2 that differs from the 5 typed below.
  dm->ADOConnection->Exec(QStringLiteral("INSERT INTO \"TaskSchedule\" (\"TaskScheduleID\", \"Freq\", \"StartDate\", "
                                         "\"Recur\") VALUES (78, 0, '2024-03-04', 2)"));
  // Counts the rows holding the typed value 5. Row 78 starts with 2, so the count is 1 only while
  // the typed values are in the table, in either row.
  const auto typed = [this] {
    return QString::fromUtf8(
        dm->ADOConnection->Exec(QStringLiteral("SELECT count(*) FROM \"TaskSchedule\" WHERE \"Recur\" = 5")).Value(0, 0));
  };
  const auto dialog = Dialog(c.stored ? 78 : 0);
  dialog->FrequencyCmb->setCurrentIndex(0);
  dialog->DailyRecurSpin->setValue(5);
  const QString refusal = QStringLiteral("The recurrence makes no dates.");
  if (c.refusedFirst) {
    int uses = 0;
    dialog->OnAccept = [&uses, refusal](TScheduleDlg &) {
      if (uses++ == 0)
        throw Exception(refusal);
    };
    messages.Expect(TMsgDlgType::mtError, refusal);
    Ok(*dialog);
    ASSERT_EQ(dialog->result(), QDialog::Rejected) << "the dialog stays open";
    EXPECT_EQ(typed(), QStringLiteral("1")) << "the row was written before its use was refused";
  }
  (c.ok ? dialog->TemplateOkBtn : dialog->TemplateCancelBtn)->click();
  EXPECT_EQ(dialog->result(), int(c.ok ? QDialog::Accepted : QDialog::Rejected));
  // After a refused OK the typed row is already in the table, so Cancel has to take it back: a new
  // row goes and a stored one returns to its old Recur.
  EXPECT_EQ(typed(), c.ok ? QStringLiteral("1") : QStringLiteral("0"));
  // Only an accepted new recurrence adds a row: row 78 and the new one make 2. Editing row 78 or
  // cancelling leaves 1.
  EXPECT_EQ(QString::fromUtf8(dm->ADOConnection->Exec(QStringLiteral("SELECT count(*) FROM \"TaskSchedule\"")).Value(0, 0)),
            c.ok && !c.stored ? QStringLiteral("2") : QStringLiteral("1"));
  EXPECT_EQ(QString::fromUtf8(dm->ADOConnection
                                  ->Exec(QStringLiteral("SELECT count(*) FROM \"TaskSchedule\" "
                                                        "WHERE \"TaskScheduleID\" = 78"))
                                  .Value(0, 0)),
            QStringLiteral("1"))
      << "the caller's row stays";
  // Cancel has to undo the dialog's own writes without ending the transaction, which belongs to
  // the caller.
  EXPECT_TRUE(dm->ADOConnection->InTransaction()) << "the caller's edit stays open";
  if (!c.ok) {
    // After a refused OK on a new recurrence the dialog may hold the key of the row it wrote.
    // Cancel must set it back to 0, or the caller would keep a key without a row.
    EXPECT_EQ(dialog->TaskScheduleID, c.stored ? 78 : 0);
  }
  // Compares the whole list of messages, so one shown twice or an unexpected one fails.
  EXPECT_EQ(messages.Texts(), c.refusedFirst ? QStringList{refusal} : QStringList());
}

// All eight combinations of new or stored, refused first or not, and OK or Cancel.
INSTANTIATE_TEST_SUITE_P(Rows, TypedRecurrence,
                         ::testing::Values(TypedCase{"NewOk", false, false, true},
                                           TypedCase{"NewCancel", false, false, false},
                                           TypedCase{"StoredOk", true, false, true},
                                           TypedCase{"StoredCancel", true, false, false},
                                           TypedCase{"NewRefusedThenOk", false, true, true},
                                           TypedCase{"NewRefusedThenCancel", false, true, false},
                                           TypedCase{"StoredRefusedThenOk", true, true, true},
                                           TypedCase{"StoredRefusedThenCancel", true, true, false}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace

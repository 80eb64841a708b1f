#include "ADODataSet.h"
#include "DataModuleFixture.h"
#include "FieldBindings.h"
#include "ValidityRules.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString quotedName(const char *name) { return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'); }

// A job record as a form holds it: every kind of field the rules meet.
void declareJobFields(TMemTable &job) {
  job.setObjectName(QStringLiteral("JobSP"));
  job.AddField(QStringLiteral("Description"), TFieldType::ftString, 100);
  job.AddField(QStringLiteral("Hours"), TFieldType::ftInteger);
  job.AddField(QStringLiteral("Priority"), TFieldType::ftInteger);
  job.AddField(QStringLiteral("Budget"), TFieldType::ftCurrency);
  job.AddField(QStringLiteral("Rate"), TFieldType::ftFloat);
  job.AddField(QStringLiteral("StartDate"), TFieldType::ftDate);
  job.AddField(QStringLiteral("DueDate"), TFieldType::ftDate);
  job.AddField(QStringLiteral("Finished"), TFieldType::ftDateTime);
  job.AddField(QStringLiteral("Code"), TFieldType::ftString, 20);
}

} // namespace

// The rules of table "Job" kept in the database, a record form with the
// validation page, and a job record with editors bound to it.
class ValidityRulesTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    dm->ADOConnection->Execute(QStringLiteral(R"SQL(
      -- The job's own entry makes way for this one.
      DELETE FROM "sa_DataTable" WHERE "TableName" = 'Job';
      INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName") VALUES (7, 'Job', 'Jobs');
    )SQL"));
    declareJobFields(job);
    job.Open();
    job.Append();

    form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("JobDetailsFrm"));
    auto *layout = new QVBoxLayout(form.get());
    page = new TValidationPage(form.get());
    auto *results = new QWidget;
    results->setObjectName(QStringLiteral("SearchResultsTS"));
    page->InsertResultsPage(results);
    layout->addWidget(page);
    details = new QTabWidget(form.get());
    details->setObjectName(QStringLiteral("DetailsPageControl"));
    layout->addWidget(details);
    auto *general = new QWidget;
    DescriptionEdit = new QLineEdit(general);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    details->addTab(general, QStringLiteral("General"));
    // Hours sits on a page inside a page: two tabs to bring forward.
    auto *costs = new QTabWidget;
    costs->setObjectName(QStringLiteral("CostsPageControl"));
    auto *summary = new QWidget;
    costs->addTab(summary, QStringLiteral("Summary"));
    auto *labour = new QWidget;
    HoursEdit = new QLineEdit(labour);
    HoursEdit->setObjectName(QStringLiteral("HoursEdit"));
    costs->addTab(labour, QStringLiteral("Labour"));
    details->addTab(costs, QStringLiteral("Costs"));
    bindings = new TFieldBindings(&job, form.get());
    bindings->Text(DescriptionEdit, QStringLiteral("Description"));
    bindings->Number(HoursEdit, QStringLiteral("Hours"));
    page->BuildControlMap();
  }

  void TearDown() override {
    form.reset();
    DataModuleTest::TearDown();
  }

  // A rule of a field of "Job"; the field row is made on first use.
  void Rule(const char *field, int type, const QVariant &value, int applyState = rasAlways,
            bool requiredToSave = true, const QVariant &message = QVariant(),
            const QVariant &descriptionList = QVariant()) {
    const QString displayName = QStringLiteral("The %1").arg(QLatin1String(field));
    dm->ADOConnection->Exec(QStringLiteral(R"SQL(
      INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName", "DisplayName")
      SELECT coalesce(max("FieldID"), 0) + 1, 7, $1::varchar, $2::varchar FROM "sa_DataTable_MandatoryField"
      ON CONFLICT ("DataTableID", "FieldName") DO NOTHING;
      )SQL"),
        {Text(QLatin1String(field)), Text(displayName)});
    dm->ADOConnection->Exec(QStringLiteral(R"SQL(
      INSERT INTO "sa_DataTable_MandatoryField_Rule"
        ("RuleID", "FieldID", "DataTableID", "RuleTypeID", "RuleValue", "ApplyStateID", "RequiredToSave",
         "Message", "RuleValueDescriptionList")
      SELECT coalesce((SELECT max("RuleID") FROM "sa_DataTable_MandatoryField_Rule"), 0) + 1,
             f."FieldID", 7, $2::integer, $3::varchar, $4::integer, $5::boolean, $6::varchar, $7::varchar
      FROM "sa_DataTable_MandatoryField" f WHERE f."DataTableID" = 7 AND f."FieldName" = $1::varchar
      )SQL"),
        {Text(QLatin1String(field)), Int(type), value.isNull() ? SqlParam::Null() : Text(value.toString()),
         Int(applyState), Text(requiredToSave ? QStringLiteral("true") : QStringLiteral("false")),
         message.isNull() ? SqlParam::Null() : Text(message.toString()),
         descriptionList.isNull() ? SqlParam::Null() : Text(descriptionList.toString())});
  }

  void Set(const char *field, const QVariant &value) { job.FieldByName(QString::fromLatin1(field)).SetValue(value); }
  bool Validate(bool silent = false, bool checkToday = true) {
    return page->ValidateDataSet(job, QString(), QStringLiteral("Job"), silent, checkToday);
  }
  QStringList Lines() const {
    QStringList lines;
    for (const TNodeData2 &node : page->ValidationMessages())
      lines << node.Message;
    return lines;
  }
  static QColor BaseOf(const QWidget *w) { return w->palette().color(QPalette::Base); }

  TMemTable job;
  std::unique_ptr<QWidget> form;
  TValidationPage *page = nullptr;
  QTabWidget *details = nullptr;
  QLineEdit *DescriptionEdit = nullptr;
  QLineEdit *HoursEdit = nullptr;
  TFieldBindings *bindings = nullptr;
};

// --- every rule type ------------------------------------------------------------------

struct RuleCase {
  const char *name;
  const char *field;
  int type;
  QVariant ruleValue;
  std::vector<std::pair<const char *, QVariant>> record;
  QString failure; // empty: the rule holds
  bool checkToday = true;
  QVariant descriptionList = QVariant();
};

const QString kHoursList = QStringLiteral("Field \"The Hours\" must be Contained in the Specified List of Values -\r\n"
                                          "One, Two or Three");

const RuleCase kRuleCases[] = {
    {"RequiredEmptyText", "Description", 1, {}, {{"Description", QString("")}},
     "Field \"The Description\" must be completed"},
    {"RequiredNull", "Description", 1, {}, {}, "Field \"The Description\" must be completed"},
    {"RequiredGiven", "Description", 1, {}, {{"Description", "Leak"}}, ""},
    {"GreaterThanEqualValueFails", "Hours", 2, "10", {{"Hours", 10}},
     "Field \"The Hours\" must be Greater Than the value \"10\""},
    {"GreaterThanHolds", "Hours", 2, "10", {{"Hours", 11}}, ""},
    {"GreaterThanZeroOnNullFails", "Hours", 2, "0", {}, "Field \"The Hours\" must be Greater Than the value \"0\""},
    {"LessThanOnNullHolds", "Hours", 3, "100", {}, ""},
    {"LessThanFails", "Hours", 3, "100", {{"Hours", 100}}, "Field \"The Hours\" must be Less Than the value \"100\""},
    {"EqualToHolds", "Hours", 4, "5", {{"Hours", 5}}, ""},
    {"EqualToOnNullFails", "Hours", 4, "5", {}, "Field \"The Hours\" must be Equal To the value \"5\""},
    {"EqualToNullRuleValueOnNullHolds", "Hours", 4, {}, {}, ""},
    {"GreaterThanFieldHolds", "Hours", 5, "Priority", {{"Hours", 3}, {"Priority", 2}}, ""},
    {"GreaterThanFieldFails", "Hours", 5, "Priority", {{"Hours", 2}, {"Priority", 3}},
     "Field \"The Hours\" must be Greater Than the Field \"Priority\""},
    {"LessThanFieldFails", "Hours", 6, "Priority", {{"Hours", 3}, {"Priority", 3}},
     "Field \"The Hours\" must be Less Than the Field \"Priority\""},
    {"EqualToFieldHolds", "Hours", 7, "Priority", {{"Hours", 3}, {"Priority", 3}}, ""},
    {"EqualToFieldFails", "Hours", 7, "Priority", {{"Hours", 3}},
     "Field \"The Hours\" must be Equal To the Field \"Priority\""},
    {"AfterTodayLaterTodayHolds", "Finished", 8, {}, {{"Finished", QDateTime(QDate::currentDate(), QTime(0, 0, 1))}},
     ""},
    {"AfterTodayTodayFails", "StartDate", 8, {}, {{"StartDate", QDate::currentDate()}},
     "Date Field \"The StartDate\" must be Greater Than Today"},
    {"AfterTodayNullFails", "StartDate", 8, {}, {}, "Date Field \"The StartDate\" must be Greater Than Today"},
    {"AfterTodayNullUncheckedHolds", "StartDate", 8, {}, {}, "", false},
    {"BeforeTodayHolds", "StartDate", 9, {}, {{"StartDate", QDate::currentDate().addDays(-1)}}, ""},
    {"BeforeTodayFails", "StartDate", 9, {}, {{"StartDate", QDate::currentDate()}},
     "Date Field \"The StartDate\" must be Less Than Today"},
    {"EqualTodayHolds", "StartDate", 10, {}, {{"StartDate", QDate::currentDate()}}, ""},
    {"EqualTodayLaterTodayFails", "Finished", 10, {},
     {{"Finished", QDateTime(QDate::currentDate(), QTime(9, 0))}}, "Date Field \"The Finished\" must be Equal To Today"},
    {"EqualTodayNullUncheckedHolds", "StartDate", 10, {}, {}, "", false},
    {"GreaterOrEqualValueHolds", "Hours", 11, "5", {{"Hours", 5}}, ""},
    {"GreaterOrEqualValueFails", "Hours", 11, "5", {{"Hours", 4}},
     "Field \"The Hours\" must be Greater Than or Equal to the value \"5\""},
    {"GreaterOrEqualValueNullHolds", "Hours", 11, "5", {}, ""},
    {"LessOrEqualValueFails", "Hours", 12, "5", {{"Hours", 6}},
     "Field \"The Hours\" must be Less Than or Equal to the value \"5\""},
    {"GreaterOrEqualFieldFails", "Hours", 13, "Priority", {{"Hours", 1}, {"Priority", 2}},
     "Field \"The Hours\" must be Greater Than or Equal to the Field \"Priority\""},
    {"GreaterOrEqualFieldNullHolds", "Hours", 13, "Priority", {{"Hours", 1}}, ""},
    {"LessOrEqualFieldFails", "Hours", 14, "Priority", {{"Hours", 3}, {"Priority", 2}},
     "Field \"The Hours\" must be Less Than or Equal to the Field \"Priority\""},
    {"OnOrAfterTodayHolds", "StartDate", 15, {}, {{"StartDate", QDate::currentDate()}}, ""},
    {"OnOrAfterTodayFails", "StartDate", 15, {}, {{"StartDate", QDate::currentDate().addDays(-1)}},
     "Date Field \"The StartDate\" must be Greater Than or Equal to Today"},
    {"OnOrBeforeTodayFails", "DueDate", 16, {}, {{"DueDate", QDate::currentDate().addDays(1)}},
     "Date Field \"The DueDate\" must be Less Than or Equal To Today"},
    {"OnOrBeforeTodayNullHolds", "DueDate", 16, {}, {}, ""},
    {"NotEqualValueFails", "Hours", 17, "5", {{"Hours", 5}}, "Field \"The Hours\" must NOT be Equal To the value \"5\""},
    {"NotEqualValueNullHolds", "Hours", 17, "5", {}, ""},
    {"NotEqualFieldFails", "Hours", 18, "Priority", {{"Hours", 3}, {"Priority", 3}},
     "Field \"The Hours\" must NOT be Equal To the Field \"Priority\""},
    {"InListFirst", "Hours", 19, "1, 2,3", {{"Hours", 1}}, "", true, "One, Two or Three"},
    {"InListSecond", "Hours", 19, "1, 2,3", {{"Hours", 2}}, "", true, "One, Two or Three"},
    {"InListThird", "Hours", 19, "1, 2,3", {{"Hours", 3}}, "", true, "One, Two or Three"},
    {"InListOther", "Hours", 19, "1, 2,3", {{"Hours", 4}}, kHoursList, true, "One, Two or Three"},
    {"InListEverySeparator", "Hours", 19, "7;8:9\t10", {{"Hours", 10}}, "", true},
    {"InListNotAWholeNumber", "Hours", 19, "1,a", {{"Hours", 1}},
     "Failed to determine whether Field \"Hours\" was contained in List.  \n\r1\r\na\r\n"},
    {"NotInListFails", "Hours", 20, "1;2", {{"Hours", 2}},
     "Field \"The Hours\" must be NOT Contained in the Specified List of Values -\r\nnot one or two", true,
     "not one or two"},
    {"NotInListHolds", "Hours", 20, "1;2", {{"Hours", 5}}, ""},
    {"NotInListNullHolds", "Hours", 20, "1;2", {}, ""},
    {"TextsCompareAsTexts", "Code", 2, "9", {{"Code", "12"}}, "Field \"The Code\" must be Greater Than the value \"9\""},
    {"MoneyComparesExactly", "Budget", 2, "10.5", {{"Budget", QVariant::fromValue(TMoney::FromUnits(105000))}},
     "Field \"The Budget\" must be Greater Than the value \"10.5\""},
    {"MoneyAboveHolds", "Budget", 2, "10.5", {{"Budget", QVariant::fromValue(TMoney::FromUnits(105100))}}, ""},
    {"FloatAgainstText", "Rate", 3, "0.5", {{"Rate", 0.25}}, ""},
    {"DateAgainstText", "StartDate", 2, "2024-01-01", {{"StartDate", QDate(2024, 6, 1)}}, ""},
    {"DateAgainstTextFails", "StartDate", 3, "2024-01-01", {{"StartDate", QDate(2024, 6, 1)}},
     "Field \"The StartDate\" must be Less Than the value \"2024-01-01\""},
    {"TodayRuleOnText", "Description", 9, {}, {{"Description", "soon"}},
     "Failed to determine whether Field \"Description\" was Less Than Today.  This is most likely due to this field "
     "NOT being a Date Field."},
    {"UnknownType", "Hours", 22, {}, {{"Hours", 1}},
     "Warning - Tried to process Validity Rule Type of 22 when there is no equivalent case statement.  Please "
     "Inform Vellmar."},
};

class RuleTypeTest : public ValidityRulesTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTypeTest, HoldsOrFailsWithItsMessage) {
  const RuleCase &c = GetParam();
  Rule(c.field, c.type, c.ruleValue, rasAlways, true, QVariant(), c.descriptionList);
  for (const auto &[field, value] : c.record)
    Set(field, value);
  const bool held = Validate(false, c.checkToday);
  EXPECT_EQ(held, c.failure.isEmpty());
  EXPECT_EQ(Lines(), c.failure.isEmpty() ? QStringList() : QStringList{c.failure});
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, RuleTypeTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- when a rule applies --------------------------------------------------------------

struct ApplyCase {
  const char *name;
  int applyState;
  bool requiredToSave;
  bool editing; // else inserting
  bool applies;
};

const ApplyCase kApplyCases[] = {
    {"AlwaysWhileInserting", rasAlways, true, false, true},
    {"AlwaysWhileEditing", rasAlways, true, true, true},
    {"InsertOnlyWhileInserting", rasInsert, true, false, true},
    {"InsertOnlyWhileEditing", rasInsert, true, true, false},
    {"EditOnlyWhileEditing", rasEdit, true, true, true},
    {"EditOnlyWhileInserting", rasEdit, true, false, false},
    {"UnknownApplyState", 4, true, false, false},
    {"NotRequiredToSave", rasAlways, false, false, false},
};

class ApplyStateTest : public ValidityRulesTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyStateTest, SkippedRulesNeitherFailNorColour) {
  const ApplyCase &c = GetParam();
  Rule("Description", vrtRequired, {}, c.applyState, c.requiredToSave);
  if (c.editing) {
    job.Post();
    job.Edit();
  }
  const QColor before = BaseOf(DescriptionEdit);
  EXPECT_EQ(Validate(), !c.applies);
  EXPECT_EQ(Lines().size(), c.applies ? 1 : 0);
  EXPECT_EQ(BaseOf(DescriptionEdit), c.applies ? TValidationPage::FailedColor() : before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyStateTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- the list and the page ------------------------------------------------------------

TEST_F(ValidityRulesTest, OwnMessageReplacesTheRulesText) {
  Rule("Hours", vrtGreaterThanValue, "0", rasAlways, true, QStringLiteral("Enter the hours worked."));
  Rule("Description", vrtRequired, {}, rasAlways, true, QStringLiteral(""));
  EXPECT_FALSE(Validate());
  // Fields in the order they were listed: Hours first.
  EXPECT_EQ(Lines(), (QStringList{QStringLiteral("Enter the hours worked."),
                                  QStringLiteral("Field \"The Description\" must be completed")}));
}

TEST_F(ValidityRulesTest, FailuresShowTheValidationPageUnlessSilent) {
  Rule("Description", vrtRequired, {});
  EXPECT_FALSE(Validate(true));
  EXPECT_EQ(page->SearchPageControl->currentWidget()->objectName(), QStringLiteral("SearchResultsTS"));
  EXPECT_FALSE(Validate(false));
  EXPECT_EQ(page->SearchPageControl->currentWidget(), page->ValidationTS);
  page->ShowResultsPage();
  EXPECT_EQ(page->SearchPageControl->currentWidget()->objectName(), QStringLiteral("SearchResultsTS"));
}

TEST_F(ValidityRulesTest, TheSameFailureIsListedOnceAndEarlierOnesAreKept) {
  Rule("Description", vrtRequired, {});
  EXPECT_FALSE(Validate());
  EXPECT_FALSE(Validate());
  page->AddValidationMessage(QStringLiteral("Hours"), QStringLiteral("Hours and travel disagree."), QString(),
                             QStringLiteral("Job"), QStringLiteral("JobSP"), 7);
  page->AddValidationMessage(QStringLiteral("Hours"), QStringLiteral("Hours and travel disagree."), QString(),
                             QStringLiteral("Job"), QStringLiteral("JobSP"), 7);
  // Another table's identical line is another line.
  page->AddValidationMessage(QStringLiteral("Hours"), QStringLiteral("Hours and travel disagree."), QString(),
                             QStringLiteral("Job"), QStringLiteral("JobSP"), -1);
  EXPECT_EQ(Lines(), (QStringList{QStringLiteral("Field \"The Description\" must be completed"),
                                  QStringLiteral("Hours and travel disagree."),
                                  QStringLiteral("Hours and travel disagree.")}));
  page->ClearAllValidationMessagesAction->trigger();
  EXPECT_EQ(Lines(), QStringList());
}

TEST_F(ValidityRulesTest, LinesNameTheTableAndKeepWhatFailed) {
  Rule("Hours", vrtGreaterThanValue, "0");
  Set("Description", "Leak");
  EXPECT_FALSE(Validate());
  ASSERT_EQ(page->ValidationTV->topLevelItemCount(), 1);
  EXPECT_EQ(page->ValidationTV->topLevelItem(0)->text(0), QStringLiteral("Jobs"));
  EXPECT_EQ(page->ValidationTV->topLevelItem(0)->text(1),
            QStringLiteral("Field \"The Hours\" must be Greater Than the value \"0\""));
  const TNodeData2 node = page->ValidationMessages().constFirst();
  EXPECT_EQ(node.FieldName, QStringLiteral("Hours"));
  EXPECT_EQ(node.DatasetName, QStringLiteral("JobSP"));
  EXPECT_EQ(node.DataTableID, 7);
  EXPECT_EQ(page->ValidationTV->headerItem()->text(0), QStringLiteral("Table Name"));
  EXPECT_EQ(page->ValidationTV->headerItem()->text(1), QStringLiteral("Error Message"));
  EXPECT_EQ(page->ValidationTV->columnWidth(0), 115);
}

TEST_F(ValidityRulesTest, ATableNotListedIsToldAndValidatedWithoutRules) {
  EXPECT_TRUE(page->ValidateDataSet(job, QString(), QStringLiteral("Invoice")));
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Failed to lookup DataTableID for Table Name \"Invoice\".")});
  EXPECT_EQ(page->GetDataTableID(QStringLiteral("Job")), 7);
}

TEST_F(ValidityRulesTest, AFieldsControlsShowItsLastEvaluatedRule) {
  const QColor window = TValidationPage::HeldColor(HoursEdit);
  ASSERT_NE(TValidationPage::FailedColor(), window);
  Rule("Hours", vrtGreaterThanValue, "5");
  Rule("Hours", vrtLessThanValue, "3");
  Set("Hours", 4);
  EXPECT_FALSE(Validate());
  EXPECT_EQ(Lines().size(), 2);
  EXPECT_EQ(BaseOf(HoursEdit), TValidationPage::FailedColor());

  // A third rule that holds comes last: the window colour, both failures listed.
  Rule("Hours", vrtNotEqualToValue, "0");
  page->ClearValidationMessages();
  EXPECT_FALSE(Validate());
  EXPECT_EQ(Lines().size(), 2);
  EXPECT_EQ(BaseOf(HoursEdit), window);
}

TEST_F(ValidityRulesTest, ControlMarkedRedAndClearedWhenMended) {
  Rule("Description", vrtRequired, {});
  EXPECT_FALSE(Validate());
  EXPECT_EQ(BaseOf(DescriptionEdit), TValidationPage::FailedColor());
  Set("Description", "Blocked drain");
  page->ClearValidationMessages();
  EXPECT_TRUE(Validate());
  EXPECT_EQ(BaseOf(DescriptionEdit), TValidationPage::HeldColor(DescriptionEdit));
}

TEST_F(ValidityRulesTest, DoubleClickBringsTheControlForwardOnItsHiddenTabs) {
  QLineEdit mappedByHand(details->widget(0));
  mappedByHand.setObjectName(QStringLiteral("TravelEdit"));
  page->AddControlMapping(&mappedByHand, QStringLiteral("JobSP"), QStringLiteral("Priority"));
  form->resize(600, 500);
  form->show();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  DescriptionEdit->setFocus();
  ASSERT_EQ(details->currentIndex(), 0);

  Rule("Hours", vrtGreaterThanValue, "0");
  EXPECT_FALSE(Validate());
  QTreeWidgetItem *item = page->ValidationTV->topLevelItem(0);
  ASSERT_NE(item, nullptr);
  QApplication::processEvents(); // the page laid out now that it shows
  const QRect cell = page->ValidationTV->visualItemRect(item);
  ASSERT_TRUE(cell.isValid());
  // As a user does it: the press before the double click.
  QTest::mouseClick(page->ValidationTV->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(page->ValidationTV->viewport(), Qt::LeftButton, {}, cell.center());

  auto *costs = form->findChild<QTabWidget *>(QStringLiteral("CostsPageControl"));
  EXPECT_EQ(details->currentWidget(), costs);
  EXPECT_EQ(costs->currentIndex(), 1);
  EXPECT_TRUE(HoursEdit->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), HoursEdit);

  // A control added by hand is found as well.
  Rule("Priority", vrtRequired, {});
  page->ClearValidationMessages();
  EXPECT_FALSE(Validate());
  page->ValidationTV->setCurrentItem(page->ValidationTV->topLevelItem(1));
  page->ValidationTVDblClick();
  EXPECT_EQ(details->currentIndex(), 0);
  EXPECT_EQ(QApplication::focusWidget(), &mappedByHand);
}

TEST_F(ValidityRulesTest, TheControlMapComesFromTheFormsBindings) {
  EXPECT_EQ(page->MappedControls(QStringLiteral("jobsp"), QStringLiteral("HOURS")), QList<QWidget *>{HoursEdit});
  EXPECT_EQ(page->MappedControls(QStringLiteral("JobSP"), QStringLiteral("Description")),
            QList<QWidget *>{DescriptionEdit});
  EXPECT_TRUE(page->MappedControls(QStringLiteral("OtherSP"), QStringLiteral("Hours")).isEmpty());
  page->BuildControlMap(); // built again, not doubled
  EXPECT_EQ(page->ControlMemTable().size(), 2u);
}

// --- definitions that cannot be applied ---------------------------------------------

TEST_F(ValidityRulesTest, ARuleValueThatIsNoNumberIsReportedAndBlocks) {
  Rule("Hours", vrtGreaterThanValue, "ten");
  Set("Hours", 11);
  EXPECT_FALSE(Validate());
  EXPECT_EQ(messages.Texts(),
            QStringList{QStringLiteral("Warning - There appears to be a problem validating the \"Hours\" Field in "
                                       "the \r\ncurrent \"Job\" record (JobSP).  Please contact your system "
                                       "administrator.")});
  EXPECT_EQ(Lines(), QStringList{QStringLiteral("\"ten\" is not a valid number.")});
}

TEST_F(ValidityRulesTest, ARuleAgainstAFieldTheRecordLacksIsReported) {
  Rule("Hours", vrtLessThanField, "Overtime");
  Set("Hours", 1);
  EXPECT_FALSE(Validate());
  EXPECT_EQ(messages.Texts().size(), 1);
  EXPECT_EQ(Lines(), QStringList{QStringLiteral("The record has no field \"Overtime\" to compare \"Hours\" with.")});
}

// --- rule procedures ------------------------------------------------------------------

struct ProcedureCase {
  const char *name;
  const char *suffix;
  QVariant hours;
  QVariant ruleMessage;
  bool holds;
  QString failure;
};

const ProcedureCase kProcedureCases[] = {
    {"Holds", "HoursInDay", 5, {}, true, ""},
    {"FailsWithItsMessage", "HoursInDay", 30, {}, false, "30 hours do not fit in a day"},
    {"NullMessageIsEmpty", "HoursSilent", 30, {}, false, ""},
    {"RowMessageReplacesIt", "HoursSilent", 30, "Too many hours", false, "Too many hours"},
    {"SilentHolds", "HoursSilent", 24, "Too many hours", true, ""},
};

class RuleProcedureTest : public ValidityRulesTest, public ::testing::WithParamInterface<ProcedureCase> {
protected:
  void SetUp() override {
    ValidityRulesTest::SetUp();
    dm->ADOConnection->Execute(QStringLiteral(R"SQL(
      CREATE OR REPLACE FUNCTION "sa_ValidityRuleHoursInDay"(
        "Hours" integer, "Priority" integer,
        "Validated" INOUT integer DEFAULT NULL, "Message" INOUT varchar DEFAULT NULL)
      LANGUAGE plpgsql STABLE AS $$
      BEGIN
        IF "sa_ValidityRuleHoursInDay"."Hours" > 24 THEN
          "Validated" := 0;
          "Message" := "sa_ValidityRuleHoursInDay"."Hours" || ' hours do not fit in a day';
        END IF;
      END $$;
      CREATE OR REPLACE FUNCTION "sa_ValidityRuleHoursSilent"(
        "Hours" integer, "Validated" INOUT integer DEFAULT NULL, "Message" INOUT varchar DEFAULT NULL)
      LANGUAGE sql STABLE AS $$
        SELECT CASE WHEN "Hours" > 24 THEN 0 ELSE 1 END, NULL::varchar
      $$;
    )SQL"));
  }
};

TEST_P(RuleProcedureTest, TheProcedureDecides) {
  const ProcedureCase &c = GetParam();
  Rule("Hours", vrtRuleProcedure, QLatin1String(c.suffix), rasAlways, true, c.ruleMessage);
  Set("Hours", c.hours);
  Set("Priority", 1);
  EXPECT_EQ(Validate(), c.holds);
  EXPECT_EQ(Lines(), c.holds ? QStringList() : QStringList{c.failure});
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, RuleProcedureTest, ::testing::ValuesIn(kProcedureCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ValidityRulesTest, AnUnknownRuleProcedureIsNamedAndNothingElseRuns) {
  const struct {
    const char *suffix;
    const char *named;
  } cases[] = {
      {"Missing", "sa_ValidityRuleMissing"},
      // A name made to break out of the call is only ever a name.
      {"X\"(); DROP TABLE \"sa_User\"; --", "sa_ValidityRuleX\"(); DROP TABLE \"sa_User\"; --"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.suffix);
    dm->ADOConnection->Execute(QStringLiteral(R"SQL(DELETE FROM "sa_DataTable_MandatoryField_Rule")SQL"));
    page->ClearValidationMessages();
    messages.Clear();
    Rule("Hours", vrtRuleProcedure, QLatin1String(c.suffix));
    EXPECT_FALSE(Validate());
    EXPECT_EQ(Lines(), QStringList{QStringLiteral("The rule procedure %1 does not exist.").arg(quotedName(c.named))});
    EXPECT_EQ(messages.Texts().size(), 1);
  }
  EXPECT_EQ(Scalar(QStringLiteral(R"SQL(SELECT count(*) FROM "sa_User")SQL")), QStringLiteral("1"));
}

// --- the duplicate page -----------------------------------------------------------------

class DuplicatePageTest : public ValidityRulesTest {
protected:
  void SetUp() override {
    ValidityRulesTest::SetUp();
    dm->ADOConnection->Execute(QStringLiteral(R"SQL(
      CREATE OR REPLACE FUNCTION "Test_DuplicateCheck"("Name" varchar)
      RETURNS TABLE ("PrimaryID" integer, "CompanyName" varchar, "UniquenessViolations" integer)
      LANGUAGE sql STABLE AS $$
        SELECT * FROM (VALUES (11, 'Acme', 1), (12, 'Acme Pty', 0)) v
        WHERE v.column2 LIKE "Name" || '%'
      $$;
      CREATE OR REPLACE FUNCTION "Test_DuplicateCheckPlain"("Name" varchar)
      RETURNS TABLE ("PrimaryID" integer, "CompanyName" varchar)
      LANGUAGE sql STABLE AS $$ SELECT 11, 'Acme'::varchar $$;
      CREATE OR REPLACE FUNCTION "Test_DuplicateCheckWide"("Name" varchar)
      RETURNS TABLE ("PrimaryID" bigint, "CompanyName" varchar, "UniquenessViolations" integer)
      LANGUAGE sql STABLE AS $$ SELECT 2147483648, 'Acme'::varchar, 0 $$;
    )SQL"));
    page->sa_PossibleDuplicatesSP->SetConnection(dm->ADOConnection);
    page->NoOpHook = [this](qint64 id) { calls << QStringLiteral("NoOpHook %1").arg(id); };
    page->CancelRecord = [this] { calls << QStringLiteral("Cancel"); };
    page->SetPrimaryID = [this](qint64 id) { calls << QStringLiteral("SetPrimaryID %1").arg(id); };
    page->EditRecord = [this] { calls << QStringLiteral("Edit"); };
  }
  void OpenDuplicates(const char *procedure) {
    page->sa_PossibleDuplicatesSP->SetProcedureName(QLatin1String(procedure));
    page->sa_PossibleDuplicatesSP->Parameters().ParamByName(u"@Name").SetValue(QStringLiteral("Acme"));
    page->sa_PossibleDuplicatesSP->Open();
    page->ShowDuplicationPage();
  }
  QStringList calls;
};

TEST_F(DuplicatePageTest, CancelNewUsesTheSelectedRecord) {
  OpenDuplicates("Test_DuplicateCheck");
  page->sa_PossibleDuplicatesSP->Last();
  page->ViewSelectedDuplicateAction->trigger();
  page->CancelNewDuplicateAction->trigger();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("NoOpHook 12"), QStringLiteral("Cancel"),
                                QStringLiteral("SetPrimaryID 12"), QStringLiteral("Edit")}));
  EXPECT_FALSE(page->sa_PossibleDuplicatesSP->Active());
  EXPECT_EQ(page->SearchPageControl->currentWidget()->objectName(), QStringLiteral("SearchResultsTS"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Keys go past the integer range; the record picked is the one opened.
TEST_F(DuplicatePageTest, CancelNewUsesASelectedRecordPastTheIntegerRange) {
  OpenDuplicates("Test_DuplicateCheckWide");
  page->ViewSelectedDuplicateAction->trigger();
  page->CancelNewDuplicateAction->trigger();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("NoOpHook 2147483648"), QStringLiteral("Cancel"),
                                QStringLiteral("SetPrimaryID 2147483648"), QStringLiteral("Edit")}));
  EXPECT_EQ(messages.Texts(), QStringList());
}

TEST_F(DuplicatePageTest, ContinueWithNewKeepsTheRecord) {
  OpenDuplicates("Test_DuplicateCheck");
  page->ContinueWithNewDuplicationAction->trigger();
  EXPECT_EQ(calls, QStringList());
  EXPECT_FALSE(page->sa_PossibleDuplicatesSP->Active());
  EXPECT_EQ(page->SearchPageControl->currentWidget()->objectName(), QStringLiteral("SearchResultsTS"));
}

TEST_F(DuplicatePageTest, AListWithoutUniquenessViolationsIsToldOnce) {
  OpenDuplicates("Test_DuplicateCheckPlain");
  page->sa_PossibleDuplicatesSP->Close();
  page->sa_PossibleDuplicatesSP->Open();
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Last().startsWith(
      QStringLiteral("Failed to test to Uniqueness Violation for possible Duplicates.\r\nThis is most likely because "
                     "the Dupe Check Stored Proc does not return a field called \"UniquenessViolations\".\r\nPlease "
                     "contact your System Administrator.\r\n")));
}

// The project form's roll-ups and sub-projects on a real server: the
// budget balances of the cost and charge totals (blank where a figure is
// not known), the tree below a project rolled up into it, sub-projects
// attached several at once and detached after the question, and a loop in
// the tree refused.

#include "ProjectFixture.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "PgResult.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DlgProjectSelect.h"
#include "FrmProjectDetail.h"
#include "Money.h"
#include "ScriptedMessages.h"
#include "../core/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// Project 601: budget row 801 (Electrical, cost 1,000, charge 1,200) with
// item 701 (estimate 100.25, fixed 50; charge estimate 150) raised as job
// 901, whose labour cost 30.50 and charges 45. Project 603 "Annex" sits
// under 601 with budget row 803 (cost 200) and item 703 (estimate 80);
// projects 604 "Car park" and 605 "Canteen" stand alone.
const char *const kTotalsData = R"SQL(
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription") VALUES (1, 1, 'New')
  ON CONFLICT DO NOTHING;
INSERT INTO "Project" ("ProjectID", "ProjectName", "ParentID") VALUES
  (603, 'Annex', 601), (604, 'Car park', NULL), (605, 'Canteen', NULL);
INSERT INTO "ProjectBudget" ("ProjectBudgetID", "ProjectID", "ServiceTypeID", "Budget", "ChargeBudget") VALUES
  (801, 601, 1, 1000, 1200), (803, 603, 1, 200, NULL);
INSERT INTO "ProjectItem" ("ProjectItemID", "ProjectID", "ServiceTypeID", "ItemDescription", "EstimatePrice",
                           "FixedPrice", "EstimatedCharge") VALUES
  (701, 601, 1, 'Rewire hall', 100.25, 50, 150), (703, 603, 1, 'Annex lights', 80, NULL, NULL);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ProjectID", "ProjectItemID") VALUES
  (901, 1, 'Campus upgrade', 601, 701);
INSERT INTO "JobLabour" ("JobID", "CostExTax", "ChargeExTax") VALUES (901, 30.50, 45);
)SQL";

class ProjectTotalsTest : public ProjectFormTest {
protected:
  void SetUp() override {
    ProjectFormTest::SetUp();
    Sql(QString::fromUtf8(kTotalsData));
  }
  static QString Money(const char *amount) { return MainDM->FormatCurrency(*TMoney::Parse(QString::fromLatin1(amount))); }
  static QString SubProjectCaption(TProjectDetailFrm &form) {
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(form.SubProjectsTS));
  }
};

struct TotalsCase {
  const char *label;
  bool charge;
  const char *field;
  const char *amount; // null: blank
};

class ProjectBalanceTest : public ProjectTotalsTest, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(ProjectBalanceTest, TheTotalsAndTheirBalancesShow) {
  const TotalsCase &c = GetParam();
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->TotalText(c.charge, QString::fromLatin1(c.field)), c.amount ? Money(c.amount) : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ProjectBalanceTest,
    ::testing::Values(
        // Cost: the balance against the cost to date.
        TotalsCase{"cost_item_budget", false, "ItemBudget", "1000"},
        TotalsCase{"cost_item_projected", false, "ItemTotal", "50"},
        TotalsCase{"cost_item_actual", false, "ItemActual", "30.5"},
        TotalsCase{"cost_item_balance", false, "C_ItemBudgetBalance", "969.5"},
        // Nothing of the variations is known: their balance stays blank.
        TotalsCase{"cost_variation_balance", false, "C_VarBudgetBalance", nullptr},
        // The sub-project's items roll up; nothing of it is spent yet.
        TotalsCase{"cost_sub_projects_budget", false, "ProjectBudget", "200"},
        TotalsCase{"cost_sub_projects_projected", false, "ProjectTotal", "80"},
        TotalsCase{"cost_sub_projects_balance", false, "C_ProjectBudgetBalance", nullptr},
        TotalsCase{"cost_total_budget", false, "TotalBudget", "1200"},
        TotalsCase{"cost_total_balance", false, "C_TotalBudgetBalance", "1169.5"},
        // Charge: the balance against the projected charge.
        TotalsCase{"charge_item_projected", true, "ItemTotal", "150"},
        TotalsCase{"charge_item_balance", true, "C_ItemBudgetBalance", "1050"},
        TotalsCase{"charge_sub_projects_balance", true, "C_ProjectBudgetBalance", nullptr}),
    [](const auto &info) { return std::string(info.param.label); });

// Two projects chosen at once both go under the project, in its edit; one
// detached after the question; Cancel leaves the tree as it was.
TEST_F(ProjectTotalsTest, SubProjectsAreAttachedAndDetachedInTheProjectsEdit) {
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(SubProjectCaption(*form), QStringLiteral("Sub Projects (1)"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  QStringList offered;
  {
    const auto driver = OnNextModal<TProjectSelectDlg>([&](TProjectSelectDlg &d) {
      for (int row = 0; row < d.ProjectListSP->RecordCount(); ++row)
        offered << d.ProjectListSP->ValueAt(row, d.ProjectListSP->FieldByName(u"ProjectName").Index()).toString();
      d.ProjectListGrid->selectAll();
      d.TemplateOkBtn->click();
    });
    form->AddSubProjectAction->trigger();
  }
  // Neither the project itself nor one with a head already.
  EXPECT_EQ(offered, (QStringList{QStringLiteral("Canteen"), QStringLiteral("Car park"), QStringLiteral("Gone")}));
  EXPECT_EQ(SubProjectCaption(*form), QStringLiteral("Sub Projects (4)")) << Said();

  ASSERT_TRUE(form->SubProjectSP->Locate(QStringLiteral("ProjectID"), 604));
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Remove selected sub project?"), mrYes);
  form->RemoveSubProjectAction->trigger();
  EXPECT_EQ(SubProjectCaption(*form), QStringLiteral("Sub Projects (3)"));
  Cancel(*form);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"ProjectID\"::text, ',' ORDER BY \"ProjectID\") FROM \"Project\" "
                                  "WHERE \"ParentID\" = 601")),
            QStringLiteral("603"));
}

struct ChosenSubProjectsCase {
  const char *label;
  QStringList chosen;  // the projects chosen in the dialog, by name
  const char *caption; // after they are attached
  const char *left;    // after the first is removed again
};

class ChosenSubProjectsTest : public ProjectTotalsTest,
                              public ::testing::WithParamInterface<ChosenSubProjectsCase> {};

// Only the projects chosen in the dialog go under "Car park", however many
// it offers; the tab counts them and Remove asks before each goes.
TEST_P(ChosenSubProjectsTest, TheChosenProjectsAreCountedAndRemovedAfterTheQuestion) {
  const ChosenSubProjectsCase &c = GetParam();
  TProjectDetailFrm *form = Project(604);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(SubProjectCaption(*form), QStringLiteral("Sub Projects (0)"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  {
    const auto driver = OnNextModal<TProjectSelectDlg>([&](TProjectSelectDlg &d) {
      const int name = d.ProjectListSP->FieldByName(u"ProjectName").Index();
      QItemSelectionModel *selection = d.ProjectListGrid->selectionModel();
      selection->clearSelection();
      for (int row = 0; row < d.ProjectListSP->RecordCount(); ++row)
        if (c.chosen.contains(d.ProjectListSP->ValueAt(row, name).toString()))
          selection->select(d.ProjectListGrid->model()->index(row, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
      d.TemplateOkBtn->click();
    });
    form->AddSubProjectAction->trigger();
  }
  EXPECT_EQ(SubProjectCaption(*form), QString::fromLatin1(c.caption)) << Said();
  QStringList attached;
  for (int row = 0; row < form->SubProjectSP->RecordCount(); ++row)
    attached << form->SubProjectSP->ValueAt(row, form->SubProjectSP->FieldByName(u"ProjectName").Index()).toString();
  attached.sort();
  QStringList chosen = c.chosen;
  chosen.sort();
  EXPECT_EQ(attached, chosen);

  form->SubProjectSP->First();
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Remove selected sub project?"), mrYes);
  form->RemoveSubProjectAction->trigger();
  EXPECT_EQ(SubProjectCaption(*form), QString::fromLatin1(c.left)) << Said();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Project\" WHERE \"ParentID\" = 604")),
            QString::number(c.chosen.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ChosenSubProjectsTest,
    ::testing::Values(ChosenSubProjectsCase{"one", {QStringLiteral("Canteen")}, "Sub Projects (1)", "Sub Projects (0)"},
                      ChosenSubProjectsCase{"two",
                                            {QStringLiteral("Canteen"), QStringLiteral("Gone")},
                                            "Sub Projects (2)",
                                            "Sub Projects (1)"}),
    [](const auto &info) { return std::string(info.param.label); });

// A sub-project's "Head Project" caption opens the head project; the cost
// columns are captioned as the installation's label settings say, the
// charge columns keep theirs.
TEST_F(ProjectTotalsTest, TheHeadProjectCaptionOpensTheHeadAndCostColumnsTakeTheLabelSettings) {
  TSettingDM settings;
  TSettingDM *const kept = std::exchange(SettingDM, &settings);
  settings.SetStringSetting(3, QStringLiteral("Allowance"));
  settings.SetStringSetting(9, QStringLiteral("Settled"));
  TProjectDetailFrm *form = Project(603);
  SettingDM = kept;
  ASSERT_NE(form, nullptr);
  const auto caption = [form](const char *name) {
    auto *label = form->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
  };
  EXPECT_EQ(caption("BudgetLbl"), QStringLiteral("Allowance"));
  EXPECT_EQ(caption("EstimatedLbl"), QStringLiteral("Estimated"));
  EXPECT_EQ(caption("CostPaidLbl"), QStringLiteral("Settled"));
  EXPECT_EQ(form->ChargeDetailsTS->findChildren<QLabel *>().first()->text(), QStringLiteral("Budget"));

  EXPECT_EQ(caption("HeadProjectInfoLbl"), QStringLiteral("Campus upgrade"));
  const QList<QWidget *> before = QApplication::topLevelWidgets();
  auto *head = form->findChild<QLabel *>(QStringLiteral("HeadProjectLbl"));
  ASSERT_NE(head, nullptr);
  QTest::mouseClick(head, Qt::LeftButton);
  TProjectDetailFrm *opened = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *f = qobject_cast<TProjectDetailFrm *>(w); f && !before.contains(w))
      opened = f;
  ASSERT_NE(opened, nullptr) << Said();
  Keep<QWidget>(opened);
  EXPECT_EQ(opened->PrimaryID, 601);

  // A project under no other opens nothing.
  TProjectDetailFrm *top = Project(604);
  ASSERT_NE(top, nullptr);
  const QList<QWidget *> now = QApplication::topLevelWidgets();
  QTest::mouseClick(top->findChild<QLabel *>(QStringLiteral("HeadProjectLbl")), Qt::LeftButton);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), now.size());
}

// Below 601 the tree goes on: "Annex" (603) heads "Annex wing" (606),
// which has variation 1006 (budget row 806, cost 50 and charge 70; item
// 706, estimate 20) and heads "Wing store" (607), three levels down: item
// 707 (estimate 40, fixed 30, charge estimate 60) raised as jobs 907 and
// 908, of which only the first counts (labour 5 cost, 8 charge and an
// extra line of 2 cost, 3 charge). "Bike shed" (608) under 601 has no
// budget, item or job.
const char *const kTreeData = R"SQL(
INSERT INTO "Project" ("ProjectID", "ProjectName", "ParentID") VALUES
  (606, 'Annex wing', 603), (607, 'Wing store', 606), (608, 'Bike shed', 601);
INSERT INTO "ProjectVariation" ("ProjectVariationID", "ProjectID", "VariationDesc") VALUES (1006, 606, 'Extra bay');
INSERT INTO "ProjectBudget" ("ProjectBudgetID", "ProjectID", "ProjectVariationID", "ServiceTypeID", "Budget",
                             "ChargeBudget") VALUES (806, 606, 1006, 1, 50, 70);
INSERT INTO "ProjectItem" ("ProjectItemID", "ProjectID", "ProjectVariationID", "ServiceTypeID", "ItemDescription",
                           "EstimatePrice", "FixedPrice", "EstimatedCharge") VALUES
  (706, 606, 1006, 1, 'Bay lights', 20, NULL, NULL), (707, 607, NULL, 1, 'Store shelving', 40, 30, 60);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ProjectID", "ProjectItemID") VALUES
  (907, 1, 'Wing store', 607, 707), (908, 1, 'Wing store', 607, 707);
INSERT INTO "JobLabour" ("JobID", "CostExTax", "ChargeExTax") VALUES (907, 5, 8), (908, 100, 150);
INSERT INTO "JobAdditionalCost" ("JobID", "Qty", "NetCost", "NetCharge") VALUES (907, 1, 2, 3);
)SQL";

class ProjectTreeTest : public ProjectTotalsTest {
protected:
  void SetUp() override {
    ProjectTotalsTest::SetUp();
    Sql(QString::fromUtf8(kTreeData));
  }
};

struct SubProjectCell {
  int project;
  const char *field;
  const char *amount;
};

// Each sub-project's row totals its whole tree, variations included, each
// item's first job only; one with nothing in it shows noughts.
TEST_F(ProjectTreeTest, EachSubProjectsRowTotalsItsWholeTree) {
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  auto &rows = *form->SubProjectSP;
  const SubProjectCell cells[] = {
      {603, "Budget", "250"},         {603, "EstimatedPrice", "140"}, {603, "FixedPrice", "30"},
      {603, "Total", "130"},          {603, "ActualCost", "7"},       {603, "Variation", "-120"},
      {603, "ChargeBudget", "70"},    {603, "EstimatedCharge", "60"}, {603, "FixedCharge", "0"},
      {603, "ChargeTotal", "60"},     {603, "ActualCharge", "11"},    {603, "ChargeVariation", "-10"},
      {603, "CostPercentage", "5.38"}, {608, "Budget", "0"},          {608, "Total", "0"},
      {608, "ActualCost", "0"},       {608, "ChargeTotal", "0"},      {608, "CostPercentage", "0"},
  };
  QStringList order;
  for (int row = 0; row < rows.RecordCount(); ++row)
    order << rows.ValueAt(row, rows.FieldByName(u"ProjectName").Index()).toString();
  EXPECT_EQ(order, (QStringList{QStringLiteral("Annex"), QStringLiteral("Bike shed")}));
  for (const SubProjectCell &c : cells) {
    SCOPED_TRACE(::testing::Message() << c.project << " " << c.field);
    ASSERT_TRUE(rows.Locate(QStringLiteral("ProjectID"), c.project));
    const QString shown = rows.FieldByName(QString::fromLatin1(c.field)).AsString();
    const auto value = TMoney::Parse(shown);
    ASSERT_TRUE(value.has_value()) << shown.toStdString();
    EXPECT_EQ(value->ToString(), TMoney::Parse(QString::fromLatin1(c.amount))->ToString());
  }
}

// At every head of the tree, each sub-project's figures are those its own
// cost and charge totals show when it is opened.
TEST_F(ProjectTreeTest, SubProjectRowsAgreeWithTheirOwnTotals) {
  TADOConnection &alice = *MainDM->ADOConnection;
  for (const int head : {601, 603, 606, 607}) {
    SCOPED_TRACE(head);
    const PgResult differ = alice.Exec(
        QStringLiteral(
            "SELECT count(*), string_agg(d.\"ProjectID\"::text, ',') FILTER (WHERE "
            "(d.\"Budget\", d.\"EstimatedPrice\", d.\"FixedPrice\", d.\"Total\", d.\"ActualCost\", "
            " d.\"Variation\") IS DISTINCT FROM "
            "(c.\"TotalBudget\", c.\"TotalEst\", c.\"TotalFixed\", c.\"TotalTotal\", c.\"TotalActual\", "
            " c.\"TotalTotal\" - c.\"TotalBudget\") "
            "OR (d.\"ChargeBudget\", d.\"EstimatedCharge\", d.\"FixedCharge\", d.\"ChargeTotal\", "
            " d.\"ActualCharge\", d.\"ChargeVariation\") IS DISTINCT FROM "
            "(h.\"TotalBudget\", h.\"TotalEst\", h.\"TotalFixed\", h.\"TotalTotal\", h.\"TotalActual\", "
            " h.\"TotalTotal\" - h.\"TotalBudget\")) "
            "FROM \"Project_SubProjectDetail_ByProjectID\"($1) d "
            "CROSS JOIN LATERAL \"Project_Totals_ByProjectID\"(d.\"ProjectID\") c "
            "CROSS JOIN LATERAL \"Project_ChargeTotals_ByProjectID\"(d.\"ProjectID\") h"),
        {Int(head)});
    EXPECT_EQ(QString::fromUtf8(differ.Value(0, 0)),
              QString::number(Scalar(QStringLiteral("SELECT count(*) FROM \"Project\" WHERE \"ParentID\" = $1"),
                                     {Int(head)}).toInt()));
    EXPECT_EQ(QString::fromUtf8(differ.Value(0, 1)), QString());
  }
}

struct LoopCase {
  const char *label;
  int project;
  int parent;
};

class ProjectLoopTest : public ProjectTotalsTest, public ::testing::WithParamInterface<LoopCase> {};

// A project never goes under itself nor under a project below it, whoever
// asks and however.
TEST_P(ProjectLoopTest, ALoopInTheTreeIsRefused) {
  const LoopCase &c = GetParam();
  TADOConnection &alice = *MainDM->ADOConnection;
  EXPECT_ANY_THROW(alice.Exec(QStringLiteral("SELECT \"Project_SubProject_Add\"($1, $2)"), {Int(c.project), Int(c.parent)}));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(\"ParentID\"::text, '-') FROM \"Project\" WHERE \"ProjectID\" = $1"),
                   {Int(c.project)}),
            QStringLiteral("-"));
  // Nor is such a project offered.
  EXPECT_EQ(QString::fromUtf8(alice
                                  .Exec(QStringLiteral("SELECT count(*) FROM \"Project_List_UnattachedProject\"($1, '') "
                                                       "WHERE \"ProjectID\" = $2"),
                                        {Int(c.parent), Int(c.project)})
                                  .Value(0, 0)),
            QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Loops, ProjectLoopTest,
                         ::testing::Values(LoopCase{"itself", 604, 604}, LoopCase{"under_its_sub_project", 601, 603}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace

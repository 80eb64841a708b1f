// The project form on a real server: New then Cancel leaves nothing, the
// edit refusals, the client and site cascades, the approval held to the
// approver's limit by the server, comments signed by their author, and the
// project's tables refused to a user without the form's rights.

#include "ProjectFixture.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "Connection.h"
#include "FormRegistry.h"
#include "FrmProjectDetail.h"
#include "ScriptedMessages.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

class ProjectFrmTest : public ProjectFormTest {};

// A new project gets a budget row of each service type meant for projects
// in its edit; Cancel takes both away and shows the search's current
// project again.
TEST_F(ProjectFrmTest, NewThenCancelLeavesNoProjectNorBudgetRow) {
  Sql(QStringLiteral("UPDATE \"LU_ServiceType\" SET \"IncludeInProject\" = true WHERE \"ServiceTypeID\" = 2"));
  TProjectDetailFrm *form = Project();
  ASSERT_NE(form, nullptr);
  const QString before = Scalar(QStringLiteral("SELECT count(*) FROM \"Project\""));
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const qint64 key = form->PrimaryID;
  EXPECT_GT(key, 0);
  EXPECT_EQ(Field(*form, u"ProjectID"), QString::number(key));
  ASSERT_EQ(form->ProjectItemBudgetSP->RecordCount(), 1);
  EXPECT_EQ(form->ProjectItemBudgetSP->FieldByName(u"ServiceTypeID").AsInteger(), 2);
  Set(*form, u"ProjectName", QStringLiteral("Not kept"));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(form->PrimaryID, 601);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"ProjectBudget\" WHERE \"ProjectID\" = $1"), {Int(key)}),
            QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Project\"")), before);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Project\" WHERE \"ProjectID\" = $1"), {Int(key)}),
            QStringLiteral("0"));
}

// The pages stand in their order, the documents after the approval.
TEST_F(ProjectFrmTest, ThePagesStandInTheirOrder) {
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  QStringList pages;
  static const QRegularExpression count(QStringLiteral(" \\(\\d+\\)$"));
  for (int i = 0; i < form->DetailsPageControl->count(); ++i)
    pages << form->DetailsPageControl->tabText(i).remove(count);
  EXPECT_EQ(pages, (QStringList{QStringLiteral("Project Details"), QStringLiteral("Cost Details"),
                                QStringLiteral("Charge Details"), QStringLiteral("Sub Projects"),
                                QStringLiteral("Project Items"), QStringLiteral("Project Variations"),
                                QStringLiteral("Approval"), QStringLiteral("Documents"), QStringLiteral("Comments"),
                                QStringLiteral("Change History")}));
  EXPECT_EQ(form->DetailsPageControl->currentWidget(), form->ProjectDetaillTS);
}

// Opened again, the form shows the project shown last, and the results it
// lists on opening stand on that project rather than on their first row.
TEST_F(ProjectFrmTest, OpenedAgainTheResultsStandOnTheProjectShownLast) {
  ASSERT_NE(Project(602), nullptr);
  // As the main window opens it: the search, when the form's says so, first.
  auto *again = qobject_cast<TProjectDetailFrm *>(Keep(OpenRecordFormForSearch(QStringLiteral("TProjectDetailFrm"))));
  ASSERT_NE(again, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(again->PrimaryID, 602);
  TDataSet &results = *again->sa_SearchResults_DS;
  ASSERT_TRUE(results.Active());
  ASSERT_GT(results.RecordCount(), 1);
  EXPECT_EQ(results.FieldByName(u"ProjectID").AsLargeInt(), 602);
  QApplication::processEvents();
  EXPECT_EQ(again->PrimaryID, 602);
}

TEST_F(ProjectFrmTest, NewThenSaveKeepsTheProjectUnlocked) {
  TProjectDetailFrm *form = Project();
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const qint64 key = form->PrimaryID;
  Set(*form, u"ProjectName", QStringLiteral("Roof works"));
  Set(*form, u"Budget", QStringLiteral("1234.5678"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ProjectName\" || ':' || \"Budget\" || ':' || "
                                  "coalesce(\"RecordLockedBy\", '<none>') FROM \"Project\" WHERE \"ProjectID\" = $1"),
                   {Int(key)}),
            QStringLiteral("Roof works:1234.5678:<none>"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Project - Roof works"));
}

// --- the edit refusals --------------------------------------------------------------------

struct ProjectEditRefusalCase {
  const char *label;
  bool deleted;
  const char *message;
};

class ProjectEditRefusalTest : public ProjectFormTest,
                               public ::testing::WithParamInterface<ProjectEditRefusalCase> {};

TEST_P(ProjectEditRefusalTest, EditIsRefusedAndTheFormStaysInBrowse) {
  const ProjectEditRefusalCase &c = GetParam();
  TProjectDetailFrm *form = Project(c.deleted ? 602 : 601);
  ASSERT_NE(form, nullptr);
  TMainDM *bob = nullptr;
  if (c.deleted) {
    Sql(QStringLiteral("DELETE FROM \"Project\" WHERE \"ProjectID\" = 602"));
  } else {
    bob = LoginAs(QStringLiteral("bob"));
    bob->ADOConnection->BeginTrans();
    bob->ADOConnection->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Project', 601)"));
  }
  messages.Expect(TMsgDlgType::mtInformation, QString::fromUtf8(c.message));
  Edit(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Said(), c.message);
  if (bob)
    bob->ADOConnection->RollbackTrans();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ProjectEditRefusalTest,
    ::testing::Values(ProjectEditRefusalCase{"deleted", true, "Can not edit record. Record has been deleted."},
                      ProjectEditRefusalCase{"locked_by_bob", false, "Can not edit record, record is edited by bob."}),
    [](const auto &info) { return std::string(info.param.label); });

// --- the client and site cascades -----------------------------------------------------------

struct ProjectCascadeCase {
  const char *label;
  const char16_t *field;
  int value;
  const char *filled; // contact, department, tenant, building
};

class ProjectCascadeTest : public ProjectFormTest, public ::testing::WithParamInterface<ProjectCascadeCase> {};

TEST_P(ProjectCascadeTest, AListOfOneRowFillsItsFieldAndTheOthersAreCleared) {
  const ProjectCascadeCase &c = GetParam();
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Start from nothing chosen, so that what fills is the lists' doing.
  for (const char16_t *name : {u"ClientCompanyID", u"ClientContactID", u"CompanyDepartmentID", u"CompanyTenantID",
                               u"SiteID", u"SiteBuildingID"})
    Set(*form, name, QVariant());
  Set(*form, c.field, c.value);
  const QStringList filled{Field(*form, u"ClientContactID"), Field(*form, u"CompanyDepartmentID"),
                           Field(*form, u"CompanyTenantID"), Field(*form, u"SiteBuildingID")};
  EXPECT_EQ(filled.join(QLatin1Char(',')), QString::fromLatin1(c.filled));
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(
    Cascades, ProjectCascadeTest,
    ::testing::Values(ProjectCascadeCase{"client_with_one_of_each", u"ClientCompanyID", 11, "21,71,72,"},
                      ProjectCascadeCase{"client_with_two_contacts", u"ClientCompanyID", 14, ",,,"},
                      ProjectCascadeCase{"site_with_one_building", u"SiteID", 41, ",,,51"},
                      ProjectCascadeCase{"site_with_two_buildings", u"SiteID", 42, ",,,"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- the approval -----------------------------------------------------------------------------

struct ProjectApprovalCase {
  const char *label;
  const char *amount;
  bool saved;
};

class ProjectApprovalTest : public ProjectFormTest, public ::testing::WithParamInterface<ProjectApprovalCase> {};

// The approver's limit holds whatever the form offered: an amount above it
// is refused when the project is saved, nothing of the edit kept, and the
// form stays in edit with what was typed.
TEST_P(ProjectApprovalTest, TheApproversLimitHoldsAtSave) {
  const ProjectApprovalCase &c = GetParam();
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  Set(*form, u"ProjectName", QStringLiteral("Approved upgrade"));
  Set(*form, u"ApprovalAmount", QString::fromLatin1(c.amount));
  Set(*form, u"ApprovedByContactID", 21);
  if (!c.saved)
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("approval limit"));
  Save(*form);
  const QString stored = Scalar(QStringLiteral(
      "SELECT \"ProjectName\" || ':' || coalesce(\"ApprovedByContactID\"::text, '-') || ':' || "
      "coalesce((SELECT u.\"UserName\" FROM \"sa_User\" u WHERE u.\"UserID\" = p.\"ApprovalEnteredBy\"), '-') "
      "FROM \"Project\" p WHERE p.\"ProjectID\" = 601"));
  if (c.saved) {
    EXPECT_EQ(form->FormState, fsBrowse) << Said();
    EXPECT_EQ(stored, QStringLiteral("Approved upgrade:21:alice"));
  } else {
    EXPECT_TRUE(Said().find("approval limit") != std::string::npos) << Said();
    EXPECT_EQ(stored, QStringLiteral("Campus upgrade:-:-"));
    EXPECT_EQ(form->FormState, fsEdit);
    Cancel(*form);
  }
}

INSTANTIATE_TEST_SUITE_P(Amounts, ProjectApprovalTest,
                         ::testing::Values(ProjectApprovalCase{"within_the_limit", "5000", true},
                                           ProjectApprovalCase{"above_the_limit", "5000.01", false}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- comments ---------------------------------------------------------------------------------

// A comment is signed by its author; another user's comment is read only to
// the next user and its New stays with its author's rule.
TEST_F(ProjectFrmTest, ACommentIsSignedAndKeptBySave) {
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 25 WHERE \"UserName\" = 'alice'"));
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->NewCommentAction->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->NewCommentAction->trigger();
  ASSERT_EQ(form->ProjectCommentSP->State(), TDataSetState::dsInsert) << Said();
  form->ProjectCommentSP->FieldByName(u"Comment").SetValue(QStringLiteral("Scaffold up on Monday"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Comment\" || ':' || \"CompanyContactID\" FROM \"ProjectComment\" "
                                  "WHERE \"ProjectID\" = 601")),
            QStringLiteral("Scaffold up on Monday:25"));
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->CommentTS)),
            QStringLiteral("Comments (1)"));
}

// --- rights -----------------------------------------------------------------------------------

// Without the project form's rights a logged-in user can read projects but
// not write them; a session that has not logged in reads nothing.
TEST_F(ProjectFrmTest, ProjectsAreWrittenOnlyWithTheFormsRights) {
  const std::unique_ptr<TADOConnection> clerk =
      OrdinaryClient(QStringLiteral("project_clerk"), QStringLiteral("Clerk#2026"),
                     {QStringLiteral("TProjectDetailFrm"), QStringLiteral("TMainFrm")});
  EXPECT_EQ(QString::fromUtf8(clerk->Exec(QStringLiteral("SELECT count(*) FROM \"Project_Detail_ByProjectID\"(601)"))
                                  .Value(0, 0)),
            QStringLiteral("1"));
  EXPECT_ANY_THROW(clerk->Exec(QStringLiteral(
      "INSERT INTO \"Project\" (\"ProjectID\", \"ProjectName\") VALUES (9001, 'Sneaked in')")));
  EXPECT_ANY_THROW(clerk->Exec(QStringLiteral(
      "INSERT INTO \"ProjectComment\" (\"ProjectCommentID\", \"ProjectID\", \"Comment\") VALUES (9001, 601, 'x')")));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Project\" WHERE \"ProjectID\" = 9001")),
            QStringLiteral("0"));
}

} // namespace

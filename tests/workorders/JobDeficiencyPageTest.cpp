// The job form's deficiencies on a real server: the page's tab never shows;
// the list is read with the job, the place and photo are never edited
// here, and in the job's edit the lookup adds a standard deficiency's texts
// to the current one, kept by the job's Save and undone by its Cancel. The
// server keeps the rows to the job form's rights and to their bounds.

#include "DlgDeficiencyLookup.h"
#include "FrmJobDetails.h"
#include "JobTabs.h"
#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DataSet.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Job 501 works on asset 81, of type 61 with three standard deficiencies,
// and holds deficiencies 91 and 92; job 502 works on no asset and holds 93;
// job 503 holds none.
const char *const kDeficiencies = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Client Co');
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (61, 'Fire door');
INSERT INTO "AssetTypeDeficiency" ("AssetTypeDeficiencyID", "AssetTypeID", "DeficiencyCode", "Item", "Comment", "Action")
VALUES (1, 61, 'C-3', 'Closer', ' Closer slow.', ' Adjust closer.'),
       (2, 61, 'A-1', 'Hinge', ' Hinge loose.', ' Tighten hinge.'),
       (3, 61, 'B-2', 'Seal', ' Seal torn.', ' Replace seal.');
INSERT INTO "Asset" ("AssetID", "AssetName", "AssetTypeID") VALUES (81, 'Door 1', 61);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "JobDesc") VALUES
  (501, 1, 'Caller', 11, 'Door check'), (502, 1, 'Caller', 11, 'Walk round'), (503, 1, 'Caller', 11, 'Nothing found');
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") VALUES (101, 501, 81);
INSERT INTO "JobDeficiency" ("JobDeficiencyID", "JobID", "Level", "Location", "PhotoID", "JobDesc", "DeficiencyDesc")
VALUES (91, 501, 'L2', 'Stair door', 'P-17', 'Check door.', 'Door drags.'),
       (92, 501, 'L3', 'Lobby', NULL, NULL, NULL),
       (93, 502, 'G', 'Plant room', 'P-20', 'Look.', 'Dusty.');
)SQL";

class JobDeficiencyPageTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kDeficiencies));
    RegisterJobForms();
    LogIn(QStringLiteral("sue"));
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  TJobDetailsFrm *OpenOn(qint64 key) {
    return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), key);
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // A deficiency's texts as another session sees them.
  QString Stored(qint64 key) const {
    return Scalar(QStringLiteral("SELECT coalesce(d.\"JobDesc\", '-') || '|' || coalesce(d.\"DeficiencyDesc\", '-') "
                                 "FROM \"JobDeficiency\" d WHERE d.\"JobDeficiencyID\" = $1"),
                  {Int(key)});
  }
  static QString Field(TDataSet &row, const char16_t *field) { return row.FieldByName(field).AsString(); }
};

// The page's tab never shows; it lists the job's own deficiencies, shows
// the current one's place and texts, and offers its commands by the job's
// state: the place never, the texts and the lookup in the job's edit only.
TEST_F(JobDeficiencyPageTest, PageShowsTheJobsDeficienciesAndFollowsTheJobsState) {
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobDeficiencyPage &page = *form->DeficiencyPage;
  ASSERT_TRUE(page.Installed());
  EXPECT_FALSE(form->JobPageControl->isTabVisible(form->JobPageControl->indexOf(form->DeficiencyTS)));
  TDataSet &list = *page.JobDeficiencySP;
  ASSERT_TRUE(list.Active());
  EXPECT_EQ(list.RecordCount(), 2);
  ASSERT_TRUE(list.Locate(QStringLiteral("JobDeficiencyID"), 91));
  const auto shown = [form](const char *name) {
    auto *edit = form->findChild<QLineEdit *>(QString::fromLatin1(name));
    return edit ? edit->text() : QStringLiteral("<none>");
  };
  EXPECT_EQ(shown("DeficiencyLevelEdit"), QStringLiteral("L2"));
  EXPECT_EQ(shown("DeficiencyLocationEdit"), QStringLiteral("Stair door"));
  EXPECT_EQ(shown("DeficiencyPhotoIDEdit"), QStringLiteral("P-17"));
  EXPECT_EQ(page.DeficiencyJobDescMemo->toPlainText(), QStringLiteral("Check door."));
  EXPECT_EQ(page.DeficiencyDescMemo->toPlainText(), QStringLiteral("Door drags."));

  struct Step {
    const char *name;
    bool edit;
  };
  for (const Step &step : {Step{"Browse", false}, Step{"Edit", true}}) {
    SCOPED_TRACE(step.name);
    if (step.edit)
      Edit(*form);
    ASSERT_EQ(form->FormState, step.edit ? fsEdit : fsBrowse) << Said();
    EXPECT_FALSE(page.JobDeficiencyDetailPnl->isEnabled());
    EXPECT_EQ(page.DeficiencyLookupBtn->isEnabled(), step.edit);
    EXPECT_EQ(page.DeficiencyJobDescMemo->isReadOnly(), !step.edit);
    EXPECT_EQ(page.DeficiencyDescMemo->isReadOnly(), !step.edit);
  }
  Cancel(*form);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// A job without deficiencies offers no lookup: the lookup never makes one.
TEST_F(JobDeficiencyPageTest, JobWithoutDeficienciesOffersNoLookup) {
  TJobDetailsFrm *form = OpenOn(503);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_EQ(form->DeficiencyPage->JobDeficiencySP->RecordCount(), 0);
  EXPECT_FALSE(form->DeficiencyPage->DeficiencyLookupBtn->isEnabled());
  form->DeficiencyPage->DeficiencyLookup();
  Cancel(*form);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobDeficiency\" WHERE \"JobID\" = 503")), QStringLiteral("0"));
}

// What is typed into a deficiency's texts, and the action and the comment
// of the standard deficiency found by its code, go with the job's edit:
// Save keeps them, Cancel puts the stored texts back.
TEST_F(JobDeficiencyPageTest, LookupTextsGoWithTheJobsSaveOrCancel) {
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobDeficiencyPage &page = *form->DeficiencyPage;
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "Save" : "Cancel");
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    ASSERT_TRUE(page.JobDeficiencySP->Locate(QStringLiteral("JobDeficiencyID"), 91));
    page.DeficiencyJobDescMemo->setFocus();
    page.DeficiencyJobDescMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(page.DeficiencyJobDescMemo, QStringLiteral(" Oil."));
    QString title;
    QStringList codes;
    QString current;
    QString comment;
    const auto answer = OnNextModal<TDeficiencyLookupDlg>([&](TDeficiencyLookupDlg &dialog) {
      title = dialog.windowTitle();
      TDataSet &rows = *dialog.DeficiencySP;
      for (int row = 0; row < rows.RecordCount(); ++row)
        codes << rows.ValueAt(row, rows.FieldByName(u"DeficiencyCode").Index()).toString();
      EXPECT_EQ(dialog.focusWidget(), dialog.CodeSearchEdit);
      QTest::keyClicks(dialog.CodeSearchEdit, QStringLiteral("b"));
      current = Field(rows, u"DeficiencyCode");
      comment = dialog.CommentMemo->toPlainText();
      EXPECT_TRUE(dialog.CommentMemo->isReadOnly());
      dialog.TemplateOkBtn->click();
    });
    page.DeficiencyLookupBtn->click();
    EXPECT_EQ(title, QStringLiteral("Deficiency lookup"));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("A-1"), QStringLiteral("B-2"), QStringLiteral("C-3")}));
    EXPECT_EQ(current, QStringLiteral("B-2"));
    EXPECT_EQ(comment, QStringLiteral(" Seal torn."));
    EXPECT_EQ(page.JobDeficiencySP->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Field(*page.JobDeficiencySP, u"JobDesc"), QStringLiteral("Check door. Oil. Replace seal."));
    EXPECT_EQ(Field(*page.JobDeficiencySP, u"DeficiencyDesc"), QStringLiteral("Door drags. Seal torn."));
    (save ? form->TemplateSaveBtn : form->TemplateCancelBtn)->click();
    ASSERT_EQ(form->FormState, fsBrowse) << Said();
    EXPECT_EQ(Stored(91), save ? QStringLiteral("Check door. Oil. Replace seal.|Door drags. Seal torn.")
                               : QStringLiteral("Check door.|Door drags."));
    EXPECT_EQ(page.DeficiencyJobDescMemo->toPlainText(),
              save ? QStringLiteral("Check door. Oil. Replace seal.") : QStringLiteral("Check door."));
    Sql(QStringLiteral("UPDATE \"JobDeficiency\" SET \"JobDesc\" = 'Check door.', \"DeficiencyDesc\" = 'Door drags.' "
                       "WHERE \"JobDeficiencyID\" = 91"));
    form->SetPrimaryID(501);
  }
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Texts a deficiency cannot hold are refused by the server: the dialog
// stays open and the deficiency keeps what it had; a deficiency with no
// texts yet takes the chosen ones as they are; a job without an asset finds
// no standard deficiency and OK changes nothing.
TEST_F(JobDeficiencyPageTest, LookupEdgeCases) {
  Sql(QStringLiteral("UPDATE \"AssetTypeDeficiency\" SET \"Action\" = repeat('x', 8000) "
                     "WHERE \"AssetTypeDeficiencyID\" = 1"));
  struct Case {
    const char *name;
    qint64 job;
    qint64 deficiency;
    const char *code; // typed into the search; null: none
    bool refused;
    const char *stored;
  };
  const Case cases[] = {
      {"TooLongIsRefused", 501, 91, "c", true, "Check door.|Door drags."},
      {"EmptyTextsTakeTheChosen", 501, 92, "a", false, " Tighten hinge.| Hinge loose."},
      {"NoAssetFindsNothing", 502, 93, nullptr, false, "Look.|Dusty."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TJobDetailsFrm *form = OpenOn(c.job);
    ASSERT_NE(form, nullptr);
    TJobDeficiencyPage &page = *form->DeficiencyPage;
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    ASSERT_TRUE(page.JobDeficiencySP->Locate(QStringLiteral("JobDeficiencyID"), c.deficiency));
    if (c.refused)
      messages.Expect(TMsgDlgType::mtError);
    int listed = -1;
    bool stayedOpen = false;
    const auto answer = OnNextModal<TDeficiencyLookupDlg>([&](TDeficiencyLookupDlg &dialog) {
      listed = dialog.DeficiencySP->RecordCount();
      if (c.code)
        QTest::keyClicks(dialog.CodeSearchEdit, QString::fromLatin1(c.code));
      dialog.TemplateOkBtn->click();
      stayedOpen = dialog.isVisible();
      if (stayedOpen)
        dialog.TemplateCancelBtn->click();
    });
    page.DeficiencyLookupBtn->click();
    EXPECT_EQ(listed, c.code ? 3 : 0);
    EXPECT_EQ(stayedOpen, c.refused);
    EXPECT_EQ(page.JobDeficiencySP->State(), TDataSetState::dsBrowse);
    Save(*form);
    ASSERT_EQ(form->FormState, fsBrowse) << Said();
    EXPECT_EQ(Stored(c.deficiency), QString::fromLatin1(c.stored));
    form->close();
    messages.Clear();
  }
}

// The deficiencies are the job form's: a user whose level is denied its
// commands changes none, nor may anyone move one to another job or give it
// more text than it holds; a session not logged in reads nothing.
TEST_F(JobDeficiencyPageTest, ServerKeepsTheDeficienciesToTheJobFormsRights) {
  struct Write {
    const char *name;
    const char *sql;
    const char *allowed; // the SQLSTATE for a user with the rights; empty: done
  };
  const Write writes[] = {
      {"ChangeTexts",
       R"(SELECT * FROM "sa_Row_Update"('JobDeficiency', '{JobDeficiencyID}', '{91}', '{DeficiencyDesc}', '{Torn}', '{}', '{}', '{}'))",
       ""},
      {"Add", R"(INSERT INTO "JobDeficiency" ("JobDeficiencyID", "JobID", "Level") VALUES (94, 503, 'G'))", ""},
      {"Delete", R"(SELECT "sa_Row_Delete"('JobDeficiency', '{JobDeficiencyID}', '{92}'))", ""},
      {"MoveToAnotherJob",
       R"(SELECT * FROM "sa_Row_Update"('JobDeficiency', '{JobDeficiencyID}', '{93}', '{JobID}', '{503}', '{}', '{}', '{}'))",
       "42501"},
      {"TextTooLong",
       R"(SELECT * FROM "sa_Row_Update"('JobDeficiency', '{JobDeficiencyID}', '{93}', '{Level}', '{)" 
       R"(A level name far longer than fifty characters of text}', '{}', '{}', '{}'))",
       "22001"},
  };
  const auto denied =
      OrdinaryClient(QStringLiteral("dan"), QStringLiteral("Secret-1"), {QStringLiteral("TJobDetailsFrm")});
  for (const Write &w : writes) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(FailureState(*denied, QString::fromUtf8(w.sql)), QStringLiteral("42501"));
  }
  const auto user = OrdinaryClient(QStringLiteral("una"), QStringLiteral("Secret-1"));
  for (const Write &w : writes) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(FailureState(*user, QString::fromUtf8(w.sql)), QString::fromLatin1(w.allowed));
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(d.\"JobDeficiencyID\" || ':' || d.\"JobID\" || ':' || "
                                  "coalesce(d.\"DeficiencyDesc\", '-'), ',' ORDER BY d.\"JobDeficiencyID\") "
                                  "FROM \"JobDeficiency\" d")),
            QStringLiteral("91:501:Torn,93:502:Dusty.,94:503:-"));
  const auto anonymous = ClientNotLoggedIn();
  for (const char *sql : {R"(SELECT * FROM "Job_GetDeficiency_ByJobID"(501))",
                          R"(SELECT * FROM "JobAsset_ListDeficiency_ByAssetID"(81))",
                          R"(SELECT * FROM "sa_Row_Update"('JobDeficiency', '{JobDeficiencyID}', '{91}', '{Level}', '{x}', '{}', '{}', '{}'))"}) {
    SCOPED_TRACE(sql);
    EXPECT_NE(FailureState(*anonymous, QString::fromUtf8(sql)), QString());
  }
  EXPECT_EQ(Row(*anonymous, QStringLiteral("SELECT count(*) AS n FROM \"JobDeficiency\"")).value(QStringLiteral("n")),
            QStringLiteral("0"));
}

} // namespace

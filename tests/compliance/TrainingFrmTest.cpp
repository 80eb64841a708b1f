// The training course form on a real server: Edit refuses a deleted course
// and one another user holds, a provider with one contact fills it, a
// prerequisite is kept by Save, and a prerequisite that is the course
// itself or closes a loop is neither offered nor taken.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "Connection.h"
#include "FrmTrainingDetails.h"
#include "PgResult.h"
#include "Projects.h"
#include "ScriptedMessages.h"

#include <QAction>

namespace {

// Courses 1 "Working at Heights" and 2 "Rescue at Heights" (which requires
// 1) and 3 "First Aid"; trainers 61 (one contact, 71) and 62 (two, 72 and
// 73).
const char *const kTrainingData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (61, 'One Trainer'), (62, 'Two Trainers');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (961, 61, 2), (962, 62, 2);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (71, 61, 'Ann', 'Solo'), (72, 62, 'Bea', 'One'), (73, 62, 'Cal', 'Two');
INSERT INTO "Training" ("TrainingID", "TrainingDesc") VALUES
  (1, 'Working at Heights'), (2, 'Rescue at Heights'), (3, 'First Aid') ON CONFLICT DO NOTHING;
INSERT INTO "TrainingPrereq" ("TrainingPrereqID", "TrainingID", "PrereqTrainingID") VALUES (1, 2, 1);
)SQL";

// Each test starts from the seeded courses and providers with alice logged in, so MainDM in the
// tests below is her session. The derived parameterized suites add nothing but their case type.
class TrainingFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kTrainingData));
    RegisterProjectForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // The form classes are unregistered before the base teardown runs, the reverse of the order in
  // SetUp.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TTrainingDetailsFrm"));
    UnregisterFormClass(QStringLiteral("TProjectDetailFrm"));
    RecordFormTest::TearDown();
  }
  TTrainingDetailsFrm *Training(qint64 key) {
    return Open<TTrainingDetailsFrm>(QStringLiteral("TTrainingDetailsFrm"), key);
  }
  // Joins the texts of the messages shown with '|', so comparing the result with one message also
  // fails if a second was shown, and comparing it with "" checks that nothing was said.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// One way for Edit to be refused: deleted true removes the row, false has bob hold it. The message
// is the full text expected, not a fragment.
struct TrainingRefusalCase {
  // Ends up in the generated test name, where GoogleTest accepts only letters, digits and
  // underscores; hence "locked_by_bob" without spaces.
  const char *label;
  bool deleted;
  const char *message;
};

class TrainingEditRefusalTest : public TrainingFrmTest,
                                public ::testing::WithParamInterface<TrainingRefusalCase> {};

TEST_P(TrainingEditRefusalTest, EditIsRefusedAndTheFormStaysInBrowse) {
  const TrainingRefusalCase &c = GetParam();
  // The form is opened while course 3 still exists and is free, so the refusal has to come from
  // Edit and not from opening the form.
  TTrainingDetailsFrm *form = Training(3);
  ASSERT_NE(form, nullptr);
  TMainDM *bob = nullptr;
  if (c.deleted) {
    Sql(QStringLiteral("DELETE FROM \"Training\" WHERE \"TrainingID\" = 3"));
  } else {
    bob = LoginAs(QStringLiteral("bob"));
    // Bob's transaction begins before the lock is acquired and stays open through alice's Edit;
    // the rollback at the end of the test closes it.
    bob->ADOConnection->BeginTrans();
    bob->ADOConnection->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Training', 3)"));
  }
  messages.Expect(TMsgDlgType::mtInformation, QString::fromUtf8(c.message));
  Edit(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Said(), c.message);
  // In the deleted case bob never logged in and the pointer is still null.
  if (bob)
    bob->ADOConnection->RollbackTrans();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, TrainingEditRefusalTest,
    ::testing::Values(TrainingRefusalCase{"deleted", true, "Can not edit record. Record has been deleted."},
                      TrainingRefusalCase{"locked_by_bob", false, "Can not edit record, record is edited by bob."}),
    [](const auto &info) { return std::string(info.param.label); });

// The contact is the ProviderContactID expected once the provider is set, as text; "" means the
// field must end up empty.
struct ProviderCase {
  const char *label;
  int provider;
  const char *contact;
};

class TrainingProviderTest : public TrainingFrmTest, public ::testing::WithParamInterface<ProviderCase> {};

TEST_P(TrainingProviderTest, AProviderWithOneContactFillsIt) {
  const ProviderCase &c = GetParam();
  TTrainingDetailsFrm *form = Training(3);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  TDataSet &course = *form->TrainingDetailsSP;
  // The form being in fsEdit does not guarantee that its dataset has left browse, and the fields
  // are about to be written.
  if (course.State() == TDataSetState::dsBrowse)
    course.Edit();
  // A contact is set first so that the provider change has something to replace. Provider 61 must
  // turn 72 into its sole contact 71. Provider 62 must clear it, even though 72 is one of its own
  // contacts; without this line an untouched empty field would pass that case.
  course.FieldByName(u"ProviderContactID").SetValue(72);
  course.FieldByName(u"ProviderCompanyID").SetValue(c.provider);
  EXPECT_EQ(course.FieldByName(u"ProviderContactID").AsString(), QString::fromLatin1(c.contact));
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Providers, TrainingProviderTest,
                         ::testing::Values(ProviderCase{"one_contact", 61, "71"}, ProviderCase{"two_contacts", 62, ""}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(TrainingFrmTest, APrerequisiteIsKeptBySaveAndOffersLeaveOutLoops) {
  TTrainingDetailsFrm *form = Training(1);
  ASSERT_NE(form, nullptr);
  // Course 1 may not require itself, nor course 2, which requires it.
  QStringList offered;
  const int desc = form->ListTrainingPrereqSP->FieldByName(u"TrainingDesc").Index();
  for (int row = 0; row < form->ListTrainingPrereqSP->RecordCount(); ++row)
    offered << form->ListTrainingPrereqSP->ValueAt(row, desc).toString();
  // The entire list is compared, so an extra course fails the test as surely as a missing one.
  EXPECT_EQ(offered, QStringList{QStringLiteral("First Aid")});
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->AddTrainingPrereqAction->trigger();
  // The value set next belongs to the new row, so the test stops here if the action did not start
  // an insert.
  ASSERT_EQ(form->TrainingPrereqSP->State(), TDataSetState::dsInsert);
  form->TrainingPrereqSP->FieldByName(u"PrereqTrainingID").SetValue(3);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The seeded row gives "2>1" and the saved one "1>3", ordered by course. The test sets just the
  // prerequisite, so the 1 in "1>3" also shows that the form filled in its own course.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"TrainingID\" || '>' || \"PrereqTrainingID\", ',' ORDER BY \"TrainingID\") "
                                  "FROM \"TrainingPrereq\"")),
            QStringLiteral("1>3,2>1"));
}

struct PrereqLoopCase {
  const char *label;
  int course;
  int prereq;
  bool taken;
};

class TrainingPrereqLoopTest : public TrainingFrmTest, public ::testing::WithParamInterface<PrereqLoopCase> {};

// Whoever writes it, a prerequisite never makes a course require itself.
TEST_P(TrainingPrereqLoopTest, APrerequisiteClosingALoopIsRefused) {
  const PrereqLoopCase &c = GetParam();
  // The insert goes straight to the table over alice's connection, bypassing the form and its list
  // of offers, so a refusal here comes from the server.
  TADOConnection &alice = *MainDM->ADOConnection;
  bool taken = true;
  try {
    alice.Exec(QStringLiteral("INSERT INTO \"TrainingPrereq\" (\"TrainingPrereqID\", \"TrainingID\", "
                              "\"PrereqTrainingID\") VALUES (99, $1, $2)"),
               {Int(c.course), Int(c.prereq)});
  } catch (const std::exception &) {
    taken = false;
  }
  EXPECT_EQ(taken, c.taken);
  // The seeded row counts as one, so an accepted insert makes two and a refused one must leave the
  // count at one.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"TrainingPrereq\"")), c.taken ? QStringLiteral("2") : QStringLiteral("1"));
}

// With 2 requiring 1 already seeded, 1 requiring 2 closes a loop. 3 requiring 1 is accepted, as no
// course requires 3.
INSTANTIATE_TEST_SUITE_P(Loops, TrainingPrereqLoopTest,
                         ::testing::Values(PrereqLoopCase{"itself", 3, 3, false},
                                           PrereqLoopCase{"requires_its_requirer", 1, 2, false},
                                           PrereqLoopCase{"another_course", 3, 1, true}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace

// New on a course in view, then Cancel: an empty course to type, and the
// course shown again, without a word.
TEST_F(TrainingFrmTest, NewGivesAnEmptyCourseAndCancelShowsTheLastOneAgain) {
  TTrainingDetailsFrm *form = Training(2);
  ASSERT_NE(form, nullptr);
  New(*form);
  EXPECT_EQ(form->FormState, fsInsert) << Said();
  EXPECT_EQ(form->TrainingDetailsSP->FieldByName(u"TrainingDesc").AsString(), QString());
  // Checked before Cancel as well as after it, so a message raised by New is not mistaken for one
  // raised by Cancel.
  EXPECT_EQ(Said(), "") << "on New";
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // The key is back to the course that was in view before New.
  EXPECT_EQ(form->PrimaryID, 2);
  EXPECT_EQ(Said(), "");
}

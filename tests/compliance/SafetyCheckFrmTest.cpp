/*
 * Drives the safety check form against a database and checks what is stored, what the form offers
 * and what it refuses. Fixture and tests share checklist 71, whose five questions are seeded
 * afresh before a test runs. Form tests log in, open the form on that key, and must call Edit or
 * New before changing questions through the form's actions and data set. Stored rows are then read
 * back by SQL, so a result counts only once Save has gone through. Confirmation boxes are
 * scripted, with the expected text and answer queued before the action that raises them.
 */
#include "FrmSafetyCheck.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DataSetModel.h"
#include "LookupComboBox.h"
#include "MessageService.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

// A checklist of five questions in order 1 to 5.
const char *const kChecklist = R"SQL(
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "SafetyCheck" ("SafetyCheckID", "SafetyCheckName") VALUES (71, 'Hot works');
INSERT INTO "SafetyCheckQuestion" ("SafetyCheckQuestionID", "SafetyCheckID", "Question", "OrderIndex") VALUES
  (711, 71, 'Q1', 1), (712, 71, 'Q2', 2), (713, 71, 'Q3', 3), (714, 71, 'Q4', 4), (715, 71, 'Q5', 5);
)SQL";

class SafetyCheckFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kChecklist));
    RegisterSafetyCheckForms();
  }
  void TearDown() override {
    // Undoes the registration made in SetUp before the base fixture is torn down; the name must
    // match the one OpenOn asks for.
    UnregisterFormClass(QStringLiteral("TSafetyCheckFrm"));
    RecordFormTest::TearDown();
  }
  // Logs in as a user of level 2 denied the named rights of the form.
  void LogInDenied(const QStringList &denied = {}) {
    // The insert selects from the known actions, so a right whose name matches no action adds no
    // row and denies nothing. The rows go in before the login, so they are in place whenever the
    // session reads its rights.
    for (const QString &right : denied)
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = 'TSafetyCheckFrm' AND a.\"ActionName\" = $1"),
          {Text(right)});
    LogIn(QStringLiteral("tess"));
  }
  TSafetyCheckFrm *OpenOn(qint64 key) { return Open<TSafetyCheckFrm>(QStringLiteral("TSafetyCheckFrm"), key); }
  // Joins the messages shown so far, so that a failed assertion also tells what the form said.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // The checklist's questions as "text:order" in checklist order, as
  // another session sees them.
  QString Stored(qint64 key) const {
    // Without rows string_agg gives NULL, which coalesce turns into an empty text. The key breaks
    // ties, so two questions on one place still come out in a fixed order.
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"Question\" || ':' || \"OrderIndex\", ',' "
                                 "ORDER BY \"OrderIndex\", \"SafetyCheckQuestionID\"), '') "
                                 "FROM \"SafetyCheckQuestion\" WHERE \"SafetyCheckID\" = $1"),
                  {Int(key)});
  }
  // The questions a "Next Question" cell of the question at row offers.
  static QStringList NextOffered(TSafetyCheckFrm &form, int row) {
    auto *model = qobject_cast<TDataSetModel *>(form.QuestionGrid->model());
    const int column = model->ColumnOf(QStringLiteral("YesNextQuestionID"));
    // Owns the editor made below, which is therefore deleted when this function returns.
    QWidget parent;
    // The row counts from 0 in the data set, unlike SetRecNo, which counts from 1; RowOf turns it
    // into the model's row.
    auto *combo = qobject_cast<TLookupComboBox *>(form.QuestionGrid->itemDelegateForColumn(column)->createEditor(
        &parent, QStyleOptionViewItem(), model->index(model->RowOf(row), column)));
    QStringList offered;
    // A marker rather than an empty list, because empty is the right answer for the last question.
    if (!combo)
      return {QStringLiteral("<no drop-down>")};
    // The list is read only after the popup opens, so it is the offer a user would see for this
    // row.
    combo->showPopup();
    const auto *list = qobject_cast<const TDataSetModel *>(combo->model());
    const int question = form.ListQuestionSP->FieldByName(u"Question").Index();
    for (int at = 0; list && at < list->rowCount(); ++at)
      offered << form.ListQuestionSP->ValueAt(list->DataSetRowOf(at), question).toString();
    combo->hidePopup();
    QApplication::processEvents();
    return offered;
  }
};

// What the user does to the question list, one step a letter: A adds a
// question (typed "N1", "N2", ...), D<n> deletes the n-th row, U<n> and
// W<n> move the n-th row up and down.
struct SafetyCheckOrderCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char *name;
  bool fresh; // a new checklist, else the five questions above
  const char *steps;
  const char *stored;
};

class SafetyCheckOrderTest : public SafetyCheckFrmTest, public ::testing::WithParamInterface<SafetyCheckOrderCase> {};

TEST_P(SafetyCheckOrderTest, QuestionsKeepOnePlaceEach) {
  const SafetyCheckOrderCase &c = GetParam();
  LogInDenied();
  TSafetyCheckFrm *form = OpenOn(71);
  ASSERT_NE(form, nullptr);
  if (c.fresh) {
    New(*form);
    auto *name = form->findChild<QLineEdit *>(QStringLiteral("SafetyCheckNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->insert(QStringLiteral("Roof access"));
  } else {
    Edit(*form);
  }
  // New and Edit lead to different states, so the check is only that the form has left browse.
  ASSERT_NE(form->FormState, fsBrowse) << Said();
  const qint64 key = form->PrimaryID;
  TDataSet &questions = *form->SafetyCheckQuestionSP;
  int added = 0;
  const QString steps = QString::fromLatin1(c.steps);
  // A takes one character and the other steps two: in "D2U2" the loop reads D at 0 and U at 2,
  // then ends at 4. A row number is thus a single digit.
  for (int at = 0; at < steps.size(); at += steps[at] == QLatin1Char('A') ? 1 : 2) {
    const QChar step = steps[at];
    if (step == QLatin1Char('A')) {
      form->AddQuestionAction->trigger();
      questions.FieldByName(u"Question").SetValue(QStringLiteral("N%1").arg(++added));
      questions.Post();
      continue;
    }
    // Rows are counted as the list stands now: after D2, row 2 is Q3.
    questions.SetRecNo(steps[at + 1].digitValue());
    if (step == QLatin1Char('D')) {
      messages.Expect(QStringLiteral("Are you sure you want to delete this record?"), mrYes);
      form->RemoveQuestionAction->trigger();
    } else {
      (step == QLatin1Char('U') ? form->MoveQuestionUpAction : form->MoveQuestionDownAction)->trigger();
    }
  }
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Stored(key), QString::fromLatin1(c.stored));
  // Counts the places held by more than one question of this checklist.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"SafetyCheckQuestion\" "
                                  "WHERE \"SafetyCheckID\" = $1 GROUP BY \"OrderIndex\" HAVING count(*) > 1) d"),
                   {Int(key)}),
            QStringLiteral("0"));
}

// In "D2A" the places left are 1, 3, 4 and 5, and the new question gets 6, one past the highest;
// numbering by count would give 5, which Q5 holds. In "D2U2" Q3 stands at 3 below Q1 at 1: it
// moves to 2 and Q1 takes 3, so the gap ends up in front.
INSTANTIATE_TEST_SUITE_P(
    Steps, SafetyCheckOrderTest,
    ::testing::Values(SafetyCheckOrderCase{"NewQuestionsNumberedInOrder", true, "AAA", "N1:1,N2:2,N3:3"},
                      SafetyCheckOrderCase{"AddedAfterADeleteComesLast", false, "D2A", "Q1:1,Q3:3,Q4:4,Q5:5,N1:6"},
                      SafetyCheckOrderCase{"SecondUpSwapsWithFirst", false, "U2", "Q2:1,Q1:2,Q3:3,Q4:4,Q5:5"},
                      SafetyCheckOrderCase{"SecondDownSwapsWithThird", false, "W2", "Q1:1,Q3:2,Q2:3,Q4:4,Q5:5"},
                      SafetyCheckOrderCase{"FirstUpStays", false, "U1", "Q1:1,Q2:2,Q3:3,Q4:4,Q5:5"},
                      SafetyCheckOrderCase{"LastDownStays", false, "W5", "Q1:1,Q2:2,Q3:3,Q4:4,Q5:5"},
                      SafetyCheckOrderCase{"UpAcrossAGap", false, "D2U2", "Q3:2,Q1:3,Q4:4,Q5:5"}),
    [](const ::testing::TestParamInfo<SafetyCheckOrderCase> &info) { return std::string(info.param.name); });

// A question leads only forward: each "Next Question" cell offers the
// questions after its own row, read again for each row edited, questions
// added in this edit too.
TEST_F(SafetyCheckFrmTest, NextQuestionOffersOnlyLaterQuestions) {
  LogInDenied();
  TSafetyCheckFrm *form = OpenOn(71);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Row 4 is the last question, so nothing follows it.
  EXPECT_EQ(NextOffered(*form, 4), QStringList{});
  EXPECT_EQ(NextOffered(*form, 2), (QStringList{QStringLiteral("Q4"), QStringLiteral("Q5")}));
  EXPECT_EQ(NextOffered(*form, 0), (QStringList{QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("Q4"),
                                                QStringLiteral("Q5")}));
  form->AddQuestionAction->trigger();
  form->SafetyCheckQuestionSP->FieldByName(u"Question").SetValue(QStringLiteral("Q6"));
  form->SafetyCheckQuestionSP->Post();
  // The same row offered nothing before; the posted Q6 now follows it, though the form has not
  // been saved.
  EXPECT_EQ(NextOffered(*form, 4), QStringList{QStringLiteral("Q6")});
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// A question that would follow itself, or a question of another checklist,
// is refused by the server; nothing of the edit is lost.
TEST_F(SafetyCheckFrmTest, ServerRefusesANextQuestionThatDoesNotLeadOn) {
  Sql(QStringLiteral(R"SQL(
INSERT INTO "SafetyCheck" ("SafetyCheckID", "SafetyCheckName") VALUES (72, 'Other');
INSERT INTO "SafetyCheckQuestion" ("SafetyCheckQuestionID", "SafetyCheckID", "Question", "OrderIndex")
VALUES (721, 72, 'Elsewhere', 1);
)SQL"));
  // The updates go over a separate connection and not through the form, so the refusal has to come
  // from the database itself.
  const auto owner = Connect();
  // 711 is the updated question itself, and 721 belongs to checklist 72.
  for (const char *next : {"711", "721"}) {
    EXPECT_NE(FailureState(*owner,
                           QStringLiteral("UPDATE \"SafetyCheckQuestion\" SET \"YesNextQuestionID\" = $1 "
                                          "WHERE \"SafetyCheckQuestionID\" = 711"),
                           {Text(QString::fromLatin1(next))}),
              QString())
        << next;
  }
  // count on a column skips NULLs, so 0 means that no link was stored.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(\"YesNextQuestionID\") FROM \"SafetyCheckQuestion\"")),
            QStringLiteral("0"));
}

// A question another leads to stays: its delete is refused and the edit
// goes on to save the rest.
TEST_F(SafetyCheckFrmTest, QuestionAnotherLeadsToIsNotDeleted) {
  // Q1 now leads to Q3, which is row 3 in the form. The link is written before the form opens, so
  // the form reads it with the checklist.
  Sql(QStringLiteral("UPDATE \"SafetyCheckQuestion\" SET \"YesNextQuestionID\" = 713 WHERE \"SafetyCheckQuestionID\" = 711"));
  LogInDenied();
  TSafetyCheckFrm *form = OpenOn(71);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->SafetyCheckQuestionSP->SetRecNo(3);
  // Two boxes in this order: the user confirms the delete, then is told that it was refused.
  messages.Expect(QStringLiteral("Are you sure you want to delete this record?"), mrYes)
      .Expect(QStringLiteral("Can not delete record. Record is in use or referenced."));
  form->RemoveQuestionAction->trigger();
  // Rewording another question after the refusal shows that the edit still takes changes and can
  // be saved.
  form->SafetyCheckQuestionSP->SetRecNo(2);
  form->SafetyCheckQuestionSP->Edit();
  form->SafetyCheckQuestionSP->FieldByName(u"Question").SetValue(QStringLiteral("Q2 reworded"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Stored(71), QStringLiteral("Q1:1,Q2 reworded:2,Q3:3,Q4:4,Q5:5"));
}

// In browse nothing of the checklist can be changed; in edit a user
// without a command's right still cannot run it.
TEST_F(SafetyCheckFrmTest, CommandsFollowStateAndRights) {
  // Only the right to move up is denied, so the other commands show what the edit state alone
  // allows.
  LogInDenied({QStringLiteral("MoveQuestionUpAction")});
  TSafetyCheckFrm *form = OpenOn(71);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Safety Check"));
  EXPECT_EQ(form->SafetyCheckQuestionSP->RecordCount(), 5);
  for (QAction *action : {form->AddQuestionAction, form->RemoveQuestionAction, form->MoveQuestionUpAction,
                          form->MoveQuestionDownAction})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  EXPECT_FALSE(form->DetailPnl->isEnabled());
  // The grid must refuse typing as well, since its cells could otherwise change a question without
  // any of the actions.
  EXPECT_EQ(form->QuestionGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_TRUE(form->DetailPnl->isEnabled());
  EXPECT_TRUE(form->AddQuestionAction->isEnabled());
  EXPECT_TRUE(form->MoveQuestionDownAction->isEnabled());
  EXPECT_FALSE(form->MoveQuestionUpAction->isEnabled());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"RecordLockedBy\" FROM \"SafetyCheck\" WHERE \"SafetyCheckID\" = 71")),
            QStringLiteral("<null>"))
      << "the lock is the edit's own until it commits";
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

} // namespace

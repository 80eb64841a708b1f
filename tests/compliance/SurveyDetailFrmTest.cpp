#include "FrmSurveyDetail.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DataSetModel.h"
#include "LookupComboBox.h"
#include "MessageService.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

// A survey of five top-level questions, one of each kind of answer ("list"
// in lower case too); the first has two sub-questions, the dynamic one a
// sub-question of its own, and the list one three answers.
const char *const kSurvey = R"SQL(
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "LU_SurveyAnswerType" ("SurveyAnswerTypeID", "SurveyAnswerTypeDesc", "ControlType")
VALUES (6, 'Lower list', 'list'), (7, 'Free', 'MEMO') ON CONFLICT DO NOTHING;
INSERT INTO "Survey" ("SurveyID", "Name") VALUES (81, 'Roof survey');
INSERT INTO "SurveyQuestion" ("SurveyQuestionID", "SurveyID", "Question", "ReferenceNo", "OrderIndex",
                              "AnswerTypeID", "ParentID") VALUES
  (811, 81, 'Gutters', '1', 0, 1, NULL), (812, 81, 'Tiles', '2', 1, 6, NULL),
  (813, 81, 'Condition', '3', 2, 3, NULL), (814, 81, 'Leaks', '4', 3, 4, NULL),
  (815, 81, 'Notes', '5', 4, 7, NULL);
INSERT INTO "SurveyQuestion" ("SurveyQuestionID", "SurveyID", "Question", "ReferenceNo", "OrderIndex",
                              "AnswerTypeID", "ParentID") VALUES
  (8111, 81, 'Downpipes', '1.1', 0, 1, 811), (8112, 81, 'Brackets', '1.2', 1, 1, 811),
  (8141, 81, 'Leak count', '4.1', 7, 7, 814);
INSERT INTO "SurveyQuestionAnswer" ("SurveyQuestionAnswerID", "SurveyQuestionID", "SurveyAnswerDesc", "OrderIndex")
VALUES (8121, 812, 'A', 1), (8122, 812, 'B', 2), (8123, 812, 'C', 3);
)SQL";

class SurveyDetailFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kSurvey));
    RegisterSurveyDetailForms();
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TSurveyDetailFrm"));
    RecordFormTest::TearDown();
  }
  // Logs in as a user of level 2 denied the named rights of the form.
  void LogInDenied(const QStringList &denied = {}) {
    for (const QString &right : denied)
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = 'TSurveyDetailFrm' AND a.\"ActionName\" = $1"),
          {Text(right)});
    LogIn(QStringLiteral("sam"));
  }
  TSurveyDetailFrm *OpenOn(qint64 key) { return Open<TSurveyDetailFrm>(QStringLiteral("TSurveyDetailFrm"), key); }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Every question of the survey as "question:parent:order", by key, as
  // another session sees them.
  QString Stored(qint64 survey) const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(q.\"Question\" || ':' || coalesce(p.\"Question\", '-') "
                                 "|| ':' || q.\"OrderIndex\", ',' ORDER BY q.\"SurveyQuestionID\"), '') "
                                 "FROM \"SurveyQuestion\" q "
                                 "LEFT JOIN \"SurveyQuestion\" p ON p.\"SurveyQuestionID\" = q.\"ParentID\" "
                                 "WHERE q.\"SurveyID\" = $1"),
                  {Int(survey)});
  }
  // The tree as shown: captions, sub-questions read in brackets.
  static QString Shown(const QTreeWidgetItem *node) {
    QString text = node->text(0);
    if (node->childCount() > 0) {
      QStringList children;
      for (int at = 0; at < node->childCount(); ++at)
        children << Shown(node->child(at));
      text += QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return text;
  }
  static QString Shown(const QTreeWidget &tree) {
    QStringList top;
    for (int at = 0; at < tree.topLevelItemCount(); ++at)
      top << Shown(tree.topLevelItem(at));
    return top.join(QLatin1Char(','));
  }
  static void Focus(TSurveyDetailFrm &form, qint64 question) {
    QTreeWidgetItem *node = form.NodeOf(question);
    ASSERT_NE(node, nullptr) << question;
    form.QuestionTV->setCurrentItem(node);
    ASSERT_EQ(form.SurveyQuestionSP->FieldByName(u"SurveyQuestionID").AsLargeInt(), question);
  }
};

// The tree reads only the top level with the survey, and a question's
// sub-questions when it is first opened.
TEST_F(SurveyDetailFrmTest, TreeReadsALevelWhenItOpens) {
  LogInDenied();
  TSurveyDetailFrm *form = OpenOn(81);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle().left(6), QStringLiteral("Survey"));
  EXPECT_EQ(Shown(*form->QuestionTV),
            QStringLiteral("1 - Gutters,2 - Tiles,3 - Condition,4 - Leaks,5 - Notes"));
  form->QuestionTV->topLevelItem(0)->setExpanded(true);
  EXPECT_EQ(Shown(*form->QuestionTV),
            QStringLiteral("1 - Gutters[1.1 - Downpipes,1.2 - Brackets],2 - Tiles,3 - Condition,4 - Leaks,5 - Notes"));
  // Closed and opened again, nothing is read twice.
  form->QuestionTV->topLevelItem(0)->setExpanded(false);
  form->QuestionTV->topLevelItem(0)->setExpanded(true);
  EXPECT_EQ(form->QuestionTV->topLevelItem(0)->childCount(), 2);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The kind of answer decides which pages and edits of a question are open,
// compared without regard to case.
TEST_F(SurveyDetailFrmTest, AnswerKindOpensPagesAndEdits) {
  struct Case {
    const char *name;
    qint64 question;
    bool answerAndDefect, maxValue, threshold;
  };
  const Case cases[] = {{"List", 811, true, false, false},
                        {"ListInLowerCase", 812, true, false, false},
                        {"Rating", 813, false, true, true},
                        {"Dynamic", 814, false, true, false},
                        {"Other", 815, false, false, false}};
  LogInDenied();
  TSurveyDetailFrm *form = OpenOn(81);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  QTabWidget &pages = *form->QuestionPageControl;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Focus(*form, c.question);
    EXPECT_EQ(pages.isTabEnabled(pages.indexOf(form->AnswerTS)), c.answerAndDefect);
    EXPECT_EQ(pages.isTabEnabled(pages.indexOf(form->DefectTS)), c.answerAndDefect);
    EXPECT_EQ(form->MaxValueEdit->isEnabled(), c.maxValue);
    EXPECT_EQ(form->QuestionThresholdEdit->isEnabled(), c.threshold);
  }
  Cancel(*form);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Dropping a question on another makes it that one's next sibling; drops
// that would break the tree, or move a dynamic question's sub-question, are
// refused. Save then stores the places that changed among the questions
// read, and no other.
TEST_F(SurveyDetailFrmTest, DropsReparentAndSaveStoresChangedPlaces) {
  struct Case {
    const char *name;
    qint64 dragged, target;
    bool dropped;
  };
  // In this order, on one edit: 811 and 814 are open.
  const Case cases[] = {{"OntoItsOwnSubQuestion", 811, 8111, false},
                        {"OntoItself", 812, 812, false},
                        {"SubQuestionOfADynamicQuestion", 8141, 813, false},
                        {"SubQuestionOntoTopLevelBecomesTopLevel", 8112, 813, true},
                        {"TopLevelOntoSubQuestionBecomesItsSibling", 815, 8111, true}};
  LogInDenied();
  TSurveyDetailFrm *form = OpenOn(81);
  ASSERT_NE(form, nullptr);
  form->QuestionTV->topLevelItem(0)->setExpanded(true);
  // In browse nothing moves.
  EXPECT_FALSE(form->DropQuestion(form->NodeOf(8112), form->NodeOf(813)));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The edit reads the survey again: the tree opens anew.
  form->QuestionTV->topLevelItem(0)->setExpanded(true);
  form->QuestionTV->topLevelItem(3)->setExpanded(true);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString before = Shown(*form->QuestionTV);
    form->QuestionTV->setCurrentItem(form->NodeOf(c.dragged));
    EXPECT_EQ(form->DropQuestion(form->NodeOf(c.dragged), form->NodeOf(c.target)), c.dropped);
    if (!c.dropped)
      EXPECT_EQ(Shown(*form->QuestionTV), before);
  }
  EXPECT_EQ(Shown(*form->QuestionTV), QStringLiteral("1 - Gutters[1.1 - Downpipes,5 - Notes],2 - Tiles,3 - Condition,"
                                                     "1.2 - Brackets,4 - Leaks[4.1 - Leak count]"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The leak count was read and sits first under its question: place 0,
  // where it was stored as 7.
  EXPECT_EQ(Stored(81), QStringLiteral("Gutters:-:0,Tiles:-:1,Condition:-:2,Leaks:-:4,Notes:Gutters:1,"
                                       "Downpipes:Gutters:0,Brackets:-:3,Leak count:Leaks:0"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Only questions read into the tree are renumbered: a sub-question never
// opened keeps its stored place.
TEST_F(SurveyDetailFrmTest, SaveLeavesQuestionsNeverReadAsTheyAre) {
  LogInDenied();
  TSurveyDetailFrm *form = OpenOn(81);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_EQ(form->SaveQuestionOrder(), 0);
  form->QuestionTV->setCurrentItem(form->NodeOf(811));
  ASSERT_TRUE(form->DropQuestion(form->NodeOf(811), form->NodeOf(815)));
  // Tiles, Condition, Leaks and Notes each move up one; Gutters goes last.
  EXPECT_EQ(form->SaveQuestionOrder(), 5);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"OrderIndex\" FROM \"SurveyQuestion\" WHERE \"SurveyQuestionID\" = 8141")),
            QStringLiteral("7"));
}

// A new template as a user makes it: typed into the editors, questions and
// a sub-question added from the Add button's menu, saved with the button.
// A sub-question below a question never opened comes after the ones it has.
TEST_F(SurveyDetailFrmTest, NewTemplateThroughTheEditors) {
  LogInDenied();
  TSurveyDetailFrm *form = OpenOn(81);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  Focus(*form, 811);
  ASSERT_TRUE(form->AddBtn->isEnabled());
  form->AddSubQuestionAction->trigger();
  ASSERT_EQ(form->SurveyQuestionSP->State(), TDataSetState::dsInsert);
  EXPECT_EQ(form->QuestionPageControl->currentWidget(), form->QuestionTS);
  auto *memo = form->findChild<QWidget *>(QStringLiteral("QuestionMemo"));
  ASSERT_NE(memo, nullptr);
  form->QuestionNoEdit->selectAll();
  QTest::keyClicks(form->QuestionNoEdit, QStringLiteral("1.3"));
  memo->setFocus();
  QTest::keyClicks(memo, QStringLiteral("Overflow"));
  EXPECT_EQ(Shown(*form->QuestionTV).left(52), QStringLiteral("1 - Gutters[1.1 - Downpipes,1.2 - Brackets,Overflow]"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT p.\"Question\" || ':' || q.\"ReferenceNo\" || ':' || q.\"OrderIndex\" "
                                  "FROM \"SurveyQuestion\" q JOIN \"SurveyQuestion\" p ON p.\"SurveyQuestionID\" = "
                                  "q.\"ParentID\" WHERE q.\"Question\" = 'Overflow'")),
            QStringLiteral("Gutters:1.3:2"));

  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const qint64 key = form->PrimaryID;
  auto *name = form->findChild<QLineEdit *>(QStringLiteral("SurveyNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("Fire doors"));
  EXPECT_EQ(form->QuestionTV->topLevelItemCount(), 0);
  for (const char *question : {"Closes", "Seals", "Signs"}) {
    form->AddQuestionAction->trigger();
    memo->setFocus();
    QTest::keyClicks(memo, QString::fromLatin1(question));
  }
  Focus(*form, form->QuestionTV->topLevelItem(1)->data(0, TQuestionTree::KeyRole).toLongLong());
  form->AddSubQuestionAction->trigger();
  memo->setFocus();
  QTest::keyClicks(memo, QStringLiteral("Smoke seal"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Name\" FROM \"Survey\" WHERE \"SurveyID\" = $1"), {Int(key)}),
            QStringLiteral("Fire doors"));
  EXPECT_EQ(Stored(key), QStringLiteral("Closes:-:0,Seals:-:1,Signs:-:2,Smoke seal:Seals:0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"ReferenceNo\", ',' ORDER BY \"SurveyQuestionID\") "
                                  "FROM \"SurveyQuestion\" WHERE \"SurveyID\" = $1"),
                   {Int(key)}),
            QStringLiteral("1,2,3,4"));
}

// Answers keep one place each: up and down swap with the neighbour, the
// first up and the last down stay; a new answer comes after the highest,
// also after a delete.
TEST_F(SurveyDetailFrmTest, AnswersKeepOnePlaceEach) {
  struct Case {
    const char *name;
    const char *steps; // U<n>/W<n>: move the n-th answer up/down; D<n> delete; A add
    const char *stored;
  };
  const Case cases[] = {{"SecondUpSwapsWithFirst", "U2", "B:1,A:2,C:3"},
                        {"FirstUpStays", "U1", "A:1,B:2,C:3"},
                        {"LastDownStays", "W3", "A:1,B:2,C:3"},
                        {"AddedAfterADeleteComesLast", "D2A", "A:1,C:3,N:4"}};
  LogInDenied();
  TSurveyDetailFrm *form = OpenOn(81);
  ASSERT_NE(form, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    Focus(*form, 812);
    TDataSet &answers = *form->QuestionAnswerSP;
    const QString steps = QString::fromLatin1(c.steps);
    for (int at = 0; at < steps.size(); at += steps[at] == QLatin1Char('A') ? 1 : 2) {
      const QChar step = steps[at];
      if (step == QLatin1Char('A')) {
        form->AddAnswerAction->trigger();
        answers.FieldByName(u"SurveyAnswerDesc").SetValue(QStringLiteral("N"));
        answers.Post();
        continue;
      }
      answers.SetRecNo(steps[at + 1].digitValue());
      if (step == QLatin1Char('D')) {
        messages.Expect(QStringLiteral("Are you sure you want to delete this record?"), mrYes);
        form->RemoveAnswerAction->trigger();
      } else {
        (step == QLatin1Char('U') ? form->MoveAnswerUpAction : form->MoveAnswerDownAction)->trigger();
      }
    }
    Save(*form);
    ASSERT_EQ(form->FormState, fsBrowse) << Said();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"SurveyAnswerDesc\" || ':' || \"OrderIndex\", ',' "
                                    "ORDER BY \"OrderIndex\", \"SurveyQuestionAnswerID\") FROM \"SurveyQuestionAnswer\" "
                                    "WHERE \"SurveyQuestionID\" = 812")),
              QString::fromLatin1(c.stored));
    Sql(QStringLiteral("DELETE FROM \"SurveyQuestionAnswer\" WHERE \"SurveyQuestionID\" = 812; "
                       "INSERT INTO \"SurveyQuestionAnswer\" (\"SurveyQuestionAnswerID\", \"SurveyQuestionID\", "
                       "\"SurveyAnswerDesc\", \"OrderIndex\") VALUES (8121, 812, 'A', 1), (8122, 812, 'B', 2), "
                       "(8123, 812, 'C', 3)"));
  }
}

// An answer's service provider: a retired one still shows in its cell; the
// drop-down, read again as it opens, offers a provider added meanwhile and
// never a retired one.
TEST_F(SurveyDetailFrmTest, TheProviderDropDownOffersTheActiveOnesReadAsItOpens) {
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\", \"InActive\") VALUES "
                     "(861, 'Active Co', false), (862, 'Retired Co', true); "
                     "INSERT INTO \"CompanyCompType\" (\"CompanyCompTypeID\", \"CompanyID\", \"CompTypeID\") VALUES "
                     "(8611, 861, 2), (8621, 862, 2); "
                     "UPDATE \"SurveyQuestionAnswer\" SET \"SupplierID\" = 862 WHERE \"SurveyQuestionAnswerID\" = 8121"));
  LogInDenied();
  TSurveyDetailFrm *form = OpenOn(81);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  Focus(*form, 812);
  QTableView *grid = form->AnswerGrid;
  int column = -1;
  for (int at = 0; at < grid->model()->columnCount(); ++at)
    if (grid->model()->headerData(at, Qt::Horizontal).toString() == QStringLiteral("Service Provider"))
      column = at;
  ASSERT_GE(column, 0);
  const QModelIndex cell = grid->model()->index(0, column);
  EXPECT_EQ(cell.data().toString(), QStringLiteral("Retired Co"));
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (863, 'New Co'); "
                     "INSERT INTO \"CompanyCompType\" (\"CompanyCompTypeID\", \"CompanyID\", \"CompTypeID\") "
                     "VALUES (8631, 863, 3)"));
  grid->setCurrentIndex(cell);
  grid->edit(cell);
  auto *pick = grid->findChild<TLookupComboBox *>();
  ASSERT_NE(pick, nullptr);
  pick->showPopup();
  QStringList offered;
  for (int i = 0; i < pick->count(); ++i)
    offered << pick->itemText(i);
  pick->hidePopup();
  EXPECT_TRUE(offered.contains(QStringLiteral("New Co"))) << offered.join(u'|').toStdString();
  EXPECT_TRUE(offered.contains(QStringLiteral("Active Co"))) << offered.join(u'|').toStdString();
  EXPECT_FALSE(offered.contains(QStringLiteral("Retired Co"))) << offered.join(u'|').toStdString();
  Cancel(*form);
}

// Choosing a list kind for a new question gives it the kind's answers.
TEST_F(SurveyDetailFrmTest, ChoosingAListKindFillsTheAnswers) {
  LogInDenied();
  TSurveyDetailFrm *form = OpenOn(81);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->AddQuestionAction->trigger();
  form->SurveyQuestionSP->FieldByName(u"Question").SetValue(QStringLiteral("Access"));
  const qint64 question = form->SurveyQuestionSP->FieldByName(u"SurveyQuestionID").AsLargeInt();
  auto *kind = form->findChild<TLookupComboBox *>(QStringLiteral("AnswerTypeCmb"));
  ASSERT_NE(kind, nullptr);
  kind->SetKeyValue(1);
  Q_EMIT kind->keyValueChosen(1);
  EXPECT_EQ(form->SurveyQuestionSP->State(), TDataSetState::dsBrowse) << "the new question is stored first";
  EXPECT_EQ(form->QuestionAnswerSP->RecordCount(), 3);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"SurveyAnswerDesc\" || ':' || \"DefectRequired\", ',' "
                                  "ORDER BY \"OrderIndex\") FROM \"SurveyQuestionAnswer\" WHERE \"SurveyQuestionID\" = $1"),
                   {Int(question)}),
            QStringLiteral("Yes:false,No:true,N/A:false"));
}

// Remove is offered only for a question nothing depends on; in browse and
// without the right nothing can be changed.
TEST_F(SurveyDetailFrmTest, CommandsFollowStateRightsAndUse) {
  LogInDenied({QStringLiteral("MoveAnswerUpAction")});
  TSurveyDetailFrm *form = OpenOn(81);
  ASSERT_NE(form, nullptr);
  for (QAction *action : {form->AddQuestionAction, form->AddSubQuestionAction, form->RemoveQuestionAction,
                          form->AddAnswerAction, form->MoveAnswerDownAction})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  EXPECT_FALSE(form->SurveyPnl->isEnabled());
  EXPECT_FALSE(form->AddBtn->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_TRUE(form->SurveyPnl->isEnabled());
  Focus(*form, 811);
  EXPECT_FALSE(form->RemoveQuestionAction->isEnabled()) << "it has sub-questions";
  Focus(*form, 815);
  EXPECT_TRUE(form->RemoveQuestionAction->isEnabled());
  Focus(*form, 812);
  EXPECT_TRUE(form->MoveAnswerDownAction->isEnabled());
  EXPECT_FALSE(form->MoveAnswerUpAction->isEnabled());
  Focus(*form, 815);
  messages.Expect(QStringLiteral("Are you sure you want to delete this record?"), mrYes);
  form->RemoveQuestionAction->trigger();
  EXPECT_EQ(form->NodeOf(815), nullptr);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SurveyQuestion\" WHERE \"SurveyQuestionID\" = 815")),
            QStringLiteral("0"));
}

// The server keeps the tree a tree and an answer within its survey, whoever
// writes.
TEST_F(SurveyDetailFrmTest, ServerRefusesABrokenTree) {
  Sql(QStringLiteral("INSERT INTO \"Survey\" (\"SurveyID\", \"Name\") VALUES (82, 'Other'); "
                     "INSERT INTO \"SurveyQuestion\" (\"SurveyQuestionID\", \"SurveyID\", \"Question\") "
                     "VALUES (821, 82, 'Elsewhere')"));
  const auto owner = Connect();
  for (const char *bad :
       {"UPDATE \"SurveyQuestion\" SET \"ParentID\" = 8111 WHERE \"SurveyQuestionID\" = 811",
        "UPDATE \"SurveyQuestion\" SET \"ParentID\" = 811 WHERE \"SurveyQuestionID\" = 811",
        "UPDATE \"SurveyQuestion\" SET \"ParentID\" = 821 WHERE \"SurveyQuestionID\" = 811",
        "UPDATE \"SurveyQuestionAnswer\" SET \"NextQuestionID\" = 812 WHERE \"SurveyQuestionAnswerID\" = 8121",
        "UPDATE \"SurveyQuestionAnswer\" SET \"NextQuestionID\" = 821 WHERE \"SurveyQuestionAnswerID\" = 8121",
        "UPDATE \"SurveyQuestion\" SET \"Threshold\" = 101 WHERE \"SurveyQuestionID\" = 813"})
    EXPECT_NE(FailureState(*owner, QString::fromLatin1(bad)), QString()) << bad;
  EXPECT_EQ(FailureState(*owner, QStringLiteral("UPDATE \"SurveyQuestionAnswer\" SET \"NextQuestionID\" = 813 "
                                                "WHERE \"SurveyQuestionAnswerID\" = 8121")),
            QString());
}

// A user without the survey form's rights changes nothing of a template
// through its functions; a session not logged in reads nothing.
TEST_F(SurveyDetailFrmTest, FunctionsRefuseWithoutRightsAndBeforeLogin) {
  const auto denied = OrdinaryClient(QStringLiteral("nora"), QStringLiteral("Secret-1"),
                                     {QStringLiteral("TSurveyDetailFrm")});
  for (const char *call : {"SELECT \"Survey_Question_UpdateOrderIndex\"(811, 3)",
                           "SELECT \"Survey_Question_PopulateAnswer\"(811, 1)",
                           "INSERT INTO \"Survey\" (\"SurveyID\", \"Name\") VALUES (83, 'x')"})
    EXPECT_NE(FailureState(*denied, QString::fromLatin1(call)), QString()) << call;
  const auto anonymous = ClientNotLoggedIn();
  for (const char *call : {"SELECT * FROM \"Survey_GetParentQuestion_BySurveyID\"(81)",
                           "SELECT * FROM \"Survey_GetChildQuestion_BySurveyID\"(811)",
                           "SELECT * FROM \"Survey_CheckCanDelete\"(811)"})
    EXPECT_NE(FailureState(*anonymous, QString::fromLatin1(call)), QString()) << call;
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"OrderIndex\" FROM \"SurveyQuestion\" WHERE \"SurveyQuestionID\" = 811")),
            QStringLiteral("0"));
}

} // namespace

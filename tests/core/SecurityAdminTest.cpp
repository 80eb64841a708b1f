// Security maintenance on the real server: the tree in both views, changing
// rights inside the form's transaction, groups, closing in edit state, and
// the server refusing changes from users who may not administer security.

#include "ADODataSet.h"
#include "DlgChangeSecurityLevel.h"
#include "Exceptions.h"
#include "FormRegistry.h"
#include "FrmSecurityAdmin.h"
#include "LoginFixture.h"
#include "ModalDriver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Both users that SetUp adds share this password, so LogInMain and the server cases can log in
// either of them by name alone.
const QString kAdminPassword = QStringLiteral("Secret12");

// The forms and actions of the cases: three actions of a job form, one of a
// site form, and the main window's right to administer security.
constexpr int kAdminAction = 1;
// These action ids and the level ids below are repeated as plain numbers in kSeed, so a change to
// one must be made in the other as well.
constexpr int kSaveJob = 10;
constexpr int kEditJob = 11;
constexpr int kDeleteJob = 12;
constexpr int kEditSite = 20;
// A security level, not an action: the group that kSeed inserts with the description Clerks. Most
// of the cases change its rights.
constexpr int kClerks = 2;
// The level that belongs to clerk_one alone. SetUp inserts its row with that user's id, which is
// what tells a user's own level from a group.
constexpr int kClerkOwn = 3;

// The suite's actions stand in for the program's own.
const char *const kSeed = R"SQL(
DELETE FROM "sa_SecurityRight";
DELETE FROM "sa_SecurityAction";
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription") VALUES
  (1, 'TMainFrm', 'OpenSecurityAdminAction', 'Open Security Maintenance'),
  (10, 'TJobDetailsFrm', 'SaveJobAction', 'Save Job'),
  (11, 'TJobDetailsFrm', 'EditJobAction', 'Edit Job'),
  (12, 'TJobDetailsFrm', 'DeleteJobAction', 'Delete Job'),
  (20, 'TSiteDetailsFrm', 'EditSiteAction', 'Edit Site');
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Clerks');
-- Clerks: saving jobs denied, editing allowed, deleting unassigned.
INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow") VALUES
  (2, 10, 2), (2, 11, 1), (2, 20, 2), (1, 11, 2);
)SQL";

// Keeps the order of the list it is given, so a comparison with its result checks the order of the
// nodes as well as their texts.
QStringList Texts(const QList<QTreeWidgetItem *> &nodes) {
  QStringList texts;
  for (const QTreeWidgetItem *node : nodes)
    texts << node->text(0);
  return texts;
}

// Direct children as they stand now. A node that has not been expanded since the tree was built
// may have none yet, so callers expand it first; Node() does that for the ancestors on its path
// but not for the node it returns.
QList<QTreeWidgetItem *> Children(QTreeWidgetItem *node) {
  QList<QTreeWidgetItem *> children;
  for (int i = 0; i < node->childCount(); ++i)
    children << node->child(i);
  return children;
}

} // namespace

// Base of the cases here: a seeded set of actions, levels and rights, an administrator logged in
// on the program's main connection, and the form under test. Changes are made through the form,
// while Stored, RightsOf and AllRights read what has been committed, so a test can tell a pending
// change from a saved one.
class SecurityAdmin : public LoginFixture {
protected:
  // The order matters: the level row of clerk_one needs the id that AddUser returns, and the login
  // comes last, when the users, levels and rights it depends on are in place.
  void SetUp() override {
    LoginFixture::SetUp();
    Sql(QString::fromUtf8(kSeed));
    adminId = AddUser({QStringLiteral("sec_admin"), kAdminPassword, 1});
    clerkId = AddUser({QStringLiteral("clerk_one"), kAdminPassword, kClerkOwn});
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" VALUES ($1, 'clerk_one', $2)"), {Int(kClerkOwn), Int(clerkId)});
    LogInMain(QStringLiteral("sec_admin"), adminId);
  }
  // The form goes before the base fixture is torn down, while the data module it works with is
  // still there. If closing has already deleted it the pointer is null, and deleting null does
  // nothing.
  void TearDown() override {
    delete form.data();
    LoginFixture::TearDown();
  }

  // Logs in on the server first and then sets the same user in the data module, so that both
  // agree. Calling it again replaces the user and makes the program read the rights afresh. A
  // failed ASSERT here ends this helper but not the test that called it.
  void LogInMain(const QString &name, int userId) {
    ASSERT_EQ(CheckLogin(*dm->ADOConnection, name, kAdminPassword).value(QStringLiteral("Success")), QStringLiteral("1"));
    dm->SetUserID(userId);
    dm->UserName = name;
  }

  // The form has no parent, so it lives until it closes itself or TearDown deletes it. Only the
  // latest form is remembered, so a test opens one at a time. Pending events are handled before
  // returning so that the form is laid out and shown.
  TSecurityAdminFrm &Open() {
    form = new TSecurityAdminFrm;
    form->show();
    QApplication::processEvents();
    return *form;
  }

  // A node by the texts of its path from the root, expanding on the way as
  // a user does.
  QTreeWidgetItem *Node(const QStringList &path) const {
    // Null stands for the level above the top-level items, so the first text is looked up among
    // those and each later one among the children of the node found before it.
    QTreeWidgetItem *node = nullptr;
    for (const QString &text : path) {
      // Expanding comes before reading the children, because the form fills a branch when it is
      // expanded. The ancestors stay expanded afterwards, so a lookup also changes what the tree
      // shows.
      if (node)
        node->setExpanded(true);
      QList<QTreeWidgetItem *> level;
      if (node)
        level = Children(node);
      else
        for (int i = 0; i < form->SecurityTV->topLevelItemCount(); ++i)
          level << form->SecurityTV->topLevelItem(i);
      const auto found =
          std::find_if(level.begin(), level.end(), [&](const QTreeWidgetItem *n) { return n->text(0) == text; });
      // A missing text fails the test but does not stop it. The caller gets null and has to check
      // it before using the node. Where several nodes share a text, the first one is taken.
      if (found == level.end()) {
        ADD_FAILURE() << "no node " << text.toStdString() << " in " << path.join('/').toStdString();
        return nullptr;
      }
      node = *found;
    }
    return node;
  }

  // The stored right as another user's connection sees it.
  QString Stored(int level, int action) const {
    return Scalar(QStringLiteral("SELECT \"Allow\"::text FROM \"sa_SecurityRight\" "
                                 "WHERE \"SecurityLevel\" = $1 AND \"ActionID\" = $2"),
                  {Int(level), Int(action)});
  }
  // One line of text for a level's rights, ordered by action so that it can be compared whole.
  // After the seed, level 2 gives "10=2,11=1,20=2". string_agg over no rows is null, which
  // coalesce turns into an empty text.
  QString RightsOf(int level) const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"ActionID\" || '=' || \"Allow\", ',' "
                                 "ORDER BY \"ActionID\"), '') FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" = $1"),
                  {Int(level)});
  }
  // As RightsOf, but for all levels, with the level in front. The seed gives
  // "1:11=2,2:10=2,2:11=1,2:20=2", the text that the tests expecting no change compare with.
  QString AllRights() const {
    return Scalar(QStringLiteral("SELECT string_agg(\"SecurityLevel\" || ':' || \"ActionID\" || '=' || \"Allow\", ',' "
                                 "ORDER BY \"SecurityLevel\", \"ActionID\") FROM \"sa_SecurityRight\""));
  }
  // Reads the value still held by the procedure's parameter after a click, that is, what the
  // latest call was given. With several nodes ticked it would tell nothing of the earlier calls.
  QVariant SentParam(const char *name) const {
    return form->UpdateSecurityRightsSP->Parameters().ParamByName(QString::fromLatin1(name)).Value();
  }
  // Sends real mouse events instead of calling the slot, so a disabled button ignores it as it
  // would a user.
  void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
  // A deleteLater() is carried out when control returns to the event loop, and plain event
  // processing in a test may leave it pending. Sending the deferred deletions by hand lets a test
  // see at once whether closing deleted the form.
  static void DeleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  int adminId = 0;
  int clerkId = 0;
  // Turns null when the form deletes itself, which is how the closing tests recognise a form that
  // is gone.
  QPointer<TSecurityAdminFrm> form;
};

// --- the two views ---------------------------------------------------------------------

TEST_F(SecurityAdmin, ProgramUsersViewListsLevelsThenFormsThenActionsWithTheLevelsRights) {
  // Done before the form opens, so that the user page has one flag set and one clear to show; with
  // both clear, a page that never loaded its flags would look right.
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"LockedOut\" = true WHERE \"UserID\" = $1"), {Int(clerkId)});
  Open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Security Maintenance"));
  EXPECT_EQ(form->size(), QSize(550, 450));
  EXPECT_EQ(form->ViewBy(), TSecurityAdminFrm::vbProgramUsers);
  ASSERT_EQ(form->SecurityTV->topLevelItemCount(), 3);
  const QList<QTreeWidgetItem *> roots = {form->SecurityTV->topLevelItem(0), form->SecurityTV->topLevelItem(1),
                                          form->SecurityTV->topLevelItem(2)};
  EXPECT_EQ(Texts(roots), QStringList({"Administrator", "Clerks", "clerk_one"}));
  EXPECT_EQ(TSecurityAdminFrm::NodeImage(roots[1]), TSecurityAdminFrm::niGroup);
  EXPECT_EQ(TSecurityAdminFrm::NodeImage(roots[2]), TSecurityAdminFrm::niUser);
  EXPECT_EQ(TSecurityAdminFrm::NodeKey(roots[1]), QStringLiteral("2"));

  QTreeWidgetItem *jobs = Node({"Clerks", "TJobDetailsFrm"});
  ASSERT_TRUE(jobs);
  // TMainFrm is listed although the clerks have no row for its action: the tree shows what can be
  // assigned, not just what has been.
  EXPECT_EQ(Texts(Children(roots[1])), QStringList({"TJobDetailsFrm", "TMainFrm", "TSiteDetailsFrm"}));
  EXPECT_EQ(TSecurityAdminFrm::NodeImage(jobs), TSecurityAdminFrm::niForm);
  jobs->setExpanded(true);
  const QList<QTreeWidgetItem *> actions = Children(jobs);
  EXPECT_EQ(Texts(actions), QStringList({"Delete Job", "Edit Job", "Save Job"}));
  QStringList rights;
  for (const QTreeWidgetItem *a : actions)
    rights << TSecurityAdminFrm::NodeRight(a);
  // In the order of the actions above: Delete Job has no row and reads -1, Edit Job is allowed
  // with 1, Save Job is denied with 2. The colours that follow are green for allowed, red for
  // denied and black for unassigned.
  EXPECT_EQ(rights, QStringList({"-1", "1", "2"}));
  EXPECT_EQ(actions[1]->foreground(0).color(), QColor(0, 128, 0));
  EXPECT_EQ(actions[2]->foreground(0).color(), QColor(255, 0, 0));
  EXPECT_EQ(actions[0]->foreground(0).color(), QColor(Qt::black));
  // Ticks mark the rights that a button will change, so right nodes can be ticked and the form
  // nodes that group them cannot.
  EXPECT_TRUE(actions[0]->flags() & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(jobs->flags() & Qt::ItemIsUserCheckable);

  // A node under a group shows the group with its members.
  EXPECT_EQ(form->SecurityTV->currentItem(), jobs);
  EXPECT_EQ(form->DetailPageControl->currentWidget(), form->GroupTS);
  EXPECT_EQ(form->GroupSecurityLevelDescription->text(), QStringLiteral("Clerks"));
  EXPECT_EQ(form->GroupSecurityLevel(), kClerks);

  // A user's own level shows the user.
  form->SecurityTV->setCurrentItem(roots[2]);
  EXPECT_EQ(form->DetailPageControl->currentWidget(), form->UserTS);
  EXPECT_EQ(form->UserName->text(), QStringLiteral("clerk_one"));
  EXPECT_TRUE(form->LockedOut->isChecked());
  EXPECT_FALSE(form->Disabled->isChecked());
  EXPECT_EQ(form->UserSecurityLevel(), kClerkOwn);
}

// The same rights seen the other way round: the levels are now the leaves and carry the right for
// the action above them.
TEST_F(SecurityAdmin, ProgramAreasViewListsFormsThenActionsThenEveryLevelsRight) {
  Open();
  form->SetViewBy(TSecurityAdminFrm::vbProgramAreas);
  ASSERT_EQ(form->SecurityTV->topLevelItemCount(), 3);
  EXPECT_EQ(form->SecurityTV->topLevelItem(0)->text(0), QStringLiteral("TJobDetailsFrm"));
  QTreeWidgetItem *edit = Node({"TJobDetailsFrm", "Edit Job"});
  ASSERT_TRUE(edit);
  EXPECT_EQ(TSecurityAdminFrm::NodeImage(edit), TSecurityAdminFrm::niAction);
  EXPECT_EQ(TSecurityAdminFrm::NodeKey(edit), QString::number(kEditJob));
  edit->setExpanded(true);
  const QList<QTreeWidgetItem *> levels = Children(edit);
  EXPECT_EQ(Texts(levels), QStringList({"Administrator", "Clerks", "clerk_one"}));
  QStringList rights;
  QList<int> images;
  for (const QTreeWidgetItem *l : levels) {
    rights << TSecurityAdminFrm::NodeRight(l);
    images << TSecurityAdminFrm::NodeImage(l);
  }
  // For Edit Job the seed denies the administrators (2) and allows the clerks (1), and clerk_one
  // has no row of its own (-1). The images tell the two groups from the user's own level.
  EXPECT_EQ(rights, QStringList({"2", "1", "-1"}));
  EXPECT_EQ(images, QList<int>({0, 0, 1}));

  form->SecurityTV->setCurrentItem(levels[2]);
  EXPECT_EQ(form->DetailPageControl->currentWidget(), form->UserTS);
  EXPECT_EQ(form->UserName->text(), QStringLiteral("clerk_one"));
  form->SecurityTV->setCurrentItem(levels[1]);
  EXPECT_EQ(form->DetailPageControl->currentWidget(), form->GroupTS);
  EXPECT_EQ(form->GroupSecurityLevelDescription->text(), QStringLiteral("Clerks"));

  // Switching back has to rebuild the tree from the levels, so the first root is a level again and
  // not a form.
  form->SetViewBy(TSecurityAdminFrm::vbProgramUsers);
  EXPECT_EQ(form->SecurityTV->topLevelItem(0)->text(0), QStringLiteral("Administrator"));
}

// --- changing one right ------------------------------------------------------------------

struct SecurityRightCase {
  const char *label;
  // Passed to SetViewBy and decides how the path is written: with 0 it runs level, form, action;
  // with 1 it runs form, action, level.
  int view;
  QStringList path;
  int actionId;
  int level;
  QString storedBefore; // "<none>": unassigned
  int allow;            // the button: 1 Allow, 2 Deny, -1 Unassign
  // Follows from whether a row was stored before, not from the button: 1 where the right was
  // unassigned, 2 where a row exists. Unassigning an allowed or denied right is therefore sent as
  // 2, and unassigning what is already unassigned as 1.
  int updateType;
  QString storedAfter;
  QColor colour;
};

// The parameter comes from WithParamInterface because the fixture already has a test base class;
// TestWithParam would bring in a second one.
class SecurityAdminRight : public SecurityAdmin, public ::testing::WithParamInterface<SecurityRightCase> {};

// Follows one right through the whole path: tick the node, press a button, look at what was sent
// and at the node, then save and look at the stored row. The stored right is read both before and
// after saving.
TEST_P(SecurityAdminRight, ChangesTheRowInsideTheTransactionAndTheNodeAfterSuccess) {
  const SecurityRightCase &t = GetParam();
  Open();
  form->SetViewBy(t.view);
  Click(form->EditBtn);
  ASSERT_EQ(form->EditState(), 1);
  QTreeWidgetItem *node = Node(t.path);
  ASSERT_TRUE(node);
  // Checks that the case and the seed still agree before anything is changed; otherwise a wrong
  // expectation could pass for a wrong change.
  ASSERT_EQ(Stored(t.level, t.actionId), t.storedBefore);
  node->setCheckState(0, Qt::Checked);

  Click(t.allow == 1 ? form->AllowBtn : t.allow == 2 ? form->DenyBtn : form->UnassignBtn);
  EXPECT_EQ(SentParam("@Allow").toInt(), t.allow);
  EXPECT_EQ(SentParam("@UpdateType").toInt(), t.updateType);
  EXPECT_EQ(SentParam("@ActionID").toInt(), t.actionId);
  EXPECT_EQ(SentParam("@SecurityLevel").toInt(), t.level);
  EXPECT_EQ(TSecurityAdminFrm::NodeRight(node), QString::number(t.allow));
  EXPECT_EQ(node->foreground(0).color(), t.colour);
  // The tick is taken off once the change has been sent, so the next button press does not apply
  // to this node again.
  EXPECT_EQ(node->checkState(0), Qt::Unchecked);
  EXPECT_EQ(Stored(t.level, t.actionId), t.storedBefore) << "seen by others before saving";

  Click(form->SaveBtn);
  EXPECT_EQ(form->EditState(), 0);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Last().toStdString();
  EXPECT_EQ(Stored(t.level, t.actionId), t.storedAfter);
}

const QColor kGreen(0, 128, 0), kRed(255, 0, 0), kBlack(Qt::black);
// These paths start at the level and so fit the view by users. The cases of the other view spell
// out their own, with the level last.
const QStringList kClerkSave = {"Clerks", "TJobDetailsFrm", "Save Job"};
const QStringList kClerkEdit = {"Clerks", "TJobDetailsFrm", "Edit Job"};
const QStringList kClerkDelete = {"Clerks", "TJobDetailsFrm", "Delete Job"};

// DenyAllowed, for example, starts with the clerks' Edit Job stored as 1. Deny sends Allow 2 with
// UpdateType 2, the node turns red, and the row reads 2 after saving. UnassignUnassigned sends -1
// with UpdateType 1 and leaves no row behind, just as there was none before.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityAdminRight,
    ::testing::Values(
        SecurityRightCase{"DenyAllowed", 0, kClerkEdit, kEditJob, kClerks, "1", 2, 2, "2", kRed},
        SecurityRightCase{"UnassignDenied", 0, kClerkSave, kSaveJob, kClerks, "2", -1, 2, "<none>", kBlack},
        SecurityRightCase{"AllowUnassigned", 0, kClerkDelete, kDeleteJob, kClerks, "<none>", 1, 1, "1", kGreen},
        SecurityRightCase{"DenyUnassigned", 0, kClerkDelete, kDeleteJob, kClerks, "<none>", 2, 1, "2", kRed},
        SecurityRightCase{"AllowDenied", 0, kClerkSave, kSaveJob, kClerks, "2", 1, 2, "1", kGreen},
        SecurityRightCase{"UnassignUnassigned", 0, kClerkDelete, kDeleteJob, kClerks, "<none>", -1, 1, "<none>", kBlack},
        SecurityRightCase{"AreasDenyUsersOwnLevel", 1, {"TJobDetailsFrm", "Edit Job", "clerk_one"}, kEditJob, kClerkOwn,
                  "<none>", 2, 1, "2", kRed},
        SecurityRightCase{"AreasAllowAdministrators", 1, {"TJobDetailsFrm", "Edit Job", "Administrator"}, kEditJob, 1, "2",
                  1, 2, "1", kGreen}),
    [](const auto &info) { return std::string(info.param.label); });

// The node was read while the right was unassigned, so the form asks to add a row that has
// meanwhile come to exist. The node may change only after the server reports success.
TEST_F(SecurityAdmin, NodeKeepsItsRightWhenTheServerReportsNoSuccess) {
  Open();
  Click(form->EditBtn);
  QTreeWidgetItem *node = Node(kClerkDelete);
  ASSERT_TRUE(node);
  // Another administrator assigns the right meanwhile: adding it again fails.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" VALUES (2, 12, 1)"));
  node->setCheckState(0, Qt::Checked);
  Click(form->DenyBtn);
  EXPECT_EQ(TSecurityAdminFrm::NodeRight(node), QStringLiteral("-1"));
  EXPECT_TRUE(messages.Shown().isEmpty());
  Click(form->SaveBtn);
  // The refused change must not spoil the transaction or overwrite the other administrator's work:
  // saving goes through without a message and the row keeps the 1 given to it elsewhere.
  EXPECT_EQ(Stored(kClerks, kDeleteJob), QStringLiteral("1"));
}

TEST_F(SecurityAdmin, RightButtonsDoNothingInBrowseState) {
  Open();
  QTreeWidgetItem *node = Node(kClerkEdit);
  ASSERT_TRUE(node);
  node->setCheckState(0, Qt::Checked);
  EXPECT_FALSE(form->AllowBtn->isEnabled());
  EXPECT_FALSE(form->SaveSecurityAction->isEnabled());
  EXPECT_TRUE(form->EditSecurityAction->isEnabled());
  // Calls the method directly, past the disabled buttons, because it has to refuse by itself to
  // change rights outside edit state. The node is ticked, so an empty selection cannot be the
  // reason that nothing happens.
  for (int allow : {1, 2, -1}) {
    form->ChangeTickedRights(allow);
    EXPECT_EQ(TSecurityAdminFrm::NodeRight(node), QStringLiteral("1"));
  }
  EXPECT_EQ(AllRights(), QStringLiteral("1:11=2,2:10=2,2:11=1,2:20=2"));
  EXPECT_FALSE(form->SecurityConnection->InTransaction());
}

// Uses the menu to tick all rights of one form under one level, then checks that Deny reaches
// exactly those and that the administrators' rights stay as they were.
TEST_F(SecurityAdmin, CheckAllThenDenyDeniesEveryActionOfThatFormForThatLevel) {
  Open();
  Click(form->EditBtn);
  QTreeWidgetItem *edit = Node(kClerkEdit);
  ASSERT_TRUE(edit);
  // Check All is offered only on right nodes.
  for (QTreeWidgetItem *selected : {edit->parent()->parent(), edit->parent(), edit}) {
    form->SecurityTV->setCurrentItem(selected);
    // The menu sets its items' state just before it opens. Emitting the signal does the same work
    // without a popup that would wait for input.
    Q_EMIT form->SecurityPopupMenu->aboutToShow();
    EXPECT_EQ(form->CheckAllItem->isEnabled(), selected == edit) << selected->text(0).toStdString();
  }
  // Another form's ticks stay out of it until they are ticked too.
  form->CheckAllItem->trigger();
  const QList<QTreeWidgetItem *> ticked = form->TickedNodes();
  EXPECT_EQ(Texts(ticked), QStringList({"Save Job", "Edit Job", "Delete Job"})) << "last ticked first";

  Click(form->DenyBtn);
  EXPECT_TRUE(form->TickedNodes().isEmpty());
  for (QTreeWidgetItem *node : Children(edit->parent()))
    EXPECT_EQ(TSecurityAdminFrm::NodeRight(node), QStringLiteral("2")) << node->text(0).toStdString();
  Click(form->SaveBtn);
  // Edit Job goes from 1 to 2 and Delete Job gains a row. Save Job was denied already, and 20=2
  // belongs to the other form and comes from the seed.
  EXPECT_EQ(RightsOf(kClerks), QStringLiteral("10=2,11=2,12=2,20=2"));
  EXPECT_EQ(RightsOf(1), QStringLiteral("11=2"));
}

TEST_F(SecurityAdmin, TheLoggedInUsersRightsFollowAChangeSavedHereAndOneMadeElsewhereAfterALogin) {
  // Asks the data module, not the database, for the right of the logged-in administrator, since
  // what it remembers between logins is what this test is about.
  const auto mayEditJobs = [this] {
    return dm->HasActionRight(QStringLiteral("EditJobAction"), QStringLiteral("TJobDetailsFrm"), adminId);
  };
  // The seed denies action 11 to level 1, so the administrator starts without this right.
  EXPECT_FALSE(mayEditJobs());
  Open();
  Click(form->EditBtn);
  QTreeWidgetItem *node = Node({"Administrator", "TJobDetailsFrm", "Edit Job"});
  ASSERT_TRUE(node);
  node->setCheckState(0, Qt::Checked);
  Click(form->AllowBtn);
  Click(form->SaveBtn);
  ASSERT_EQ(Stored(1, kEditJob), QStringLiteral("1"));
  EXPECT_TRUE(mayEditJobs()) << "a change saved through the program is seen at once";

  // Changes the row behind the program's back. The data module goes on answering from what it has
  // read until LogInMain makes it read again.
  Sql(QStringLiteral("UPDATE \"sa_SecurityRight\" SET \"Allow\" = 2 WHERE \"SecurityLevel\" = 1 AND \"ActionID\" = $1"),
      {Int(kEditJob)});
  EXPECT_TRUE(mayEditJobs()) << "kept until the next login";
  LogInMain(QStringLiteral("sec_admin"), adminId);
  EXPECT_FALSE(mayEditJobs());
}

TEST_F(SecurityAdmin, UncheckAllClearsTicksAcrossForms) {
  Open();
  Click(form->EditBtn);
  Node(kClerkEdit)->setCheckState(0, Qt::Checked);
  Node({"Clerks", "TSiteDetailsFrm", "Edit Site"})->setCheckState(0, Qt::Checked);
  ASSERT_EQ(form->TickedNodes().size(), 2);
  form->UncheckAllItem->trigger();
  EXPECT_TRUE(form->TickedNodes().isEmpty());
  // With no node ticked the button has nothing to work on, so the stored rights still equal the
  // seed.
  Click(form->AllowBtn);
  EXPECT_EQ(AllRights(), QStringLiteral("1:11=2,2:10=2,2:11=1,2:20=2"));
}

// Makes one change of each kind before cancelling: an allowed right denied, a denied one
// unassigned and an unassigned one allowed. The rollback thus has to undo an update, a removal and
// an added row.
TEST_F(SecurityAdmin, CancelRollsBackEveryChangeAndRebuildsTheTree) {
  Open();
  Click(form->EditBtn);
  const QString before = AllRights();
  for (const auto &[path, button] : std::vector<std::pair<QStringList, QPushButton *>>{
           {kClerkEdit, form->DenyBtn}, {kClerkSave, form->UnassignBtn}, {kClerkDelete, form->AllowBtn}}) {
    Node(path)->setCheckState(0, Qt::Checked);
    Click(button);
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" = 2 "
                                  "AND \"Allow\" = 2"),
                   {}),
            QStringLiteral("2"))
      << "others still see the saved rights";

  Click(form->CancelBtn);
  EXPECT_EQ(form->EditState(), 0);
  EXPECT_FALSE(form->SecurityConnection->InTransaction());
  EXPECT_EQ(AllRights(), before);
  ASSERT_EQ(form->SecurityTV->topLevelItemCount(), 3);
  EXPECT_EQ(form->SecurityTV->topLevelItem(1)->childCount(), 0) << "rebuilt, not expanded";
  // The nodes are looked up again by path, since the tree has been rebuilt and items found before
  // Cancel no longer belong to it. Expanding them shows the saved rights 1, 2 and -1 once more.
  EXPECT_EQ(TSecurityAdminFrm::NodeRight(Node(kClerkEdit)), QStringLiteral("1"));
  EXPECT_EQ(TSecurityAdminFrm::NodeRight(Node(kClerkSave)), QStringLiteral("2"));
  EXPECT_EQ(TSecurityAdminFrm::NodeRight(Node(kClerkDelete)), QStringLiteral("-1"));
}

TEST_F(SecurityAdmin, ExpandingAgainWhileEditingShowsTheUnsavedRights) {
  Open();
  Click(form->EditBtn);
  Node(kClerkEdit)->setCheckState(0, Qt::Checked);
  Click(form->DenyBtn);
  QTreeWidgetItem *jobs = Node({"Clerks", "TJobDetailsFrm"});
  // Closing and opening the branch must show the right as it stands inside the form's open
  // transaction. Read over another connection, it would still be the saved 1.
  jobs->setExpanded(false);
  jobs->setExpanded(true);
  EXPECT_EQ(TSecurityAdminFrm::NodeRight(Node(kClerkEdit)), QStringLiteral("2"));
}

// --- groups --------------------------------------------------------------------------------

TEST_F(SecurityAdmin, NewGroupBasedOnAnotherGetsTheNextKeyAndItsRights) {
  Open();
  // Worked out before the new group exists. With the levels 1, 2 and 3 in place it is 4.
  const int expected = Scalar(QStringLiteral("SELECT max(\"SecurityLevel\") + 1 FROM \"sa_SecurityLevel\"")).toInt();
  Node({"Clerks"});
  form->SecurityTV->setCurrentItem(Node({"Clerks"}));
  Click(form->EditBtn);
  ASSERT_TRUE(form->NewGroupBtn->isEnabled());
  int height = 0;
  bool panelShown = false;
  // Has to be set up before the click: the dialog runs its own event loop, so the click does not
  // return until something has closed the dialog. The height and the panel are noted inside, while
  // the dialog is still on screen.
  auto answer = OnNextModal<TChangeSecurityLevelDlg>([&](TChangeSecurityLevelDlg &dialog) {
    height = dialog.height();
    panelShown = dialog.BasedOnPanel->isVisible();
    dialog.GroupName->setText(QStringLiteral("Supervisors"));
    dialog.BasedOn->setCurrentIndex(dialog.BasedOn->findText(QStringLiteral("Clerks")));
    dialog.TemplateOkBtn->click();
  });
  Click(form->NewGroupBtn);
  EXPECT_EQ(height, TChangeSecurityLevelDlg::InsertingHeight);
  EXPECT_TRUE(panelShown);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Last().toStdString();

  EXPECT_EQ(form->GroupSecurityLevel(), expected);
  EXPECT_EQ(form->GroupSecurityLevelDescription->text(), QStringLiteral("Supervisors"));
  QTreeWidgetItem *group = Node({"Supervisors"});
  ASSERT_TRUE(group);
  EXPECT_EQ(TSecurityAdminFrm::NodeKey(group), QString::number(expected));
  EXPECT_EQ(TSecurityAdminFrm::NodeImage(group), TSecurityAdminFrm::niGroup);
  // The group takes over the rights of the group it is based on: Save Job is denied to the clerks,
  // so it is denied here too, already before saving.
  EXPECT_EQ(TSecurityAdminFrm::NodeRight(Node({"Supervisors", "TJobDetailsFrm", "Save Job"})), QStringLiteral("2"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_SecurityLevel\" WHERE \"SecurityLevel\" = $1"),
                   {Int(expected)}),
            QStringLiteral("0"))
      << "not visible before saving";

  Click(form->SaveBtn);
  EXPECT_EQ(RightsOf(expected), RightsOf(kClerks));
  // A level without a user id is a group, and coalesce makes that visible as the word group in the
  // compared text.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SecurityLevelDescription\" || '/' || coalesce(\"UserID\"::text, 'group') "
                                  "FROM \"sa_SecurityLevel\" WHERE \"SecurityLevel\" = $1"),
                   {Int(expected)}),
            QStringLiteral("Supervisors/group"));
}

// Leaves the choice of a base group alone, so the new level has a description but no rows of
// rights. It starts from the action where the test above used the button.
TEST_F(SecurityAdmin, NewGroupBasedOnNothingStartsWithoutRights) {
  Open();
  Click(form->EditBtn);
  auto answer = OnNextModal<TChangeSecurityLevelDlg>([](TChangeSecurityLevelDlg &dialog) {
    dialog.GroupName->setText(QStringLiteral("Visitors"));
    dialog.TemplateOkBtn->click();
  });
  form->NewGroupAction->trigger();
  Click(form->SaveBtn);
  const int level = form->GroupSecurityLevel();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SecurityLevelDescription\" FROM \"sa_SecurityLevel\" "
                                  "WHERE \"SecurityLevel\" = $1"),
                   {Int(level)}),
            QStringLiteral("Visitors"));
  EXPECT_EQ(RightsOf(level), QString());
}

TEST_F(SecurityAdmin, EditGroupRenamesTheShownGroup) {
  Open();
  form->SecurityTV->setCurrentItem(Node({"Clerks"}));
  Click(form->EditBtn);
  QString shownName;
  int height = 0;
  // Starts as true, so the check for a hidden panel fails if the dialog never appeared and the
  // handler never ran.
  bool panelShown = true;
  auto answer = OnNextModal<TChangeSecurityLevelDlg>([&](TChangeSecurityLevelDlg &dialog) {
    shownName = dialog.GroupName->text();
    height = dialog.height();
    panelShown = dialog.BasedOnPanel->isVisible();
    dialog.GroupName->setText(QStringLiteral("Office Clerks"));
    dialog.TemplateOkBtn->click();
  });
  Click(form->EditGroupBtn);
  EXPECT_EQ(shownName, QStringLiteral("Clerks"));
  EXPECT_EQ(height, TChangeSecurityLevelDlg::EditingHeight);
  EXPECT_FALSE(panelShown);
  EXPECT_EQ(form->GroupSecurityLevelDescription->text(), QStringLiteral("Office Clerks"));
  // The tree has to carry the new name before anything is saved; the lookup by the new text proves
  // it.
  ASSERT_TRUE(Node({"Office Clerks"}));
  Click(form->SaveBtn);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SecurityLevelDescription\" FROM \"sa_SecurityLevel\" "
                                  "WHERE \"SecurityLevel\" = 2")),
            QStringLiteral("Office Clerks"));
  // Renaming touches the description alone: the level keeps its number and the three rights of the
  // seed.
  EXPECT_EQ(RightsOf(kClerks), QStringLiteral("10=2,11=1,20=2"));
}

// The dialog lets a name of blanks through and the server turns it down. The form shows the
// server's message, stays usable, and saving afterwards adds no level.
TEST_F(SecurityAdmin, EmptyGroupNameIsRefusedByTheServer) {
  Open();
  Click(form->EditBtn);
  const QString before = Scalar(QStringLiteral("SELECT count(*) FROM \"sa_SecurityLevel\""));
  auto answer = OnNextModal<TChangeSecurityLevelDlg>([](TChangeSecurityLevelDlg &dialog) {
    dialog.GroupName->setText(QStringLiteral("   "));
    dialog.TemplateOkBtn->click();
  });
  form->NewGroupAction->trigger();
  EXPECT_EQ(messages.Last(), QStringLiteral("Enter a name for the security group."));
  Click(form->SaveBtn);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_SecurityLevel\"")), before);
}

// --- closing -------------------------------------------------------------------------------

struct CloseCase {
  const char *label;
  // The button with which the question is answered, given to the message recorder before the form
  // is closed.
  int answer;
  bool closes;
  QString storedAfterClose; // Save Job of the clerks, denied at first
};

class SecurityAdminClose : public SecurityAdmin, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SecurityAdminClose, AsksInEditStateAndFollowsTheAnswer) {
  const CloseCase &t = GetParam();
  Open();
  Click(form->EditBtn);
  Node(kClerkSave)->setCheckState(0, Qt::Checked);
  Click(form->AllowBtn);
  // Must come before close(), because the question is asked and answered while close() is still
  // running.
  messages.Answer({t.answer});
  form->close();
  // Without this a form that has closed would still exist at the check below, and its pointer
  // would not be null yet.
  DeleteClosed();
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_EQ(messages.Last(),
            QStringLiteral("You are still in edit mode. Do you want to save the changes that you have made?"));
  EXPECT_EQ(messages.Shown().last().kind, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(messages.Shown().last().buttons, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel);
  EXPECT_EQ(form.isNull(), t.closes);
  // Cancel must leave things as they were: the form visible, in edit state, its transaction open
  // with the change still pending.
  if (!t.closes) {
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->EditState(), 1);
    EXPECT_TRUE(form->SecurityConnection->InTransaction());
  }
  EXPECT_EQ(Stored(kClerks, kSaveJob), t.storedAfterClose);
}

// NoDiscards and CancelStaysInEdit both leave 2 stored, for different reasons: the first has
// rolled the change back, the second still holds it uncommitted in the open form.
INSTANTIATE_TEST_SUITE_P(Cases, SecurityAdminClose,
                         ::testing::Values(CloseCase{"YesSaves", mrYes, true, "1"},
                                           CloseCase{"NoDiscards", mrNo, true, "2"},
                                           CloseCase{"CancelStaysInEdit", mrCancel, false, "2"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SecurityAdmin, ClosingInBrowseStateAsksNothing) {
  Open();
  form->CloseBtn->click();
  DeleteClosed();
  EXPECT_TRUE(form.isNull());
  EXPECT_TRUE(messages.Shown().isEmpty());
}

// Creates the form by its class name, as the program does, and runs it as a modal dialog. Here
// closing ends exec() but must not delete the form, unlike a form that was merely shown.
TEST_F(SecurityAdmin, RegisteredClassRunsModallyUntilClosed) {
  RegisterSecurityAdminForms();
  form = qobject_cast<TSecurityAdminFrm *>(CreateRegisteredForm(QStringLiteral("TSecurityAdminFrm")));
  ASSERT_TRUE(form);
  bool wasModal = false;
  // Prepared before exec(), which does not return until the form has been closed.
  auto closer = OnNextModal<TSecurityAdminFrm>([&](TSecurityAdminFrm &shown) {
    wasModal = shown.isModal();
    shown.CloseBtn->click();
  });
  form->exec();
  EXPECT_TRUE(wasModal);
  ASSERT_FALSE(form.isNull()) << "the caller deletes it";
  EXPECT_FALSE(form->isVisible());
  // The registry outlives this test, so the entry is taken out again.
  UnregisterFormClass(QStringLiteral("TSecurityAdminFrm"));
}

TEST_F(SecurityAdmin, FailedCommitIsReportedAndLeavesEditState) {
  Open();
  Click(form->EditBtn);
  Node(kClerkEdit)->setCheckState(0, Qt::Checked);
  Click(form->DenyBtn);
  // The server ends the form's session: nothing can be committed.
  Sql(QStringLiteral("SELECT pg_terminate_backend(s.\"BackendPID\") FROM \"sa_Session\" s "
                     "WHERE s.\"UserID\" = $1 AND s.\"BackendPID\" <> $2"),
      {Int(adminId), SqlParam::Text(QByteArray::number(PQbackendPID(dm->ADOConnection->Handle())))});
  Click(form->SaveBtn);
  ASSERT_EQ(messages.Shown().size(), 1);
  // The server's own error text stands between the two fixed parts and can vary, so the beginning
  // and the end are checked apart.
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Committing Transaction Failed.\r\n")));
  EXPECT_TRUE(messages.Last().endsWith(QStringLiteral("\r\nYour changes may not have been saved to the database.")));
  EXPECT_EQ(messages.Shown().last().kind, TMsgDlgType::mtError);
  EXPECT_EQ(form->EditState(), 0);
  // The node still shows the change that was lost, since a failed commit does not rebuild the
  // tree. The stored right below is the seed's 1.
  EXPECT_EQ(TSecurityAdminFrm::NodeRight(Node(kClerkEdit)), QStringLiteral("2")) << "until the next rebuild";
  EXPECT_EQ(Stored(kClerks, kEditJob), QStringLiteral("1"));
}

// --- dragging ------------------------------------------------------------------------------

TEST_F(SecurityAdmin, DragStartsOnlyFromASelectedRightNodeInEditState) {
  Open();
  QTreeWidgetItem *save = Node(kClerkSave);
  form->SecurityTV->setCurrentItem(save);
  EXPECT_FALSE(form->CanStartDrag()) << "browse state";
  Click(form->EditBtn);
  form->SecurityTV->setCurrentItem(save->parent());
  EXPECT_FALSE(form->CanStartDrag()) << "a form node";
  form->SecurityTV->setCurrentItem(save);
  ASSERT_TRUE(form->CanStartDrag());
  // CanStartDrag also remembers the node it approved, and the buttons then judge that node's right
  // when asked whether they accept the drag.
  EXPECT_EQ(form->DragNode(), save);

  // Save Job is denied: Allow and Unassign take it, Deny does not.
  EXPECT_TRUE(form->ButtonAcceptsDrag(form->AllowBtn, form->SecurityTV));
  EXPECT_FALSE(form->ButtonAcceptsDrag(form->DenyBtn, form->SecurityTV));
  EXPECT_TRUE(form->ButtonAcceptsDrag(form->UnassignBtn, form->SecurityTV));
  EXPECT_FALSE(form->ButtonAcceptsDrag(form->AllowBtn, form->CloseBtn)) << "not from the tree";

  const int height = form->SecurityTV->viewport()->height();
  struct Over {
    int y;
    bool scrolls;
    int direction;
  };
  // Near the upper edge the timer runs with direction -1, near the lower edge with 1, and in the
  // middle it stops. Taking the middle second also shows that a running scroll ends when the
  // pointer leaves the edge.
  for (const Over &over : {Over{5, true, -1}, Over{height / 2, false, 0}, Over{height - 5, true, 1}}) {
    form->TreeDragOver(QPoint(10, over.y));
    EXPECT_EQ(form->DDTimer->isActive(), over.scrolls) << over.y;
    EXPECT_EQ(form->ScrollDirection(), over.direction) << over.y;
  }
  EXPECT_EQ(form->DDTimer->interval(), 200);
  // The last position left the timer running, so this shows that the end of a drag stops the
  // scrolling as well as forgetting the node.
  form->DragEnded();
  EXPECT_FALSE(form->DDTimer->isActive());
  EXPECT_EQ(form->DragNode(), nullptr);
}

// --- the server's own check ----------------------------------------------------------------

struct ServerCase {
  const char *label;
  const char *user;          // null: a connection that has not logged in
  int levelRight;            // the user's level's right to administer: 0 none, 1, 2
  bool allowed;
  // Part of the message expected with the refusal. It stays empty for the allowed case, which
  // never compares it.
  const char *refusal;
};

class SecurityAdminServer : public SecurityAdmin, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(SecurityAdminServer, WritingFunctionsActOnlyForUsersWhoMayAdministerSecurity) {
  const ServerCase &t = GetParam();
  // With 0 no row is added, which leaves the right unassigned; that is a different state from a
  // stored 2, though both are refused.
  if (t.levelRight != 0)
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" VALUES ($1, $2, $3)"),
        {Int(kClerkOwn), Int(kAdminAction), Int(t.levelRight)});
  // A connection of its own: the server ties the login to the connection, and the main one already
  // belongs to the administrator.
  auto c = Connect();
  if (t.user) {
    ASSERT_EQ(CheckLogin(*c, QString::fromLatin1(t.user), kAdminPassword).value(QStringLiteral("Success")),
              QStringLiteral("1"));
  }
  // One function writes a right and the other a group's name. Both are called past the form, so
  // the refusal has to come from the server and not from a disabled button.
  const std::vector<std::pair<QString, SqlParams>> calls = {
      {QStringLiteral("SELECT \"Success\" FROM \"Security_UpdateSecurity_ForActionID\"("
                      "\"ActionID\" => $1, \"Allow\" => 1, \"SecurityLevel\" => $2, \"UpdateType\" => 2)"),
       {Int(kSaveJob), Int(kClerks)}},
      {QStringLiteral("SELECT \"SecurityLevel\" FROM \"Security_InsertUpdate_SecurityLevel\"("
                      "\"SecurityLevel\" => 2, \"SecurityLevelDescription\" => 'Renamed', \"Inserting\" => false)"),
       {}},
  };
  for (const auto &[sql, params] : calls) {
    SCOPED_TRACE(sql.toStdString());
    if (t.allowed) {
      EXPECT_NO_THROW(c->Exec(sql, params));
      continue;
    }
    // Catches the exception by hand instead of using a throw assertion, so that its code and
    // message can be examined.
    try {
      c->Exec(sql, params);
      ADD_FAILURE() << "not refused";
    } catch (const EDatabaseError &e) {
      // PostgreSQL's code for insufficient privilege, which separates a refusal from a call that
      // failed for another reason.
      EXPECT_EQ(e.SqlState(), QStringLiteral("42501"));
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(t.refusal))) << e.Message().toStdString();
    }
  }
  // Proves the outcome by the stored row: 1 if the first call went through, otherwise the seed's
  // 2.
  EXPECT_EQ(Stored(kClerks, kSaveJob), QString::fromLatin1(t.allowed ? "1" : "2"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityAdminServer,
    ::testing::Values(ServerCase{"NotLoggedIn", nullptr, 0, false, "Only a logged-in user may change security."},
                      ServerCase{"RightDenied", "clerk_one", 2, false, "You do not have the right to maintain security."},
                      ServerCase{"RightUnassigned", "clerk_one", 0, false,
                                 "You do not have the right to maintain security."},
                      ServerCase{"RightAllowed", "clerk_one", 1, true, ""}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(SecurityAdmin, FormOfAUserWithoutTheRightShowsTheRefusalAndKeepsTheNode) {
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" VALUES ($1, $2, 2)"), {Int(kClerkOwn), Int(kAdminAction)});
  // Takes the place of the administrator whom SetUp logged in, so the form opened next works for
  // the clerk.
  LogInMain(QStringLiteral("clerk_one"), clerkId);
  Open();
  Click(form->EditBtn);
  QTreeWidgetItem *node = Node(kClerkEdit);
  node->setCheckState(0, Qt::Checked);
  Click(form->DenyBtn);
  // The refusal, and nothing else, however often it is told.
  ASSERT_FALSE(messages.Texts().isEmpty());
  for (const QString &text : messages.Texts())
    EXPECT_TRUE(text.contains(QStringLiteral("You do not have the right to maintain security."))) << text.toStdString();
  // The refused change leaves the right at 1, yet the tick is cleared as after a successful one.
  EXPECT_EQ(TSecurityAdminFrm::NodeRight(node), QStringLiteral("1"));
  EXPECT_EQ(node->checkState(0), Qt::Unchecked);
  Click(form->SaveBtn);
  EXPECT_EQ(Stored(kClerks, kEditJob), QStringLiteral("1"));
}

// The lookup page of the system administration dialog on a real server: a
// new lookup named through the page, names refused, and the edit lock of a
// lookup level: a second administrator is told who edits the level until
// the edit is saved or cancelled.

#include "LoginFixture.h"

#include "DlgSysAdmin.h"
#include "LookupDefinitionPage.h"

#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

QString LK(const char *text) { return QString::fromUtf8(text); }

class SysAdminLookupTest : public LoginFixture {
protected:
  static TLookupDefinitionPage *Page(TSysAdminDlg &dlg) {
    dlg.PageControl->setCurrentWidget(dlg.LookupTab);
    EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.LookupTab);
    return dlg.LookupTab;
  }
  static void Press(QAbstractButton *button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    button->click();
  }
  // Answers the name box "New Lookup" asks with.
  static void AnswerName(QObject *context, const char *name) {
    QTimer::singleShot(0, context, [name] {
      auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      box->setTextValue(LK(name));
      box->accept();
    });
  }
};

// A lookup named through "New Lookup" is listed and current, ready for its
// first level; a name already used (in any case) or an empty one is refused.
TEST_F(SysAdminLookupTest, ANewLookupIsNamedListedAndReadyForItsLevels) {
  TSysAdminDlg dlg;
  TLookupDefinitionPage *page = Page(dlg);
  AnswerName(&dlg, "Meter Kinds");
  Press(page->AddLookupBtn);
  ASSERT_NE(page->LookupListGrid->currentItem(), nullptr);
  EXPECT_EQ(page->LookupListGrid->currentItem()->text(), LK("Meter Kinds"));
  EXPECT_TRUE(page->Levels().empty());
  EXPECT_TRUE(page->NewLookupBtn->isEnabled());
  EXPECT_EQ(Scalar(LK("SELECT count(*) FROM \"sa_Lookup\" WHERE \"DisplayName\" = 'Meter Kinds'")), LK("1"));

  const struct {
    const char *name;
    const char *refusal;
  } refused[] = {{"meter KINDS", "A lookup with this name already exists."},
                 {"  ", "A lookup needs a name of at most 100 characters."}};
  for (const auto &c : refused) {
    messages.Expect(TMsgDlgType::mtError, LK(c.refusal));
    EXPECT_FALSE(page->AddLookup(LK(c.name))) << c.name;
  }
  EXPECT_EQ(Scalar(LK("SELECT count(*) FROM \"sa_Lookup\" WHERE lower(\"DisplayName\") = 'meter kinds'")), LK("1"));
}

// While one administrator edits a level, another's Edit of it is refused
// naming the editor; Save and Cancel both let it go.
TEST_F(SysAdminLookupTest, ALevelBeingEditedIsRefusedToASecondEditor) {
  TSysAdminDlg first, second;
  TLookupDefinitionPage *editing = Page(first);
  TLookupDefinitionPage *other = Page(second);
  ASSERT_TRUE(editing->SelectLookup(LK("Region")));
  ASSERT_TRUE(other->SelectLookup(LK("Region")));
  ASSERT_FALSE(editing->Levels().empty());
  const QString user = Row(*dm->ADOConnection, LK("SELECT \"sa_SessionUserName\"() AS n")).value(LK("n"));
  ASSERT_FALSE(user.isEmpty());
  const QString lockedBy = LK("Can not edit record, record is being edited by ") + user + LK(".");

  for (QPushButton *TLookupDefinitionPage::*end :
       {&TLookupDefinitionPage::SaveLookupBtn, &TLookupDefinitionPage::CancelLookupBtn}) {
    Press(editing->EditLookupBtn);
    ASSERT_TRUE(editing->Editing());
    messages.Expect(TMsgDlgType::mtInformation, lockedBy);
    Press(other->EditLookupBtn);
    EXPECT_FALSE(other->Editing());
    EXPECT_TRUE(other->EditLookupBtn->isEnabled());
    Press(editing->*end);
    EXPECT_FALSE(editing->Editing());
    Press(other->EditLookupBtn);
    EXPECT_TRUE(other->Editing());
    Press(other->CancelLookupBtn);
  }
  EXPECT_TRUE(messages.Texts().size() == 2) << messages.Texts().join(LK(" | ")).toStdString();
}

// An ordinary user's client and a session that has not logged in add no
// lookup.
TEST_F(SysAdminLookupTest, OnlyAnAdministratorAddsALookup) {
  auto clerk = OrdinaryClient(LK("lookup_clerk"), LK("Clerk#2026"));
  auto stranger = ClientNotLoggedIn();
  const QString sql = LK("SELECT * FROM \"SysAdmin_Lookup_Insert\"('Clerk''s list')");
  EXPECT_EQ(FailureState(*clerk, sql), LK("42501"));
  EXPECT_FALSE(FailureState(*stranger, sql).isEmpty());
  EXPECT_EQ(Scalar(LK("SELECT count(*) FROM \"sa_Lookup\" WHERE \"DisplayName\" = 'Clerk''s list'")), LK("0"));
}

} // namespace

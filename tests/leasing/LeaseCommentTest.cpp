// The lease's comments on a real server: filtered by their author and their
// comment type through the Comments tab's filter and "Search", each
// showing its type, a comment's type chosen by its author alone and saved
// with the lease, and the comment types and the filtered list refused to
// those who may not have them.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FrmLease.h"
#include "LeaseHistoryPages.h"
#include "LookupComboBox.h"
#include "Utf8.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lease 501 holds four comments: 9001 by Ann (21) about a phone call, 9002
// by Ann about a meeting, 9003 by Bob (23) about a phone call and 9004 by
// Bob without a type, newest first; 9005 is Ann's on lease 504.
const char *const kLeaseCommentData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Cafe Co'), (14, 'Bakery Co'), (15, 'Landlord');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (21, 11, 'Ann', 'Cafe'), (23, 14, 'Bob', 'Baker');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (72, 11, 'Cafe debtor');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'One Shop', 15);
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "InActive") VALUES (51, 41, 'Shop 1', false);
INSERT INTO "Lease" ("LeaseID", "SiteID", "SiteTenancyID", "CompanyID", "CompanyTenantID", "StartDate",
                     "ExpiryDate") VALUES
  (501, 41, 51, 11, 72, '2024-07-01', '2029-06-30'), (504, 41, 51, 11, 72, '2019-07-01', '2024-06-30');
INSERT INTO "LU_CommentType" ("CommentTypeID", "CommentTypeDesc") VALUES (1, 'Phone Call'), (2, 'Meeting');
INSERT INTO "Comment" ("CommentID", "TypeID", "PrimaryID", "CommentDate", "Comment", "CompanyContactID",
                       "CommentTypeID")
SELECT v.id, f."FormID", v.lease, localtimestamp - v.age * interval '1 day', v.text, v.author, v.kind
FROM "sa_SearchForm" f
CROSS JOIN (VALUES (9001, 501, 1, 'Rang about the keys', 21, 1), (9002, 501, 2, 'Met on site', 21, 2),
                   (9003, 501, 3, 'Rang about the rent', 23, 1), (9004, 501, 4, 'Noted', 23, NULL),
                   (9005, 504, 1, 'Old lease', 21, 1)) v(id, lease, age, text, author, kind)
WHERE f."FormCaption" = 'Lease Details';
)SQL";

class LeaseCommentTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kLeaseCommentData));
    RegisterLeaseForms();
    LogIn(S("leaser"), S("Secret-1"), 1);
    Sql(S("UPDATE \"sa_User\" SET \"CompanyContactID\" = 21 WHERE \"UserName\" = 'leaser'"));
  }
  void TearDown() override {
    UnregisterFormClass(S("TLeaseFrm"));
    RecordFormTest::TearDown();
  }
  // The lease form on 501, showing its comments.
  TLeaseFrm *OnComments() {
    TLeaseFrm *form = Open<TLeaseFrm>(S("TLeaseFrm"), 501);
    if (form)
      form->DetailsPageControl->setCurrentWidget(form->findChild<QWidget *>(S("CommentTS")));
    return form;
  }
  static QString Listed(TDataSet &comments) {
    QStringList ids;
    if (!comments.Active())
      return S("<closed>");
    const int id = comments.FieldByName(u"CommentID").Index();
    for (int row = 0; row < comments.RecordCount(); ++row)
      ids << comments.ValueAt(row, id).toString();
    return ids.join(QLatin1Char(','));
  }
  static QString TabText(TLeaseFrm &form) {
    QWidget *tab = form.findChild<QWidget *>(S("CommentTS"));
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(tab));
  }
  // A key chosen in a filter's combo as the user chooses one; 0 empties it
  // with Delete.
  static void Choose(TLookupComboBox *combo, int key) {
    if (key == 0) {
      combo->setFocus();
      QTest::keyClick(combo, Qt::Key_Delete);
      return;
    }
    combo->SetKeyValue(key);
    Q_EMIT combo->keyValueChosen(key);
  }
};

// The filter's author and type, the comments "Search" lists then and the
// tab's count.
struct FilterCase {
  const char *label;
  int contact;
  int type;
  const char *listed;
  const char *caption;
};

class LeaseCommentFilterTest : public LeaseCommentTest, public ::testing::WithParamInterface<FilterCase> {};

// The lease opens on all its comments; a filter chosen is read by "Search"
// alone, and a filter emptied again lists them all.
TEST_P(LeaseCommentFilterTest, SearchListsTheCommentsOfTheFilter) {
  const FilterCase &c = GetParam();
  TLeaseFrm *form = OnComments();
  ASSERT_NE(form, nullptr);
  TCommentLink &comments = *form->HistoryPages->Comments;
  ASSERT_NE(comments.FilterContactLuCmb, nullptr);
  EXPECT_EQ(comments.FilterContactLuCmb->objectName(), S("FilterContactLuCmb"));
  EXPECT_EQ(comments.FilterCommentTypeLuCmb->objectName(), S("FilterCommentTypeLuCmb"));
  EXPECT_EQ(Listed(*comments.CommentSP), S("9001,9002,9003,9004"));
  EXPECT_EQ(TabText(*form), S("Comments (4)"));

  Choose(comments.FilterContactLuCmb, c.contact);
  Choose(comments.FilterCommentTypeLuCmb, c.type);
  EXPECT_EQ(Listed(*comments.CommentSP), S("9001,9002,9003,9004"));
  comments.SearchCommentBtn->click();
  EXPECT_EQ(Listed(*comments.CommentSP), QString::fromLatin1(c.listed));
  EXPECT_EQ(TabText(*form), QString::fromLatin1(c.caption));

  Choose(comments.FilterContactLuCmb, 0);
  Choose(comments.FilterCommentTypeLuCmb, 0);
  EXPECT_TRUE(comments.FilterContactLuCmb->KeyValue().isNull());
  EXPECT_TRUE(comments.FilterCommentTypeLuCmb->KeyValue().isNull());
  comments.SearchCommentBtn->click();
  EXPECT_EQ(Listed(*comments.CommentSP), S("9001,9002,9003,9004"));
}

INSTANTIATE_TEST_SUITE_P(Filters, LeaseCommentFilterTest,
                         ::testing::Values(FilterCase{"Nothing", 0, 0, "9001,9002,9003,9004", "Comments (4)"},
                                           FilterCase{"Author", 21, 0, "9001,9002", "Comments (2)"},
                                           FilterCase{"Type", 0, 1, "9001,9003", "Comments (2)"},
                                           FilterCase{"AuthorAndType", 23, 1, "9003", "Comments (1)"},
                                           FilterCase{"NoneOfBoth", 23, 2, "", "Comments (0)"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Each comment shows its type; in the lease's edit another author's
// comment keeps its type as it is, while the user's new one takes the type
// chosen, saved with the lease. The filter still holds after the save.
TEST_F(LeaseCommentTest, ACommentsTypeIsItsAuthors) {
  TLeaseFrm *form = OnComments();
  ASSERT_NE(form, nullptr);
  TCommentLink &comments = *form->HistoryPages->Comments;
  ASSERT_NE(comments.TypeEditor, nullptr);
  EXPECT_EQ(comments.TypeEditor->objectName(), S("CommentTypeLuCmb"));
  QAbstractItemModel &grid = *comments.Grid->model();
  EXPECT_EQ(grid.headerData(2, Qt::Horizontal).toString(), S("Type"));
  EXPECT_EQ(grid.index(0, 2).data().toString(), S("Phone Call"));
  EXPECT_EQ(grid.index(1, 2).data().toString(), S("Meeting"));
  EXPECT_EQ(grid.index(3, 2).data().toString(), QString());
  EXPECT_TRUE(comments.TypeEditor->IsReadOnly());

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  ASSERT_TRUE(comments.CommentSP->Locate(S("CommentID"), 9003));
  EXPECT_TRUE(comments.TypeEditor->IsReadOnly());
  EXPECT_TRUE(comments.Editor->isReadOnly());
  ASSERT_TRUE(comments.CommentSP->Locate(S("CommentID"), 9002));
  EXPECT_FALSE(comments.TypeEditor->IsReadOnly());

  comments.List->NewAction->trigger();
  ASSERT_FALSE(comments.TypeEditor->IsReadOnly());
  Choose(comments.TypeEditor, 2);
  comments.Editor->setFocus();
  comments.Editor->insertPlainText(S("Agreed the fit-out"));
  Choose(comments.FilterCommentTypeLuCmb, 2);
  comments.SearchCommentBtn->click();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(S("SELECT concat_ws(',', c.\"CommentTypeID\", c.\"CompanyContactID\") FROM \"Comment\" c "
                     "WHERE c.\"Comment\" = 'Agreed the fit-out' AND c.\"PrimaryID\" = 501")),
            S("2,21"));
  EXPECT_EQ(comments.CommentSP->RecordCount(), 2);
  EXPECT_EQ(TabText(*form), S("Comments (2)"));
}

// A comment's type must be one of the comment types; the types are changed
// only by those who may keep the lookups, and nothing of it is read before
// login.
TEST_F(LeaseCommentTest, CommentTypesAreGuarded) {
  auto clerk = OrdinaryClient(S("comment_clerk"), S("Clerk#2026"), {S("TMainFrm")});
  auto stranger = ClientNotLoggedIn();
  const QString insert =
      S("INSERT INTO \"LU_CommentType\" (\"CommentTypeID\", \"CommentTypeDesc\") VALUES (7, 'Clerk''s type')");
  EXPECT_FALSE(FailureState(*clerk, insert).isEmpty());
  EXPECT_FALSE(FailureState(*stranger, insert).isEmpty());
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"LU_CommentType\"")), S("2"));
  // Not even the owner gives a comment a type that is none.
  const auto owner = Connect();
  EXPECT_EQ(FailureState(*owner, S("UPDATE \"Comment\" SET \"CommentTypeID\" = 99 WHERE \"CommentID\" = 9004")),
            S("23503"));
  for (const char *read : {"SELECT * FROM \"LU_CommentType_All\"()",
                           "SELECT * FROM \"Comment_GetDetails_ByFilter\"('Lease Details', 501, NULL, NULL)"})
    EXPECT_FALSE(FailureState(*stranger, QString::fromLatin1(read)).isEmpty()) << read;
}

} // namespace

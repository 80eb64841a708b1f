// Company pick lists searched on the server: names beginning with the typed
// text, case ignored, at most a page, the held company first; typed
// wildcards and quotes are only text. The site form's company fields
// search this way instead of reading every company.

#include "DataSetModel.h"
#include "FrmSiteDetails.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "ListCache.h"
#include "LookupComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTabWidget>
#include <libpq-fe.h>

namespace {

// The names come in pairs that differ only where a wildcard would match: 704 and 705 for the
// percent sign, 706 and 707 for the underscore. 703 is inactive. 701 is of type 6, 702 to 707 are
// of type 22, 709 is of type 23 and 708 has no type. The doubled quote in the last name is SQL's
// way of writing one.
const char *const kSearchCompanies = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName", "InActive") VALUES
  (701, 'Acme Owners', false), (702, 'acme utilities', false), (703, 'Acorn Power', true),
  (704, '100% Water', false), (705, '100 Water', false), (706, 'A_B Gas', false), (707, 'AxB Gas', false),
  (708, 'Back\Slash Ltd', false), (709, 'Zed''s Council', false);
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES
  (7001, 701, 6), (7002, 702, 22), (7003, 703, 22), (7004, 704, 22), (7005, 705, 22), (7006, 706, 22),
  (7007, 707, 22), (7009, 709, 23);
)SQL";

// The arguments of one search and the IDs it must return, in that order. An empty compType means
// companies of any type, and an empty held means that no company is held.
struct TSearchCase {
  const char *name;
  const char *text; // null: no text
  QVariant compType;
  QVariant held;
  int limit;
  std::vector<int> expected;
};

class CompanySearchTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kSearchCompanies));
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // Calls the server's procedure directly, without a combo box, and returns the IDs in the order
  // the rows arrive, so a comparison checks the order too.
  std::vector<int> Search(const char *text, const QVariant &compType, const QVariant &held, int limit) {
    TADOStoredProc proc;
    proc.SetConnection(MainDM->ADOConnection);
    proc.SetProcedureName(QStringLiteral("Company_Search_ByName"));
    // A null pointer is sent as null and "" as an empty text. The two must stay apart: null finds
    // only the held company, while an empty text lists the first page by name.
    proc.Parameters().ParamByName(u"Text").SetValue(text ? QVariant(QString::fromUtf8(text)) : QVariant());
    proc.Parameters().ParamByName(u"CompTypeID").SetValue(compType);
    proc.Parameters().ParamByName(u"HeldCompanyID").SetValue(held);
    proc.Parameters().ParamByName(u"MaxRows").SetValue(limit);
    proc.Open();
    std::vector<int> ids;
    for (proc.First(); !proc.Eof(); proc.Next())
      ids.push_back(proc.FieldByName(u"CompanyID").AsInteger());
    return ids;
  }
};

class CompanySearchCases : public CompanySearchTest, public ::testing::WithParamInterface<TSearchCase> {};

TEST_P(CompanySearchCases, FindsWhatBeginsWithTheText) {
  const TSearchCase &c = GetParam();
  EXPECT_EQ(Search(c.text, c.compType, c.held, c.limit), c.expected);
  // The nine companies must still be there after every search. This is what the case with a DELETE
  // in its text depends on, since finding no rows would not show that nothing was deleted.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Company\" WHERE \"CompanyID\" BETWEEN 701 AND 709")),
            QStringLiteral("9"));
}

// The limit does not count the held company: with type 22, limit 1 and 709 held, the result is 709
// and then 706. A held company that also matches comes once, so "acme" with 702 held gives 702,
// 701. A limit of 0 is raised to 1 and gives 701.
INSTANTIATE_TEST_SUITE_P(
    , CompanySearchCases,
    ::testing::Values(TSearchCase{"CaseIgnoredByName", "ac", {}, {}, 50, {701, 702, 703}},
                      TSearchCase{"OfOneType", "ac", 22, {}, 50, {702, 703}},
                      TSearchCase{"AtMostThePage", "a", {}, {}, 2, {706, 701}},
                      TSearchCase{"HeldCompanyFirstAndOnce", "acme", {}, 702, 50, {702, 701}},
                      TSearchCase{"HeldCompanyOfAnotherTypeStillShows", "a", 22, 709, 1, {709, 706}},
                      TSearchCase{"NoTextOnlyTheHeldCompany", nullptr, {}, 704, 50, {704}},
                      TSearchCase{"EmptyTextThePageByName", "", {}, {}, 3, {705, 704, 706}},
                      TSearchCase{"PercentIsText", "100%", {}, {}, 50, {704}},
                      TSearchCase{"UnderscoreIsText", "a_", {}, {}, 50, {706}},
                      TSearchCase{"BackslashIsText", "back\\s", {}, {}, 50, {708}},
                      TSearchCase{"QuoteIsText", "zed's", {}, {}, 50, {709}},
                      TSearchCase{"SqlInTheTextIsText", "x'); DELETE FROM \"Company\"; --", {}, {}, 50, {}},
                      TSearchCase{"PageClampedToOneAtLeast", "acme", {}, {}, 0, {701}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompanySearchTest, TheComboSearchesAsTheUserTypesAndShowsItsHeldCompany) {
  QWidget owner;
  TLookupComboBox combo(&owner);
  // SetServerSearch returns the list that the searches fill, and the same list is then given to
  // the combo as its source. KeyParam names the parameter that takes the held key, and Arguments
  // limits the search to type 22.
  TDataSet *list = combo.SetServerSearch({.Connection = MainDM->ADOConnection,
                                          .Procedure = QStringLiteral("Company_Search_ByName"),
                                          .KeyParam = QStringLiteral("HeldCompanyID"),
                                          .Arguments = {{QStringLiteral("CompTypeID"), 22}}});
  combo.SetListSource(list, QStringLiteral("CompanyID"), {QStringLiteral("CompanyName")});
  // Setting the key reads just the held company, enough to show its name; the list has one row
  // before anything is typed.
  combo.SetKeyValue(705);
  EXPECT_EQ(combo.currentText(), QStringLiteral("100 Water"));
  EXPECT_EQ(list->RecordCount(), 1);
  owner.show();
  combo.Search(QStringLiteral("ac"));
  ASSERT_TRUE(combo.IsDroppedDown());
  // The held row, then the active companies beginning with "ac" (the
  // inactive Acorn is left out of the drop-down, not out of the list).
  QStringList shown;
  // The model hides rows that the list holds, so row numbers differ between the two. DataSetRowOf
  // turns a shown row into the list's row before the name is read.
  const auto *view = qobject_cast<const TDataSetModel *>(combo.model());
  ASSERT_NE(view, nullptr);
  for (int row = 0; row < view->rowCount(); ++row)
    shown << list->ValueAt(view->DataSetRowOf(row), list->FieldByName(u"CompanyName").Index()).toString();
  EXPECT_EQ(shown, (QStringList{"100 Water", "acme utilities"}));
  // The list has the held 705 and the matches 702 and 703. 701 also begins with "ac" but is of
  // type 6.
  EXPECT_EQ(list->RecordCount(), 3);
  combo.hidePopup();
  // Lets the events left by closing the popup run while the combo still exists.
  QApplication::processEvents();
}

// A search as the user types that finds the server gone says so in the
// words every other action uses, not in the connection library's.
TEST_F(CompanySearchTest, ASearchAsTheUserTypesThatLosesTheServerSaysSoPlainly) {
  QWidget owner;
  TLookupComboBox combo(&owner);
  TDataSet *list = combo.SetServerSearch({.Connection = MainDM->ADOConnection,
                                          .Procedure = QStringLiteral("Company_Search_ByName"),
                                          .KeyParam = QStringLiteral("HeldCompanyID"),
                                          .Arguments = {{QStringLiteral("CompTypeID"), 22}}});
  combo.SetListSource(list, QStringLiteral("CompanyID"), {QStringLiteral("CompanyName")});
  // The held company is read while the connection still works, so the search below is the first
  // call to meet the ended session.
  combo.SetKeyValue(705);
  owner.show();
  // The server stays out of reach: the ended session does not open again.
  MainDM->ADOConnection->SetReopensWhenLost(false);
  // Ends the server process behind the main connection and waits up to 5000 milliseconds for it to
  // go, so the search cannot slip in before the session is gone.
  Sql(QStringLiteral("SELECT pg_terminate_backend($1, 5000)"), {Int(PQbackendPID(MainDM->ADOConnection->Handle()))});
  combo.Search(QStringLiteral("ac"));
  // Put back before the first assertion, because a failing ASSERT leaves the test at once and
  // would keep the connection from reopening.
  MainDM->ADOConnection->SetReopensWhenLost(true);
  combo.hidePopup();
  // The failure must be told once, and Search itself must return normally.
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("The connection to the server "))) << messages.Last().toStdString();
  // Connects again so that the cleanup after the test has a working session.
  ASSERT_TRUE(MainDM->ADOConnection->EnsureConnected());
}

TEST_F(CompanySearchTest, TheSiteFormReadsNoWholeCompanyList) {
  // The owner and the water company are of different types, 6 and 22, so two separately limited
  // fields are covered.
  Sql(QStringLiteral("INSERT INTO \"Site\" (\"SiteID\", \"SiteName\", \"OwnerCompanyID\", \"WaterCompanyID\") "
                     "VALUES (801, 'North Depot', 701, 704)"));
  RegisterSiteForms();
  TListCache &cache = TListCache::Of(*MainDM->ADOConnection);
  auto *form = Open<TSiteDetailsFrm>(QStringLiteral("TSiteDetailsFrm"), 801);
  ASSERT_NE(form, nullptr);
  // The cache holds the lists read over this connection. None of the four company lists may be in
  // it after the form has opened.
  for (const char *list : {"Company_List_All", "Company_List_Owners", "Company_List_Utility", "Company_List_Tenant"})
    EXPECT_FALSE(cache.Holds(QString::fromLatin1(list))) << list;
  // The fields still show the names of their held companies, so nothing is lost by leaving the
  // lists unread.
  EXPECT_EQ(form->findChild<TLookupComboBox *>(QStringLiteral("OwnerCompanyIDcmb"))->currentText(),
            QStringLiteral("Acme Owners"));
  EXPECT_EQ(form->findChild<TLookupComboBox *>(QStringLiteral("WaterCompanyIDcmb"))->currentText(),
            QStringLiteral("100% Water"));
  // This fixture's TearDown does not unregister forms, so the test that registered them does it
  // here.
  UnregisterFormClass(QStringLiteral("TSiteDetailsFrm"));
}

} // namespace

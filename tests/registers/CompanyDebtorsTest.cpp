// A company's debtors beyond their grid: their history dialog, the debtor
// segment of the accounts that follows them, their colours, the mark a
// contact change leaves on them, and the Services page's count.

#include "ChildList.h"
#include "CompanyContactRegisters.h"
#include "CompanyServicesPage.h"
#include "CompanyTenantsPage.h"
#include "DlgTenantHistory.h"
#include "FrmCompanyDetails.h"
#include "RecordFormFixture.h"
#include "RowColours.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "DataSetModel.h"

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "../core/ModalDriver.h"

namespace {

// Five debtors that differ in what the tests look at: 871 has a code and a contact, 872 a code and
// a billing address, 873 is inactive without a code, 874 belongs to the other company and has a
// code but no name, and 875 is active without a code. The expected strings below are built from
// these rows, so a change here has to be carried through the cases. The log rows mark 871 and 872
// as sent, which the colour tests need.
const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (851, 'Harbour Retail'), (852, 'Quay Foods');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ContactStatusID") VALUES
  (861, 851, 'Ada', 'Kerr', 1);
INSERT INTO "CompanyAddress" ("CompanyAddressID", "CompanyID", "Address") VALUES (866, 851, '1 Quay St');
INSERT INTO "LU_Entity" ("EntityID", "EntityDesc") VALUES ('E1', 'Entity') ON CONFLICT DO NOTHING;
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "DebtorID", "EntityID",
  "CompanyTenantContactID", "TenantBillingAddressID", "InActive") VALUES
  (871, 851, 'Shop 1', 'HR001', 'E1', 861, NULL, false),
  (872, 851, 'Shop 2', 'HR002', 'E1', NULL, 866, false),
  (873, 851, 'Old shop', NULL, 'E1', NULL, NULL, true),
  (874, 852, NULL, 'QF001', 'E1', NULL, NULL, false),
  (875, 851, 'Shop 3', NULL, 'E1', NULL, NULL, false);
INSERT INTO "WebServiceLog" ("FormCaption", "ActionName", "RecordID", "Result") VALUES
  ('Company Details', 'Create Tenant', 871, 0), ('Company Details', 'Create Tenant', 872, 0);
INSERT INTO "LU_Segment" ("SegmentID", "SegmentDescription") VALUES (1, 'Account'), (2, 'Debtor');
)SQL";

// Shared fixture of the tests here. It loads the rows above into the database, makes the company
// forms known by class name so that OpenOn() can ask for one, and logs in a user of level 1.
class CompanyDebtorsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kData));
    RegisterCompanyForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    // The class name goes before the base fixture takes down what SetUp() of the base had built,
    // the reverse of the order in which they were set up.
    UnregisterFormClass(QStringLiteral("TCompanyDetailsFrm"));
    RecordFormTest::TearDown();
  }
  TCompanyDetailsFrm *OpenOn(int companyId) {
    return Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), companyId);
  }
  // The setting is stored as text and unchecked, so a case can pass a segment that does not exist
  // or a word that is no number.
  void DebtorSegment(const char *segment) const {
    Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" (\"SectionName\", \"SettingName\", \"UserID\", "
                       "\"SettingValue\") VALUES ('Application', 'AccountDebtorSegmentID', 1, $1)"),
        {SqlParam::Text(QByteArray(segment))});
  }
  // The debtor segment's values as "code:description:tenant:inactive", by code.
  QString DebtorValues() const {
    // concat_ws leaves NULL parts out without a blank between the colons, and writes a boolean as
    // t or f. Debtor 872 made inactive therefore reads "HR002:Shop 2:872:t", and a value tied to
    // no debtor would have three parts instead of four.
    return Scalar(QStringLiteral(
        "SELECT string_agg(concat_ws(':', \"AccountSegmentCode\", \"AccountSegmentDesc\", \"CompanyTenantID\", "
        "\"Inactive\"), ' ' ORDER BY \"AccountSegmentCode\") FROM \"LU_AccountSegment\" WHERE \"SegmentID\" = 2"));
  }
  // A history list's rows, their fields joined by '|', the rows by '/'.
  static QString Listed(TADOStoredProc &list, std::initializer_list<const char16_t *> fields) {
    // Walks the list itself, so its cursor is at the end afterwards. A field without a value adds
    // an empty string and keeps its place: the credit note without a reference gives "SI-2|Credit
    // Note||-11.00". A list without rows gives an empty string.
    QStringList rows;
    for (list.First(); !list.Eof(); list.Next()) {
      QStringList shown;
      for (const char16_t *field : fields)
        shown << list.FieldByName(field).AsString();
      rows << shown.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('/'));
  }
  // Turns the database's refusal into its message, so that a test can compare success and failure
  // alike: an empty string means that the call raised no error.
  QString SyncDebtors() const {
    try {
      MainDM->ADOConnection->Exec(QStringLiteral("SELECT \"Account_SyncDebtor\"()"));
    } catch (const Exception &e) {
      return e.Message();
    }
    return {};
  }
};

// --- the debtor segment ----------------------------------------------------------------

struct SyncCase {
  const char *label;
  // Runs after the fixture's rows are in and before the first sync; an empty string leaves those
  // rows as they are.
  const char *before; // SQL run first
  const char *values; // the debtor segment afterwards
};

class DebtorSegmentSyncTest : public CompanyDebtorsTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(DebtorSegmentSyncTest, FollowsTheDebtors) {
  // Segment 2 is the one DebtorValues() reads, so the setting and that query have to name the same
  // number.
  DebtorSegment("2");
  Sql(QString::fromUtf8(GetParam().before));
  EXPECT_EQ(SyncDebtors(), QString());
  // The whole segment is compared, not just the value the case is about, so a value added or lost
  // by the way fails the case too.
  EXPECT_EQ(DebtorValues(), QString::fromUtf8(GetParam().values));
  // A second run changes nothing.
  EXPECT_EQ(SyncDebtors(), QString());
  EXPECT_EQ(DebtorValues(), QString::fromUtf8(GetParam().values));
}

// Debtors 873 and 875 have no code and get no value; 874 has no name, so its value carries the
// company's. Value 901 is taken over in two ways: by its code when no debtor holds it, and by its
// debtor when the code has changed, as OLD01 becomes HR001 for 871. For 873, which has no code,
// OLD03 stays but turns inactive. When 874 is given the code HR001, that value stays with 871 and
// 874 gets none.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebtorSegmentSyncTest,
    ::testing::Values(
        SyncCase{"each_coded_debtor_gets_a_value", "",
                 "HR001:Shop 1:871:f HR002:Shop 2:872:f QF001:Quay Foods:874:f"},
        SyncCase{"a_free_value_of_the_code_is_taken_over",
                 R"(INSERT INTO "LU_AccountSegment" VALUES (901, 2, 'HR001', 'Typed by hand', true, NULL))",
                 "HR001:Shop 1:871:f HR002:Shop 2:872:f QF001:Quay Foods:874:f"},
        SyncCase{"a_renamed_and_recoded_debtor_changes_its_value",
                 R"(INSERT INTO "LU_AccountSegment" VALUES (901, 2, 'OLD01', 'Former name', false, 871))",
                 "HR001:Shop 1:871:f HR002:Shop 2:872:f QF001:Quay Foods:874:f"},
        SyncCase{"a_debtor_that_lost_its_code_leaves_an_inactive_value",
                 R"(INSERT INTO "LU_AccountSegment" VALUES (901, 2, 'OLD03', 'Old shop', false, 873))",
                 "HR001:Shop 1:871:f HR002:Shop 2:872:f OLD03:Old shop:873:t QF001:Quay Foods:874:f"},
        SyncCase{"a_code_held_by_another_debtors_value_is_left_to_it",
                 R"(UPDATE "CompanyTenant" SET "DebtorID" = 'HR001' WHERE "CompanyTenantID" = 874)",
                 "HR001:Shop 1:871:f HR002:Shop 2:872:f"},
        SyncCase{"an_inactive_debtor_has_an_inactive_value",
                 R"(UPDATE "CompanyTenant" SET "InActive" = true WHERE "CompanyTenantID" = 872)",
                 "HR001:Shop 1:871:f HR002:Shop 2:872:t QF001:Quay Foods:874:f"},
        SyncCase{"other_segments_are_left_alone",
                 R"(INSERT INTO "LU_AccountSegment" VALUES (901, 1, 'HR001', 'Sales', false, NULL))",
                 "HR001:Shop 1:871:f HR002:Shop 2:872:f QF001:Quay Foods:874:f"}),
    [](const auto &info) { return std::string(info.param.label); });

struct NoSegmentCase {
  const char *label;
  const char *setting; // null: none stored
};

class DebtorSegmentMissingTest : public CompanyDebtorsTest, public ::testing::WithParamInterface<NoSegmentCase> {};

TEST_P(DebtorSegmentMissingTest, IsRefusedAndChangesNothing) {
  // A null setting stores no row at all, which is a different case from a stored "0".
  if (GetParam().setting)
    DebtorSegment(GetParam().setting);
  EXPECT_TRUE(SyncDebtors().contains(QStringLiteral("No debtor segment is set up"))) << SyncDebtors().toStdString();
  // The fixture puts no account segment values in, so a count of 0 shows that the refused call
  // left none behind.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_AccountSegment\"")), QStringLiteral("0"));
}

// The lookup table holds segments 1 and 2, so "5" is a proper number that names nothing, while
// "Debtor" is a segment's description where its number is wanted.
INSTANTIATE_TEST_SUITE_P(Cases, DebtorSegmentMissingTest,
                         ::testing::Values(NoSegmentCase{"none_stored", nullptr}, NoSegmentCase{"zero", "0"},
                                           NoSegmentCase{"a_segment_that_does_not_exist", "5"},
                                           NoSegmentCase{"not_a_number", "Debtor"}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the history dialog ----------------------------------------------------------------

struct LabelCase {
  const char *label;
  // Stored as the TenantLabel option, the word the program uses for a debtor.
  const char *tenantLabel;
  const char *caption;
};

class TenantHistoryCaptionTest : public CompanyDebtorsTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(TenantHistoryCaptionTest, NamesTheDebtorAsTheProgramDoes) {
  SetOption(QStringLiteral("TenantLabel"), QString::fromUtf8(GetParam().tenantLabel));
  // The options were read before the new label was stored; without reading them again the dialog
  // would be built with the old one.
  MainDM->ProgramOptions().Requery();
  // No debtor is loaded here: the caption has to be right from the constructor on.
  TTenantHistoryDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(GetParam().caption));
}

// The caption is the label, a blank and the word History. An empty label leaves the blank in
// front, and the second case holds the dialog to that.
INSTANTIATE_TEST_SUITE_P(Cases, TenantHistoryCaptionTest,
                         ::testing::Values(LabelCase{"debtor", "Debtor", "Debtor History"},
                                           LabelCase{"empty_keeps_its_blank", "", " History"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompanyDebtorsTest, HistoryOfADebtorWithoutAnyShowsSixEmptyTabsAndCloses) {
  TTenantHistoryDlg dlg;
  // Debtor 871 exists but has no history rows in the fixture, so the six lists have to open and
  // come back empty rather than stay closed.
  dlg.LoadTenant(871);
  EXPECT_EQ(dlg.CompanyTenantID(), 871);
  QStringList tabs;
  for (int i = 0; i < dlg.HistoryPC->count(); ++i)
    tabs << dlg.HistoryPC->tabText(i);
  EXPECT_EQ(tabs, (QStringList{QStringLiteral("Lease"), QStringLiteral("Jobs"), QStringLiteral("Sales Invoice"),
                               QStringLiteral("Schedule"), QStringLiteral("Contracts"), QStringLiteral("Survey")}));
  // Active and empty are checked apart, because a list that was never opened could pass for one
  // without rows. The object name in the message tells which of the six failed.
  for (TADOStoredProc *list : {dlg.LeaseSP, dlg.SalesInvoiceSP, dlg.JobSP, dlg.ScheduleSP, dlg.ContractSP, dlg.SurveySP}) {
    EXPECT_TRUE(list->Active()) << list->objectName().toStdString();
    EXPECT_EQ(list->RecordCount(), 0) << list->objectName().toStdString();
  }
  EXPECT_EQ(dlg.JobGrid->model()->columnCount(), 13) << "the colour columns are not shown";
  // The dialog is never shown in this test, so isVisible() would be false for its buttons in any
  // case; isHidden() tells whether the button itself was hidden.
  EXPECT_TRUE(dlg.TemplateOkBtn->isHidden());
  EXPECT_EQ(dlg.TemplateCancelBtn->text(), QStringLiteral("&Close"));
}

// The debtor's sale invoices, newest first: debtor 871 has two, 872 one.
struct DebtorInvoicesCase {
  const char *label;
  int debtor;
  const char *shown; // InvoiceNo|SaleInvoiceTypeDesc|Reference|TotalIncGST|PaidAmount|SaleInvoiceStatusDesc, '/'
};
// SI-2 of 1 December comes before SI-1 of 1 November. SI-3 is later than both but belongs to 872,
// so it must not appear for 871 although the three invoices share one company. Debtor 874 has none
// and expects the empty string that Listed() gives for no rows.
const DebtorInvoicesCase kDebtorInvoicesCases[] = {
    {"ItsOwnNewestFirst", 871, "SI-2|Credit Note||-11.00|0.00|New/SI-1|Invoice|Ref 1|110.00|55.50|Approved"},
    {"AnotherDebtorsOnly", 872, "SI-3|Invoice||22.00|0.00|New"},
    {"NoneForADebtorWithout", 874, ""},
};
class DebtorInvoicesTest : public CompanyDebtorsTest, public ::testing::WithParamInterface<DebtorInvoicesCase> {};

TEST_P(DebtorInvoicesTest, HistoryListsTheDebtorsSaleInvoices) {
  // The statuses may be in the database already, hence the conflict clause. The invoice types are
  // not inserted here: types 1 and 2 are expected to show as Invoice and Credit Note.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New'), (2, 'Approved')
ON CONFLICT DO NOTHING;
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceTypeID", "SaleInvoiceStatusID", "CompanyID",
                           "CompanyTenantID", "InvoiceDate", "Reference", "TotalExcGST", "GSTAmount", "TotalIncGST",
                           "PaidAmount") VALUES
  (881, 'SI-1', 1, 2, 851, 871, '2026-11-01', 'Ref 1', 100, 10, 110, 55.5),
  (882, 'SI-2', 2, 1, 851, 871, '2026-12-01', NULL, -10, -1, -11, 0),
  (883, 'SI-3', 1, 1, 851, 872, '2026-12-02', NULL, 20, 2, 22, 0);
)SQL"));
  TTenantHistoryDlg dlg;
  dlg.LoadTenant(GetParam().debtor);
  EXPECT_EQ(Listed(*dlg.SalesInvoiceSP, {u"InvoiceNo", u"SaleInvoiceTypeDesc", u"Reference", u"TotalIncGST",
                                         u"PaidAmount", u"SaleInvoiceStatusDesc"}),
            QString::fromLatin1(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, DebtorInvoicesTest, ::testing::ValuesIn(kDebtorInvoicesCases),
                         [](const auto &info) { return std::string(info.param.label); });

struct DebtorSurveysCase {
  const char *label;
  int debtor;
  // SurveyScheduleID|ReferenceNo|SurveyName|ScheduleName|SiteName|InActive, '/'
  const char *shown;
};
// Schedule 892 starts in September and comes before 891, which starts in January. The last field
// is True when either the schedule or its location is inactive: location 922 is inactive in the
// active schedule 891, and location 924 is active in the inactive schedule 893. The second field
// is blank because no reference number is stored.
const DebtorSurveysCase kDebtorSurveysCases[] = {
    {"EachSurveyOfItsSchedulesNewestFirst", 871,
     "892||Fire safety|Spring audit|Harbour Mall|False/891||Air quality|Yearly checks|Harbour Mall|False/"
     "891||Fire safety|Yearly checks|Quay Depot|True"},
    {"AnotherDebtorsOnly", 872, "893||Air quality|Depot audit|Quay Depot|True"},
    {"NoneForADebtorWithout", 874, ""},
};
class DebtorSurveysTest : public CompanyDebtorsTest, public ::testing::WithParamInterface<DebtorSurveysCase> {};

TEST_P(DebtorSurveysTest, HistoryListsTheDebtorsSurveys) {
  // A list row stands for one location, which joins a schedule to a survey and a site, so schedule
  // 891 with two locations gives two rows. Schedule 894 has no debtor and must turn up in none of
  // the three cases.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (901, 'Harbour Mall'), (902, 'Quay Depot');
INSERT INTO "Survey" ("SurveyID", "Name") VALUES (911, 'Fire safety'), (912, 'Air quality');
INSERT INTO "SurveySchedule" ("SurveyScheduleID", "ScheduleName", "StartDate", "EndDate", "CompanyTenantID",
                              "InActive") VALUES
  (891, 'Yearly checks', '2026-01-01', '2026-12-31', 871, false),
  (892, 'Spring audit', '2026-09-01', NULL, 871, false),
  (893, 'Depot audit', '2026-02-01', NULL, 872, true),
  (894, 'Nobody''s', '2026-03-01', NULL, NULL, false);
INSERT INTO "SurveyScheduleLocation" ("SurveyScheduleLocationID", "SurveyScheduleID", "SurveyID", "SiteID",
                                      "InActive") VALUES
  (921, 891, 912, 901, false), (922, 891, 911, 902, true), (923, 892, 911, 901, false),
  (924, 893, 912, 902, false), (925, 894, 911, 901, false);
)SQL"));
  TTenantHistoryDlg dlg;
  dlg.LoadTenant(GetParam().debtor);
  EXPECT_EQ(Listed(*dlg.SurveySP,
                   {u"SurveyScheduleID", u"ReferenceNo", u"SurveyName", u"ScheduleName", u"SiteName", u"InActive"}),
            QString::fromLatin1(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, DebtorSurveysTest, ::testing::ValuesIn(kDebtorSurveysCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompanyDebtorsTest, ADebtorsHistoryIsRefusedBeforeLogin) {
  // A connection of its own that has not logged in. The function is called on it directly, without
  // the dialog, so the refusal has to come from the database.
  auto stranger = ClientNotLoggedIn();
  EXPECT_THROW(stranger->Exec(QStringLiteral("SELECT * FROM \"CompanyTenant_History_SalesInvoice\"(871)")),
               EDatabaseError);
}

TEST_F(CompanyDebtorsTest, HistoryActionOpensTheCurrentDebtorsHistory) {
  TCompanyDetailsFrm *form = OpenOn(851);
  ASSERT_NE(form, nullptr);
  TCompanyTenantsPage &page = *form->TenantsPage;
  form->DetailsPageControl->setCurrentWidget(page.TenantTS);
  ASSERT_TRUE(page.CompanyTenantSP->Locate(QStringLiteral("CompanyTenantID"), 872));
  EXPECT_EQ(page.TenantHistoryAction->toolTip(), QStringLiteral("View History"));
  // No debtor has this key, so the last check fails if the dialog never opened.
  int shown = -1;
  // Reads the debtor while the dialog is open and then closes it; shown is set through the
  // reference.
  auto closer = OnNextModal<TTenantHistoryDlg>([&](TTenantHistoryDlg &dlg) {
    shown = dlg.CompanyTenantID();
    dlg.TemplateCancelBtn->click();
  });
  closer->start();
  // A modal dialog holds this call until it is closed, so the closer has to be waiting before the
  // action is triggered.
  page.TenantHistoryAction->trigger();
  EXPECT_EQ(shown, 872);
}

// --- the debtors on the form -----------------------------------------------------------

TEST_F(CompanyDebtorsTest, PostedContactOrAddressShowsItsDebtorsMarkWithoutAReRead) {
  TCompanyDetailsFrm *form = OpenOn(851);
  ASSERT_NE(form, nullptr);
  TCompanyTenantsPage &page = *form->TenantsPage;
  form->DetailsPageControl->setCurrentWidget(page.TenantTS);
  Edit(*form);
  // Asks by debtor key, with no requery between the posts and the question, so a mark seen here
  // was put on the rows already read.
  const auto updated = [&](int tenant) {
    return page.CompanyTenantSP->Lookup(QStringLiteral("CompanyTenantID"), {tenant}, QStringLiteral("Updated")).toBool();
  };
  // The mark has to be off at first, or the check after the post would prove nothing.
  ASSERT_FALSE(updated(871));
  // Contact 861 is the contact of debtor 871 alone; 872 has none, so the post must mark the first
  // and leave the second.
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), 861));
  form->CompanyContactSP->Edit();
  form->CompanyContactSP->FieldByName(u"PhoneNo").SetValue(QStringLiteral("02 5550 1234"));
  form->CompanyContactSP->Post();
  EXPECT_TRUE(updated(871));
  EXPECT_FALSE(updated(872));
  // Address 866 is the billing address of 872, which was unmarked until now, so its mark can come
  // only from this post.
  ASSERT_TRUE(form->CompanyAddressSP->Locate(QStringLiteral("CompanyAddressID"), 866));
  form->CompanyAddressSP->Edit();
  form->CompanyAddressSP->FieldByName(u"Address").SetValue(QStringLiteral("2 Quay St"));
  form->CompanyAddressSP->Post();
  EXPECT_TRUE(updated(872));
  // Drops the edits and takes the form out of its edit state before the fixture is torn down.
  Cancel(*form);
}

struct ColourCase {
  const char *label;
  int tenant;
  const char *field;
  // An invalid colour stands for the grid's button colour, taken from its palette when the test
  // runs.
  QColor background; // before lightening, for the coloured rows
  bool lightened;
};

class TenantColourTest : public CompanyDebtorsTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(TenantColourTest, ShowsWhatTheDebtorIs) {
  const ColourCase &c = GetParam();
  TCompanyDetailsFrm *form = OpenOn(851);
  ASSERT_NE(form, nullptr);
  TCompanyTenantsPage &page = *form->TenantsPage;
  form->DetailsPageControl->setCurrentWidget(page.TenantTS);
  // The read-only columns are those of the current debtor, as the grid paints them.
  ASSERT_TRUE(page.CompanyTenantSP->Locate(QStringLiteral("CompanyTenantID"), c.tenant));
  const auto *model = qobject_cast<TDataSetModel *>(page.TenantGrid->model());
  const int column = model->ColumnOf(QString::fromLatin1(c.field));
  ASSERT_GE(column, 0);
  // Record numbers count from 1 and rows from 0.
  const TCellColours colours = page.TenantColours(page.CompanyTenantSP->RecNo() - 1, column);
  EXPECT_EQ(colours.Text, QColor(Qt::black));
  // Three outcomes in order: the case's colour lightened by the form, the case's colour as it is,
  // or, for a case without a valid colour, the palette's button colour.
  const QColor expected = c.lightened ? form->LightenColor(c.background)
                          : c.background.isValid() ? c.background
                                                   : page.TenantGrid->palette().color(QPalette::Button);
  EXPECT_EQ(colours.Background, expected);
}

// Debtor 873 is inactive, 871 has a log row with result 0, and 875 is active without a log row.
// For 875 the column decides: a cell that can be edited is white, a read-only one grey.
INSTANTIATE_TEST_SUITE_P(
    Cases, TenantColourTest,
    ::testing::Values(ColourCase{"inactive_orange", 873, "CompanyTenant", QColor(255, 128, 64), true},
                      ColourCase{"transmitted_green", 871, "CompanyTenant", QColor(0, 128, 0), true},
                      ColourCase{"read_only_cell_of_a_new_debtor_grey", 875, "CustomerNumber", QColor(), false},
                      ColourCase{"editable_cell_of_a_new_debtor_white", 875, "CompanyTenant", QColor(Qt::white),
                                 false}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompanyDebtorsTest, LookupCellsOfADebtorShareItsRowColour) {
  TCompanyDetailsFrm *form = OpenOn(851);
  ASSERT_NE(form, nullptr);
  TCompanyTenantsPage &page = *form->TenantsPage;
  form->DetailsPageControl->setCurrentWidget(page.TenantTS);
  // The current row is another one: the transmitted debtor shows its own colour.
  ASSERT_TRUE(page.CompanyTenantSP->Locate(QStringLiteral("CompanyTenantID"), 875));
  const auto *model = qobject_cast<TDataSetModel *>(page.TenantGrid->model());
  ASSERT_TRUE(page.CompanyTenantSP->Locate(QStringLiteral("CompanyTenantID"), 871));
  // The cursor visits 871 just to learn its row and then goes back to 875. RowOf() turns the
  // record's position into the row of the grid's model.
  const int row = model->RowOf(page.CompanyTenantSP->RecNo() - 1);
  ASSERT_TRUE(page.CompanyTenantSP->Locate(QStringLiteral("CompanyTenantID"), 875));
  const QRect contact =
      page.TenantGrid->visualRect(model->index(row, model->ColumnOf(QStringLiteral("CompanyTenantContactID"))));
  ASSERT_TRUE(contact.isValid());
  // Looks at what was painted and not at the colour rule, since a lookup cell could be drawn in
  // another colour than the rule gives. The point lies three pixels inside the cell's corner.
  const QImage cells = page.TenantGrid->viewport()->grab().toImage();
  EXPECT_EQ(QColor(cells.pixel(contact.topLeft() + QPoint(3, 3))), form->LightenColor(QColor(0, 128, 0)));
}

struct LeaveColourCase {
  const char *label;
  const char *date; // of the row
  QColor background; // before lightening
};

class LeaveColourTest : public CompanyDebtorsTest, public ::testing::WithParamInterface<LeaveColourCase> {};

TEST_P(LeaveColourTest, GreenForEntitlementsRedForWholeHoursTaken) {
  // One contact gets an entitlement of 20 hours and two leaves taken, of 8 hours and of half an
  // hour, on three different dates, so that a date picks out one row.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_LeaveType" ("LeaveTypeID", "LeaveTypeDesc") VALUES (891, 'Annual');
INSERT INTO "CompanyContactLeave" ("CompanyContactLeaveID", "CompanyContactID", "StartDate", "LeaveTypeID", "Hours")
  VALUES (892, 861, '2026-01-01', 891, 20);
INSERT INTO "CompanyContactLeaveTaken" ("CompanyContactLeaveTakenID", "CompanyContactID", "LeaveDate", "LeaveTypeID",
  "Hours") VALUES (893, 861, '2026-02-01', 891, 8), (894, 861, '2026-03-01', 891, 0.5);
)SQL"));
  TCompanyDetailsFrm *form = OpenOn(851);
  ASSERT_NE(form, nullptr);
  TCompanyContactRegisters &pages = *form->ContactRegisters;
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), 861));
  // The leave list is asked for once the contact is current; the other way round it would not be
  // the leave of 861 that is read.
  pages.RefreshLeave();
  ASSERT_TRUE(pages.LeaveSP->Locate(QStringLiteral("LeaveDate"), QDateTime::fromString(QString::fromLatin1(GetParam().date),
                                                                                         Qt::ISODate)));
  const int row = pages.LeaveSP->RecNo() - 1;
  auto *colours = dynamic_cast<TRowColours *>(pages.LeaveGrid->itemDelegate());
  ASSERT_NE(colours, nullptr);
  // Asks the grid's delegate for the style it would paint with, so nothing has to be drawn.
  const QStyleOptionViewItem style = colours->Style(pages.LeaveGrid->model()->index(row, 0));
  EXPECT_EQ(style.backgroundBrush.color(), form->LightenColor(GetParam().background));
  EXPECT_EQ(style.palette.color(QPalette::Text), QColor(Qt::black));
  EXPECT_TRUE(style.font.bold()) << "the current row";
}

// The half hour is leave taken like the 8 hours, yet it is expected in green like the entitlement:
// red starts with a whole hour.
INSTANTIATE_TEST_SUITE_P(Cases, LeaveColourTest,
                         ::testing::Values(LeaveColourCase{"entitlement", "2026-01-01T00:00:00", QColor(Qt::green)},
                                           LeaveColourCase{"eight_hours_taken", "2026-02-01T00:00:00", QColor(Qt::red)},
                                           LeaveColourCase{"half_an_hour_taken_is_no_whole_hour",
                                                           "2026-03-01T00:00:00", QColor(Qt::green)}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the Services caption ----------------------------------------------------------------

TEST_F(CompanyDebtorsTest, ServicesCaptionCountsRegionsAndSuppliersAsTheyComeAndGo) {
  // One region and one supplier of company 851, which the caption adds up to 2.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_Region" ("RegionID", "RegionDesc") VALUES (881, 'North') ON CONFLICT DO NOTHING;
INSERT INTO "CompanyRegion" ("CompanyRegionID", "CompanyID", "RegionID") VALUES (882, 851, 881);
INSERT INTO "CompanySupplier" ("CompanySupplierID", "CompanyID", "SupplierCompanyID") VALUES (883, 851, 852);
)SQL"));
  TCompanyDetailsFrm *form = OpenOn(851);
  ASSERT_NE(form, nullptr);
  TCompanyServicesPage &page = *form->ServicesPage;
  form->DetailsPageControl->setCurrentWidget(page.ServiceTab);
  const auto caption = [&] { return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(page.ServiceTab)); };
  EXPECT_EQ(caption(), QStringLiteral("Services (2)"));
  Edit(*form);
  // The new region is not posted yet and counts already: 2 regions and 1 supplier make 3.
  // Cancelling it takes the count back to 2.
  page.Regions->NewAction->trigger();
  EXPECT_EQ(caption(), QStringLiteral("Services (3)"));
  page.CompanyRegionSP->Cancel();
  EXPECT_EQ(caption(), QStringLiteral("Services (2)"));
  page.SupplierSP->First();
  // Leaves 1 region and no supplier. The deletion belongs to the form's edit, so cancelling the
  // form brings the supplier back and the count to 2.
  page.SupplierSP->Delete();
  EXPECT_EQ(caption(), QStringLiteral("Services (1)"));
  Cancel(*form);
  EXPECT_EQ(caption(), QStringLiteral("Services (2)"));
}

} // namespace

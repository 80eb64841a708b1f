// The service-type picker on a real list: where it opens, what typing in
// either box leaves (active service types only, fragments anywhere, quotes
// in the text), OK on an empty result, and the code box following its
// column.

#include "JobsFixture.h"

#include "ADODataSet.h"
#include "DlgServiceTypeSelect.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using ::PrintTo;

// The rows are chosen to tell the filters apart: 2 and 3 share "ELEC" and "Electrical" but only 2
// is active, and 4 has a quote in both its code and its description.
class ServiceTypeSelectDlgTest : public JobsTest {
protected:
  void SetUp() override {
    JobsTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc", "ItemID", "InActive") VALUES
  (1, 'Air Conditioning', 'HVAC-01', false),
  (2, 'Electrical Repairs', 'ELEC-01', false),
  (3, 'Old Electrical', 'ELEC-99', true),
  (4, 'O''Brien Plumbing', 'PL-O''B', false),
  (5, 'Plumbing', 'PLUMB', false);
)SQL"));
  }
  // The keys the list shows, in order.
  static QList<int> Shown(TServiceTypeSelectDlg &dlg) {
    QList<int> keys;
    TDataSet &list = *dlg.ServiceTypeSP;
    for (int row = 0; row < list.RecordCount(); ++row)
      keys << list.ValueAt(row, list.FieldByName(u"ServiceTypeID").Index()).toInt();
    // Sorting by key makes the result independent of the list's own order, so these tests check
    // which rows are shown, not how they are arranged.
    std::sort(keys.begin(), keys.end());
    return keys;
  }
};

TEST_F(ServiceTypeSelectDlgTest, OpensOnEveryServiceTypeAndTheCallersOne) {
  TServiceTypeSelectDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Please select a service type..."));
  EXPECT_EQ(Shown(dlg), (QList<int>{1, 2, 3, 4, 5}));
  dlg.SetServiceTypeID(3);
  EXPECT_EQ(dlg.GetServiceTypeID(), 3) << "an inactive service type is shown and selected";
  const QStringList captions{dlg.ServiceTypeGrid->model()->headerData(0, Qt::Horizontal).toString(),
                             dlg.ServiceTypeGrid->model()->headerData(1, Qt::Horizontal).toString()};
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Code"), QStringLiteral("Service Type")}));
}

TEST_F(ServiceTypeSelectDlgTest, AKeyItDoesNotHoldLeavesTheFirstRow) {
  TServiceTypeSelectDlg dlg;
  dlg.SetServiceTypeID(5);
  // Key 5 was selected first, so ending on record 1 shows that the unknown key moved the selection
  // rather than left it alone.
  dlg.SetServiceTypeID(999);
  EXPECT_EQ(dlg.ServiceTypeSP->RecNo(), 1);
}

// The keys in shown must be ascending, because they are compared with the sorted result of Shown.
struct ServiceTypeSearchCase {
  const char *label;
  const char *code;
  const char *description;
  QList<int> shown;
};

// Code "01" is found in HVAC-01 and ELEC-01 but not in ELEC-99, giving 1 and 2. Code "ELEC" fits 2
// and 3, and 3 drops out as inactive. "PL" without its spaces fits PL-O'B and PLUMB, giving 4 and
// 5.
const ServiceTypeSearchCase kSearchCases[] = {
    {"DescriptionFragmentAnywhere", "", "lect", {2}},
    {"CodeFragmentAnywhere", "01", "", {1, 2}},
    {"BothBoxesTogether", "ELEC", "Repairs", {2}},
    {"TypingHidesInactiveOnes", "ELEC", "", {2}},
    {"AQuoteInTheDescription", "", "O'Brien", {4}},
    {"AQuoteInTheCode", "'B", "", {4}},
    {"SpacesAroundAreIgnored", "  PL  ", "", {4, 5}},
    {"NothingMatches", "", "Gardening", {}},
    {"EmptiedBoxesStillHideInactiveOnes", "", "", {1, 2, 4, 5}},
};

class ServiceTypeSearchTest : public ServiceTypeSelectDlgTest, public ::testing::WithParamInterface<ServiceTypeSearchCase> {};

TEST_P(ServiceTypeSearchTest, ListsWhatBothBoxesMatch) {
  const ServiceTypeSearchCase &c = GetParam();
  TServiceTypeSelectDlg dlg;
  dlg.show();
  // Typed into the boxes as a user does; the last case types and clears.
  QTest::keyClicks(dlg.CodeSearchEdit, QStringLiteral("x"));
  // Typing and clearing a letter makes every case a search, even the one with two empty texts.
  // That one lists 1, 2, 4 and 5, whereas an untouched dialog also lists the inactive 3.
  dlg.CodeSearchEdit->clear();
  QTest::keyClicks(dlg.CodeSearchEdit, QString::fromUtf8(c.code));
  QTest::keyClicks(dlg.ServiceTypeSearchEdit, QString::fromUtf8(c.description));
  EXPECT_EQ(Shown(dlg), c.shown);
  // With rows left, the dialog's key must be that of the list's current record; with none it is 0.
  EXPECT_EQ(dlg.GetServiceTypeID(), c.shown.isEmpty() ? 0 : dlg.ServiceTypeSP->FieldByName(u"ServiceTypeID").AsInteger());
}

// The label becomes part of the test's name, so GoogleTest needs it unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ServiceTypeSearchTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ServiceTypeSelectDlgTest, OkOnAnEmptyResultSaysSoAndStaysOpen) {
  TServiceTypeSelectDlg dlg;
  dlg.show();
  QTest::keyClicks(dlg.ServiceTypeSearchEdit, QStringLiteral("Gardening"));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Please choose a service type"));
  dlg.TemplateOkBtn->click();
  // A result of 0 is also what a rejected dialog has, so it is the visibility that shows the
  // dialog stayed open.
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), 0);
}

TEST_F(ServiceTypeSelectDlgTest, OkOnARowGivesItsKeyAndCancelNothing) {
  {
    TServiceTypeSelectDlg dlg;
    dlg.SetServiceTypeID(5);
    dlg.show();
    dlg.TemplateOkBtn->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.GetServiceTypeID(), 5);
  }
  TServiceTypeSelectDlg dlg;
  dlg.SetServiceTypeID(5);
  dlg.show();
  dlg.TemplateCancelBtn->click();
  EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
}

TEST_F(ServiceTypeSelectDlgTest, TheCodeBoxFollowsItsColumn) {
  TServiceTypeSelectDlg dlg;
  dlg.show();
  QHeaderView *header = dlg.ServiceTypeGrid->horizontalHeader();
  header->resizeSection(0, 150);
  // The box is two pixels wider than its column: 150 gives 152, and later 120 gives 122.
  EXPECT_EQ(dlg.CodeCol->width(), 152);
  // moveSection takes visual positions while resizeSection takes the logical column, so section 0
  // below is still the code column after the move.
  header->moveSection(0, 1);
  EXPECT_EQ(dlg.CodeColTag(), 1);
  // Pending layout events have to run before the boxes' x positions are compared.
  QApplication::processEvents();
  EXPECT_GT(dlg.CodeCol->x(), dlg.ServiceTypeCol->x()) << "the code box went right with its column";
  header->resizeSection(0, 120);
  EXPECT_EQ(dlg.CodeCol->width(), 122);
  header->moveSection(1, 0);
  EXPECT_EQ(dlg.CodeColTag(), 0);
  QApplication::processEvents();
  EXPECT_LT(dlg.CodeCol->x(), dlg.ServiceTypeCol->x());
}

} // namespace

// The assisted-living site property form on a real server: a property
// typed and saved active, or cancelled leaving nothing; its tenants listed
// with their latest rents; a tenant and a property opened from each other's
// lease grids.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "FrmALSiteProperty.h"
#include "FrmALTenant.h"
#include "PgResult.h"
#include "ScriptedMessages.h"
#include "TenantLeasePage.h"
#include "Utf8.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One tenant, 801, holds one lease, 821, on property 811. The lease has two rents, 900 from
// January and 950 from July, so a list that took the first rent, or gave a row for each rent,
// would fail the last test.
const char *const kPropertyData = R"SQL(
INSERT INTO "Tenant" ("TenantID", "FirstName", "LastName") VALUES (801, 'Gil', 'Gray');
INSERT INTO "SiteProperty" ("SitePropertyID", "SitePropertyName") VALUES (811, 'Unit 9');
INSERT INTO "TenantLease" ("TenantLeaseID", "TenantID", "SitePropertyID", "LeaseStartDate") VALUES
  (821, 801, 811, '2025-01-01');
INSERT INTO "TenantLeaseRent" ("TenantLeaseRentID", "TenantLeaseID", "ChangeDate", "Rent") VALUES
  (831, 821, '2025-01-01', 900), (832, 821, '2025-07-01', 950);
)SQL";

class TenantSitePropertyTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kPropertyData));
    RegisterTenantForms();
    LogIn(S("carer"), S("Secret-1"), 1);
  }
  void TearDown() override {
    // A form that another form's action opens never passes through Open in the test body.
    // Maintenance forms still among the application's top-level widgets are therefore put into
    // forms here, before the base TearDown runs.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<TProjectTemplateMaintenanceFrm *>(w))
        forms.emplace_back(w);
    UnregisterFormClass(S("TALTenantFrm"));
    UnregisterFormClass(S("TALSitePropertyFrm"));
    RecordFormTest::TearDown();
  }
  // Joins the messages shown so far with '|', so that a failed assertion prints what the form told
  // the user.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Finds a form by type, key and visibility together. A form that was closed but not yet deleted
  // does not count, and nullptr means that none is on screen.
  template <class Form> static Form *Showing(qint64 key) {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *form = qobject_cast<Form *>(w); form && form->PrimaryID == key && form->isVisible())
        return form;
    return nullptr;
  }
};

struct PropertyNewCase {
  const char *label;
  bool save;
  // The expected count of matching rows, as text because it is compared with what Scalar returns.
  const char *stored;
};

class TenantSitePropertyNewTest : public TenantSitePropertyTest,
                                  public ::testing::WithParamInterface<PropertyNewCase> {};

TEST_P(TenantSitePropertyNewTest, APropertyTypedIsSavedActiveOrLeavesNothing) {
  const PropertyNewCase &c = GetParam();
  auto *form = Open<TALSitePropertyFrm>(S("TALSitePropertyFrm"));
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  auto *name = form->findChild<QLineEdit *>(S("SitePropertyNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  QTest::keyClicks(name, S("Villa 7"));
  // Tab takes the focus off the edit, so the typed name is left as a user leaves it before Save or
  // Cancel is called.
  QTest::keyClick(name, Qt::Key_Tab);
  (c.save ? Save : Cancel)(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The row has to be active and unlocked to be counted, so a save that left its record lock
  // behind would give 0 instead of 1.
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"SiteProperty\" WHERE \"SitePropertyName\" = 'Villa 7' "
                     "AND NOT \"InActive\" AND \"RecordLockedBy\" IS NULL")),
            QString::fromLatin1(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Roads, TenantSitePropertyNewTest,
                         ::testing::Values(PropertyNewCase{"Saved", true, "1"},
                                           PropertyNewCase{"Cancelled", false, "0"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The property lists its tenant at the latest rent and opens the tenant;
// the tenant's lease opens the property.
TEST_F(TenantSitePropertyTest, ATenantAndItsPropertyOpenEachOther) {
  auto *property = Open<TALSitePropertyFrm>(S("TALSitePropertyFrm"), 811);
  ASSERT_NE(property, nullptr);
  TDataSet &tenants = *property->PropertyTenantsSP;
  // A single row although the lease has two rents: the list goes by tenant, not by rent change.
  ASSERT_EQ(tenants.RecordCount(), 1);
  EXPECT_EQ(tenants.FieldByName(u"TenantName").AsString() + S("|") +
                QString::number(tenants.FieldByName(u"Rent").AsCurrency().ToDouble()),
            S("Gil Gray|950"));
  property->OpenTenantAction->trigger();
  TALTenantFrm *tenant = Showing<TALTenantFrm>(801);
  ASSERT_NE(tenant, nullptr) << Said();
  // Closed first so that the final check cannot find this same form still visible; 811 must be
  // shown anew from the tenant's lease.
  property->close();
  tenant->LeasePage->OpenPropertyAction->trigger();
  EXPECT_NE(Showing<TALSitePropertyFrm>(811), nullptr) << Said();
}

} // namespace

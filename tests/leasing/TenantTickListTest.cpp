// The tenant's types, branches and campaigns on a real server: a ticked
// entry writes its link row in the edit, kept by Save and removed by
// Cancel; an inactive entry the tenant lacks cannot be ticked; in browse
// nothing changes; a list without entries is not shown.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "CheckList.h"
#include "FrmALTenant.h"
#include "PgResult.h"
#include "ScriptedMessages.h"
#include "Utf8.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Types 1 (active) and 2 (inactive); branch 1; no campaigns. Tenant 901
// has type 1.
const char *const kTickData = R"SQL(
INSERT INTO "LU_TenantType" ("TenantTypeID", "TenantTypeDesc", "InActive") VALUES (1, 'Independent', false),
  (2, 'Retired kind', true), (3, 'Respite', false);
INSERT INTO "LU_TenantBranch" ("TenantServiceBranchID", "TenantServiceBranchDesc") VALUES (1, 'North');
INSERT INTO "Tenant" ("TenantID", "FirstName", "LastName") VALUES (901, 'Hal', 'Hill');
INSERT INTO "TenantTenantType" ("TenantTenantTypeID", "TenantID", "TenantTypeID") VALUES (911, 901, 1);
)SQL";

class TenantTickListTest : public RecordFormTest {
protected:
  // The rows go in before any form opens, and the form class is registered before the test asks
  // for it by name.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kTickData));
    RegisterTenantForms();
    LogIn(S("carer"), S("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(S("TALTenantFrm"));
    RecordFormTest::TearDown();
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Gives the tenant's links as "types/branches". An aggregate over no rows is null, which concat
  // turns into empty text: type 1 without a branch reads "1/", and type 3 with branch 1 reads
  // "3/1".
  QString Links() const {
    return Scalar(S("SELECT concat((SELECT string_agg(\"TenantTypeID\"::text, ',' ORDER BY \"TenantTypeID\") "
                    "FROM \"TenantTenantType\" WHERE \"TenantID\" = 901), '/', (SELECT string_agg(\"ServiceBranchID\"::text, ',') "
                    "FROM \"TenantServiceBranch\" WHERE \"TenantID\" = 901))"));
  }
};

struct TickCase {
  const char *label;
  bool save;
  const char *links; // types / branches afterwards
};

class TenantTickTest : public TenantTickListTest, public ::testing::WithParamInterface<TickCase> {};

// One run through browse, edit and browse again. The same ticks are made in both cases, and just
// the closing Save or Cancel differs, so any difference in the stored links comes from that step.
TEST_P(TenantTickTest, TicksGoWithTheEditAndAnInactiveEntryIsNotTicked) {
  const TickCase &c = GetParam();
  TALTenantFrm *form = Open<TALTenantFrm>(S("TALTenantFrm"), 901);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->TenantTypes->IsTicked(1));
  // SetTicked tells of a refusal by returning false. Type 3 is active, so the refusal here is due
  // to browse alone.
  EXPECT_FALSE(form->TenantTypes->SetTicked(3, true)) << "browse";
  // isVisibleTo asks whether the panel would show if the form did, so the check does not depend on
  // the form being on screen.
  EXPECT_FALSE(form->findChild<QWidget *>(S("TenantCampaignPnl"))->isVisibleTo(form)) << "no campaigns";
  EXPECT_TRUE(form->findChild<QWidget *>(S("TenantBranchPnl"))->isVisibleTo(form));
  // Reads the tree afresh at each call, skipping hidden items, so the same lambda serves before
  // and after Edit.
  const auto shown = [form] {
    QStringList texts;
    for (int i = 0; i < form->TenantTypes->Tree->topLevelItemCount(); ++i)
      if (!form->TenantTypes->Tree->topLevelItem(i)->isHidden())
        texts << form->TenantTypes->Tree->topLevelItem(i)->text(0);
    return texts.join(S(","));
  };
  EXPECT_EQ(shown(), S("Independent")) << "browse: the tenant's own";
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Editing brings in the entries the tenant lacks. The inactive one is listed too, marked as such
  // and placed last, although its id 2 lies before Respite's 3.
  EXPECT_EQ(shown(), S("Independent,Respite,Retired kind (Inactive)"));
  EXPECT_FALSE(form->TenantTypes->SetTicked(2, true)) << "inactive";
  EXPECT_TRUE(form->TenantTypes->SetTicked(3, true)) << Said();
  // Unticking the type the tenant already had tests removal as well as adding: Save must leave
  // type 3 alone, and Cancel must bring type 1 back.
  EXPECT_TRUE(form->TenantTypes->SetTicked(1, false)) << Said();
  EXPECT_TRUE(form->TenantBranches->SetTicked(1, true)) << Said();
  (c.save ? Save : Cancel)(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Links(), QString::fromLatin1(c.links));
  // The form's own list must agree with the table: type 3 stays ticked after Save and is unticked
  // again after Cancel.
  EXPECT_EQ(form->TenantTypes->IsTicked(3), c.save);
}

INSTANTIATE_TEST_SUITE_P(Roads, TenantTickTest,
                         ::testing::Values(TickCase{"Saved", true, "3/1"}, TickCase{"Cancelled", false, "1/"}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace

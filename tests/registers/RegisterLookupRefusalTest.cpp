// A register whose lookup lists cannot be read says so in its own words and
// closes: the key and room type forms write "Open" with a capital, the site
// form leaves the full stop off.

#include "FrmKeyDetail.h"
#include "FrmRoomType.h"
#include "FrmSiteDetails.h"
#include "RecordFormFixture.h"

namespace {

// The class name is the one the form is registered under, the lookup function is the database
// function its lists depend on, and the message is compared whole, punctuation included.
struct RegisterLookupCase {
  const char *label;
  const char *className;
  const char *lookupFunction;
  const char *message;
};

class RegisterLookupRefusalTest : public RecordFormTest, public ::testing::WithParamInterface<RegisterLookupCase> {
protected:
  // The test opens the forms by class name, so they are registered before it runs.
  void SetUp() override {
    RecordFormTest::SetUp();
    RegisterKeyForms();
    RegisterRoomTypeForms();
    RegisterSiteForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    for (const char *name : {"TKeyDetailFrm", "TRoomTypeFrm", "TSiteDetailsFrm"})
      UnregisterFormClass(QString::fromLatin1(name));
    RecordFormTest::TearDown();
  }
};

TEST_P(RegisterLookupRefusalTest, TheFormSaysItCanNotOpenItsLookupsAndCloses) {
  const QString function = QString::fromLatin1(GetParam().lookupFunction);
  const QString message = QString::fromLatin1(GetParam().message);
  // Both %1 marks take the same name. Once renamed, the function is not found when the form reads
  // its lists.
  Sql(QStringLiteral("ALTER FUNCTION \"%1\" RENAME TO \"%1_hidden\"").arg(function));
  messages.Expect(TMsgDlgType::mtError, message);
  auto *form = Open<TProjectTemplateMaintenanceFrm>(QString::fromLatin1(GetParam().className));
  // Renamed back before the first ASSERT, which would leave the test early and keep the function
  // hidden.
  Sql(QStringLiteral("ALTER FUNCTION \"%1_hidden\" RENAME TO \"%1\"").arg(function));
  ASSERT_NE(form, nullptr);
  // The refused form is still returned, so it can be asked about its failure.
  EXPECT_TRUE(form->CreationFailed());
  EXPECT_EQ(messages.Texts(), QStringList{message});
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RegisterLookupRefusalTest,
    ::testing::Values(
        RegisterLookupCase{"Key", "TKeyDetailFrm", "CompanyContact_ListKeyContact", "Local lookup table can not Open."},
        RegisterLookupCase{"RoomType", "TRoomTypeFrm", "sa_Lookup_List", "Local lookup table can not Open."},
        RegisterLookupCase{"Site", "TSiteDetailsFrm", "LU_Region_All", "Local lookup table can not open"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace

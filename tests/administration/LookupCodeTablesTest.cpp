// The code tables kept only in lookup maintenance, and the columns the
// window shows of the others, on a real server: a new row starts with its
// defaults and is saved through the window's buttons, an asset system
// points at its group and category and a group in use is kept, and a user
// without the window's right changes none of them.

#include "LoginFixture.h"

#include "ADODataSet.h"
#include "DlgDynamicLookupMaintenance.h"
#include "LookupTables.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>

namespace lookup_code_tables {

QString S(const char *text) { return QString::fromLatin1(text); }

class LookupCodeTablesTest : public LoginFixture {
protected:
  static void Press(QPushButton *button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    button->click();
  }
  // The column of a page's grid captioned caption; -1 when there is none.
  static int Column(const QTableView *grid, const char *caption) {
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      if (grid->model()->headerData(c, Qt::Horizontal).toString() == S(caption))
        return c;
    return -1;
  }
};

// A new row of each table: its defaults, then saved with the description
// given, seen by others once saved.
struct NewRowCase {
  const char *caption;
  const char *name;
  const char *table;
  const char *description;
  // Fields and the text a new row holds in them.
  std::vector<std::pair<const char *, const char *>> defaults;
};

const NewRowCase kNewRows[] = {
    {"Asset System Category", "AssetSystemCategory", "LU_AssetSystemCategory", "AssetSystemCategory", {}},
    {"Asset System Group", "AssetSystemGroup", "LU_AssetSystemGroup", "GroupDesc", {{"InActive", "false"}}},
    {"Communication Type", "CommunicationType", "LU_CommunicationType", "CommunicationTypeDesc",
     {{"InActive", "false"}}},
    {"Income Frequency", "IncomeFrequency", "LU_IncomeFrequency", "IncomeFrequencyDesc", {{"InActive", "false"}}},
    {"Income Type", "IncomeType", "LU_IncomeType", "IncomeTypeDesc", {{"InActive", "false"}}},
    {"Property Type", "SitePropertyType", "LU_SitePropertyType", "SitePropertyTypeDesc", {{"InActive", "false"}}},
    {"Relationship Type", "RelationshipType", "LU_RelationshipType", "RelationshipTypeDesc", {{"InActive", "false"}}},
    {"Company Type", "CompanyType", "LU_CompType", "CompTypeDescription",
     {{"Supplier", "false"}, {"Trainer", "false"}, {"Owner", "false"}, {"InActive", "false"}}},
    {"Function", "Function", "LU_Function", "FunctionDesc",
     {{"Brano", "true"}, {"Requisition", "false"}, {"InActive", "false"}}},
    {"Contract Type", "ContractType", "LU_ContractType", "ContractTypeDesc",
     {{"Requisition", "false"}, {"InActive", "false"}}},
    {"Authorisation Type", "Authorisation", "LU_AuthorisationType", "AuthorisationTypeDesc",
     {{"Required", "false"}, {"Medical", "false"}}},
    {"Certificate", "Certificate", "LU_Certificate", "CertificateDesc", {{"QRCode", "false"}}},
    {"Purchase Invoice Status", "PurchaseInvoiceStatus", "LU_PurchaseInvoiceStatus", "PurchaseInvoiceStatusDesc",
     {{"InActiveInvoice", "false"}, {"InActive", "false"}}},
    {"Tax Code", "TaxCode", "LU_TaxCode", "Description", {{"DefaultRevenue", "false"}, {"Visible", "true"}}},
};

TEST_F(LookupCodeTablesTest, NewRowsStartWithTheirDefaultsAndAreSaved) {
  TDynamicLookupMaintenanceDlg dlg;
  for (const NewRowCase &c : kNewRows) {
    SCOPED_TRACE(c.caption);
    ASSERT_TRUE(dlg.GotoPage(S(c.caption)));
    TDataSet &rows = *dlg.TableDataSet(S(c.name));
    Press(dlg.NewBtn);
    ASSERT_EQ(rows.State(), TDataSetState::dsInsert);
    for (const auto &[field, text] : c.defaults)
      EXPECT_EQ(rows.FieldByName(S(field)).AsBoolean() ? S("true") : S("false"), S(text)) << field;
    rows.FieldByName(S(c.description)).SetValue(S("New ") + S(c.caption));
    Press(dlg.SaveBtn);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dlg.EditState, 0);
    EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"%1\" WHERE \"%2\" = $1").arg(S(c.table), S(c.description)),
                     {Text(S("New ") + S(c.caption))}),
              S("1"));
  }
}

// An asset system names its category and group from their own tables and
// shows their descriptions; a group in use is not deleted.
TEST_F(LookupCodeTablesTest, AnAssetSystemPointsAtItsGroupWhichIsThenKept) {
  Sql(S("INSERT INTO \"LU_AssetSystemGroup\" (\"AssetSystemGroupID\", \"GroupDesc\") VALUES (71, 'Hydraulics');"
        "INSERT INTO \"LU_AssetSystemCategory\" (\"AssetSystemCategoryID\", \"AssetSystemCategory\") "
        "VALUES (72, 'Essential')"));
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(S("Asset System")));
  TDataSet &systems = *dlg.TableDataSet(S("AssetSystem"));
  Press(dlg.NewBtn);
  systems.FieldByName(u"AssetSystemDesc").SetValue(S("Pumps"));
  systems.FieldByName(u"AssetSystemGroupID").SetValue(71);
  systems.FieldByName(u"AssetSystemCategoryID").SetValue(72);
  systems.FieldByName(u"RefCode").SetValue(S("HY-1"));
  Press(dlg.SaveBtn);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Scalar(S("SELECT concat_ws('|', \"AssetSystemGroupID\", \"AssetSystemCategoryID\", \"RefCode\") "
                     "FROM \"LU_AssetSystem\" WHERE \"AssetSystemDesc\" = 'Pumps'")),
            S("71|72|HY-1"));
  ASSERT_TRUE(systems.Locate(S("AssetSystemDesc"), S("Pumps")));
  const QTableView *grid = dlg.CurrentGridView;
  ASSERT_NE(grid, nullptr);
  const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : systems.RecNo() - 1;
  EXPECT_EQ(grid->model()->index(row, Column(grid, "Group")).data().toString(), S("Hydraulics"));
  EXPECT_EQ(grid->model()->index(row, Column(grid, "Category")).data().toString(), S("Essential"));

  ASSERT_TRUE(dlg.GotoPage(S("Asset System Group")));
  TDataSet &groups = *dlg.TableDataSet(S("AssetSystemGroup"));
  ASSERT_TRUE(groups.Locate(S("AssetSystemGroupID"), 71));
  messages.Expect(S("Delete selected record?"), mrYes);
  messages.Expect(TMsgDlgType::mtInformation, S("Can not delete selected record. Record is in use."));
  Press(dlg.DeleteBtn);
  messages.Clear();
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"LU_AssetSystemGroup\" WHERE \"AssetSystemGroupID\" = 71")), S("1"));
}

// The window's right decides on the server: a user denied it adds no row
// to any of the new tables, and a session before login reads none.
TEST_F(LookupCodeTablesTest, TheServerRefusesUsersWithoutTheRight) {
  auto clerk = OrdinaryClient(S("codes_clerk"), S("Clerk#2026"), {S("TMainFrm")});
  auto stranger = ClientNotLoggedIn();
  for (const char *table : {"LU_AssetSystemCategory", "LU_AssetSystemGroup", "LU_CommunicationType",
                            "LU_IncomeFrequency", "LU_IncomeType", "LU_SitePropertyType", "LU_RelationshipType"}) {
    SCOPED_TRACE(table);
    const auto column = [this, table](int number) {
      return Scalar(S("SELECT a.attname FROM pg_attribute a WHERE a.attrelid = $1::regclass AND a.attnum = $2::integer"),
                    {Text(S("\"%1\"").arg(S(table))), Int(number)});
    };
    const QString insert =
        S("INSERT INTO \"%1\" (\"%2\", \"%3\") VALUES ($1::integer, 'Code')").arg(S(table), column(1), column(2));
    EXPECT_EQ(FailureState(*clerk, insert, {Int(9001)}), S("42501"));
    EXPECT_EQ(FailureState(*dm->ADOConnection, insert, {Int(9002)}), QString());
  }
  for (const char *list : {"SysAdmin_ListIncomeType", "SysAdmin_ListAssetSystemGroup", "LU_AssetSystemGroup_All"})
    EXPECT_EQ(FailureState(*stranger, S("SELECT * FROM \"%1\"()").arg(S(list))), S("42501")) << list;
}

} // namespace lookup_code_tables

/*
 * Describes the plain lookup tables as data, so that one generic page can show and edit them
 * without code for each. MakeTables builds the descriptions: captions, list procedure, key,
 * columns, defaults for new rows and the field that must not be blank. Columns that show text from
 * another table name a list, and LookupLists holds those lists apart from the program's record
 * forms. Both collections are built on first use and shared from then on. Form actions have
 * several conditions between fields, so FormActionComplaints checks them instead of a single
 * required field.
 */
#include "LookupTables.h"

#include "DataSet.h"
#include "Field.h"
#include "Utf8.h"

namespace {

// The description column, a few flags and "Inactive": most tables.
TLookupTable Simple(const char *caption, const char *name, const char *table, const char *key,
                    const char *descField, const char *descCaption, const char *requiredText,
                    std::vector<TLookupColumn> more = {}) {
  // Name is also the ending of the list procedure: "AssetStatus" gives SysAdmin_ListAssetStatus.
  // The table name serves as NextIdName, from which new keys are drawn. The description field is
  // both the first column and the required one.
  TLookupTable t{.Caption = S(caption),
                 .Name = S(name),
                 .ListProcedure = S("SysAdmin_List") + S(name),
                 .Key = S(key),
                 .NextIdName = S(table),
                 .Columns = {{.Field = S(descField), .Caption = S(descCaption), .Width = 220}},
                 .Required = S(descField),
                 .RequiredText = S(requiredText)};
  // The extra columns follow the description in the order given, which is their order in the
  // table's column list. They can be moved out because more is this function's own copy.
  for (TLookupColumn &c : more)
    t.Columns.push_back(std::move(c));
  return t;
}

// A narrow column for a yes or no field. It names no list, so the value is shown as it is.
TLookupColumn Flag(const char *field, const char *caption) {
  return {.Field = S(field), .Caption = S(caption), .Width = 70};
}

// The field is spelled "InActive" and the caption "Inactive". Entries in Defaults have to use the
// field's spelling to reach this column.
TLookupColumn Inactive() { return Flag("InActive", "Inactive"); }

// Describes a column that stores the value of key and shows text from the same row of list. The
// name in list must be found in LookupLists(), or be "RecordForms", which is not among them.
TLookupColumn Listed(const char *field, const char *caption, const char *list, const char *key, const char *text,
                     int width = 160) {
  return {.Field = S(field), .Caption = S(caption), .Width = width, .List = S(list), .ListKey = S(key),
          .ListText = S(text)};
}

// Builds the tables in the order of their captions' appearance here. Defaults are set through
// t.back(), so each such line must directly follow the push_back of its own table; a table
// inserted between them would receive the wrong defaults.
std::vector<TLookupTable> MakeTables() {
  // A shared false value for the flag defaults, so that new rows start with a definite No instead
  // of null.
  const QVariant no(false);
  std::vector<TLookupTable> t;
  t.push_back(Simple("Asset Condition", "AssetCondition", "LU_AssetCondition", "AssetConditionID",
                     "AssetConditionDesc", "Asset Condition", "Asset Condition can not be blank.", {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  t.push_back(Simple("Asset Status", "AssetStatus", "LU_AssetStatus", "AssetStatusID", "AssetStatusDesc",
                     "Asset Status", "Asset Status can not be blank.", {Flag("Default", "Default"), Inactive()}));
  // Both flags of this table get a default. A flag added to a table's columns needs its own entry
  // here, because Simple sets none.
  t.back().Defaults = {{S("InActive"), no}, {S("Default"), no}};
  // Category and Group store ids and show text from two other lists, while Ref Code is typed in
  // directly.
  t.push_back(Simple("Asset System", "AssetSystem", "LU_AssetSystem", "AssetSystemID", "AssetSystemDesc",
                     "Asset System", "Asset System can not be blank.",
                     {Listed("AssetSystemCategoryID", "Category", "LU_AssetSystemCategory_All",
                             "AssetSystemCategoryID", "AssetSystemCategory"),
                      Listed("AssetSystemGroupID", "Group", "LU_AssetSystemGroup_All", "AssetSystemGroupID",
                             "GroupDesc"),
                      {.Field = S("RefCode"), .Caption = S("Ref Code"), .Width = 90}, Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  // This table has nothing but its description, so no Defaults line follows it.
  t.push_back(Simple("Asset System Category", "AssetSystemCategory", "LU_AssetSystemCategory",
                     "AssetSystemCategoryID", "AssetSystemCategory", "Category", "Category can not be blank."));
  t.push_back(Simple("Asset System Group", "AssetSystemGroup", "LU_AssetSystemGroup", "AssetSystemGroupID",
                     "GroupDesc", "Group Name", "Group Name can not be blank.", {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  // Name and table differ here: the list procedure becomes SysAdmin_ListAuthorisation, while new
  // keys come from LU_AuthorisationType.
  t.push_back(Simple("Authorisation Type", "Authorisation", "LU_AuthorisationType", "AuthorisationTypeID",
                     "AuthorisationTypeDesc", "Authorisation Type", "Authorisation Type can not be blank.",
                     {{.Field = S("DaysNotice"), .Caption = S("Days Notice"), .Width = 80},
                      Flag("Medical", "Medical"), Flag("Required", "Required"), Inactive()}));
  t.back().Defaults = {{S("Medical"), no}, {S("Required"), no}, {S("InActive"), no}};
  // The trailing 200 replaces the usual width of 160 for this list column.
  t.push_back(Simple("Certificate", "Certificate", "LU_Certificate", "CertificateID", "CertificateDesc",
                     "Certificate Description", "Certificate description can not be blank.",
                     {Listed("DocumentCategoryID", "Document Category", "LU_DocumentCategory_All",
                             "DocumentCategoryID", "DocumentCategoryDesc", 200),
                      Flag("QRCode", "QR Code"), Inactive()}));
  t.back().Defaults = {{S("QRCode"), no}, {S("InActive"), no}};
  t.push_back(Simple("Communication Type", "CommunicationType", "LU_CommunicationType", "CommunicationTypeID",
                     "CommunicationTypeDesc", "Communication Type", "Communication Type can not be blank.",
                     {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  // The caption and Name say company type, but the table and key use the shorter CompType. The
  // names are passed separately for such cases, so one cannot be derived from another.
  t.push_back(Simple("Company Type", "CompanyType", "LU_CompType", "CompTypeID", "CompTypeDescription", "Type",
                     "Type can not be blank.",
                     {Flag("Supplier", "Is Supplier"), Flag("Trainer", "Is Trainer"), Flag("Owner", "Is Owner"),
                      Inactive()}));
  // The order of the defaults does not have to follow the columns, since each entry names its
  // field.
  t.back().Defaults = {{S("InActive"), no}, {S("Supplier"), no}, {S("Trainer"), no}, {S("Owner"), no}};
  t.push_back(Simple("Contract Category", "ContractCategory", "LU_ContractCategory", "ContractCategoryID",
                     "ContractCategoryDesc", "Contract Category", "Contract Category can not be blank.",
                     {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  t.push_back(Simple("Contract Status", "ContractStatus", "LU_ContractStatus", "ContractStatusID",
                     "ContractStatusDesc", "Contract Status", "Contract Status can not be blank.", {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  t.push_back(Simple("Contract Type", "ContractType", "LU_ContractType", "ContractTypeID", "ContractTypeDesc",
                     "Contract Type", "Contract Type can not be blank.",
                     {Flag("Requisition", "Requisition"), Inactive()}));
  t.back().Defaults = {{S("Requisition"), no}, {S("InActive"), no}};
  // Tax Code and Service Type are taken from other lists, so this table stores just their ids.
  t.push_back(Simple("Cost Type", "CostType", "LU_CostType", "CostTypeID", "CostTypeDesc", "Cost Type",
                     "Cost Type can not be blank.",
                     {Listed("TaxCodeID", "Tax Code", "LU_TaxCode_All", "TaxCodeID", "Description"),
                      Listed("ServiceTypeID", "Service Type", "LU_ServiceType_All", "ServiceTypeID",
                             "ServiceTypeDesc"),
                      Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};

  // Form actions are checked as a whole (FormActionComplaints).
  TLookupTable formAction{
      .Caption = S("Form Action"),
      .Name = S("FormAction"),
      .ListProcedure = S("SysAdmin_ListFormAction"),
      .Key = S("FormActionID"),
      .NextIdName = S("sa_FormAction"),
      .Columns = {Listed("FormName", "Form", "RecordForms", "FormName", "FormCaption", 160),
                  {.Field = S("Caption"), .Caption = S("Caption"), .Width = 160},
                  Listed("StoredProc", "Stored Procedure", "SysAdmin_ListActionProcs", "name", "name", 180),
                  Flag("Visible", "Visible"),
                  Flag("Disabled", "Disabled"),
                  Flag("EditAfterExecute", "Edit After Execute"),
                  Flag("Confirm", "Confirm"),
                  {.Field = S("SortOrder"), .Caption = S("Order Index"), .Width = 70},
                  Flag("RefreshAfterExecute", "Refresh After Execute"),
                  Flag("OwnButton", "Own Button"),
                  Flag("InputPrompt", "Input Prompt"),
                  {.Field = S("PromptLabel"), .Caption = S("Prompt Label"), .Width = 140},
                  Flag("Loop", "Loop"),
                  {.Field = S("PrimaryField"), .Caption = S("Primary Field"), .Width = 120}},
      .Defaults = {{S("Visible"), true},
                   {S("Disabled"), no},
                   {S("EditAfterExecute"), no},
                   {S("Confirm"), no},
                   {S("RefreshAfterExecute"), true},
                   {S("OwnButton"), no},
                   {S("InputPrompt"), no},
                   {S("Loop"), no}}};
  // Form actions are described in full because Simple would force a required description field.
  // Stored Procedure uses "name" as both key and text, so the stored value is the one shown.
  // Visible and Refresh After Execute start as true, the other flags as false. The local
  // description is moved and must not be used after this line.
  t.push_back(std::move(formAction));

  t.push_back(Simple("Function", "Function", "LU_Function", "FunctionID", "FunctionDesc", "Function",
                     "Function can not be blank.",
                     {Listed("BudgetCategoryID", "Budget Category", "LU_BudgetCategory_All", "BudgetCategoryID",
                             "BudgetCategoryDesc"),
                      Listed("RoleID", "Role", "LU_Role_All", "RoleID", "RoleDesc"), Flag("Brano", "Brano"),
                      Flag("Requisition", "Requisition"), Inactive()}));
  // Brano starts as true here and in Job Priority, unlike the other flags of these two tables.
  t.back().Defaults = {{S("Brano"), true}, {S("Requisition"), no}, {S("InActive"), no}};
  // Annual Convert Rate has no default, so a new row leaves it empty until the user enters it.
  t.push_back(Simple("Income Frequency", "IncomeFrequency", "LU_IncomeFrequency", "IncomeFrequencyID",
                     "IncomeFrequencyDesc", "Income Frequency", "Income Frequency can not be blank.",
                     {{.Field = S("AnnualConvertRate"), .Caption = S("Annual Convert Rate"), .Width = 110},
                      Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  t.push_back(Simple("Income Type", "IncomeType", "LU_IncomeType", "IncomeTypeID", "IncomeTypeDesc", "Income Type",
                     "Income Type can not be blank.", {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  t.push_back(Simple("Insurance Type", "InsuranceType", "LU_InsuranceType", "InsuranceTypeID", "InsuranceType",
                     "Insurance Type", "Insurance Type can not be blank.",
                     {{.Field = S("DaysNotice"), .Caption = S("Days Notice"), .Width = 80},
                      Flag("Required", "Required"), Inactive()}));
  t.back().Defaults = {{S("Required"), no}, {S("InActive"), no}};

  // Job Priority needs the same unit column three times. They differ only in the field that stores
  // the TimeUnitID, so this helper keeps their list, text and width alike.
  const auto unit = [](const char *field) {
    return Listed(field, "Unit", "LU_TimeUnit_All", "TimeUnitID", "TimeUnitDesc", 90);
  };
  // Written out because the required description is not the first column, and because it needs
  // bands. Captions such as "Time" and "Business Hours" occur three times, and the band headings
  // tell them apart. The band sizes add up to 5 + 3 + 3 + 3 + 1 = 15 for fourteen entries in
  // Columns, so they count one column ahead of Function. Changing the columns means changing these
  // sizes. The initialisers must stay in the order in which the struct declares its fields.
  TLookupTable priority{
      .Caption = S("Job Priority"),
      .Name = S("JobPriority"),
      .ListProcedure = S("SysAdmin_ListJobPriority"),
      .Key = S("JobPriorityID"),
      .NextIdName = S("LU_JobPriority"),
      .Columns = {Listed("FunctionID", "Function", "LU_Function_All", "FunctionID", "FunctionDesc", 150),
                  {.Field = S("JobPriorityDesc"), .Caption = S("Priority"), .Width = 160},
                  {.Field = S("Hint"), .Caption = S("Hint"), .Width = 160},
                  Flag("Brano", "Brano"),
                  {.Field = S("ResponseTimeMins"), .Caption = S("Time"), .Width = 60},
                  unit("ResponseUnitID"),
                  Flag("ResponseBusinessHours", "Business Hours"),
                  {.Field = S("AttendanceOffset"), .Caption = S("Time"), .Width = 60},
                  unit("AttendanceUnitID"),
                  Flag("AttendanceBusinessHours", "Business Hours"),
                  {.Field = S("DaysOffset"), .Caption = S("Time"), .Width = 60},
                  unit("RequiredUnitID"),
                  Flag("BusinessHours", "Business Hours"),
                  Inactive()},
      .Defaults = {{S("ResponseTimeMins"), 0},
                   {S("ResponseBusinessHours"), no},
                   {S("AttendanceOffset"), 0},
                   {S("AttendanceBusinessHours"), no},
                   {S("DaysOffset"), 0},
                   {S("BusinessHours"), no},
                   {S("Brano"), true},
                   {S("InActive"), no}},
      .Required = S("JobPriorityDesc"),
      .RequiredText = S("Priority can not be blank."),
      .OrderField = S("OrderNo"),
      .Bands = {{QString(), 5}, {S("Response"), 3}, {S("Attendance"), 3}, {S("Required"), 3}, {QString(), 1}}};
  // The description is handed over by move, so priority is not to be read afterwards.
  t.push_back(std::move(priority));

  t.push_back(Simple("Job View", "JobView", "LU_JobView", "JobViewID", "JobViewDescription", "Job View",
                     "Job View can not be blank.", {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  // InActiveInvoice and InActive are separate fields: the first is a property of this status with
  // its own column, the second is the common flag of most tables.
  t.push_back(Simple("Purchase Invoice Status", "PurchaseInvoiceStatus", "LU_PurchaseInvoiceStatus",
                     "PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc", "Invoice Status",
                     "Invoice status not be blank.", {Flag("InActiveInvoice", "Inactive Invoice"), Inactive()}));
  t.back().Defaults = {{S("InActiveInvoice"), no}, {S("InActive"), no}};
  // Users see "Property Type", but the procedure and table names carry the longer
  // SitePropertyType.
  t.push_back(Simple("Property Type", "SitePropertyType", "LU_SitePropertyType", "SitePropertyTypeID",
                     "SitePropertyTypeDesc", "Property Type", "Property Type can not be blank.", {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  t.push_back(Simple("Relationship Type", "RelationshipType", "LU_RelationshipType", "RelationshipTypeID",
                     "RelationshipTypeDesc", "Relationship Type", "Relationship Type can not be blank.",
                     {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  t.push_back(Simple("Role", "Role", "LU_Role", "RoleID", "RoleDesc", "Role", "Role can not be blank.",
                     {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  // Simple leaves OrderField unset, so it is added here. Role and Job Priority are the two tables
  // that have one, and in both the order field is not among the visible columns.
  t.back().OrderField = S("OrderIndex");
  t.push_back(Simple("Site Cost Type", "SiteCostType", "LU_SiteCostType", "SiteCostTypeID", "SiteCostTypeDesc",
                     "Cost Type", "Cost Type can not be blank.", {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  // The required field is simply called "Description" here. Account shows AccCombined in a wider
  // column but stores AccountID.
  t.push_back(Simple("Tax Code", "TaxCode", "LU_TaxCode", "TaxCodeID", "Description", "Description",
                     "Description can not be blank.",
                     {{.Field = S("Rate"), .Caption = S("Rate"), .Width = 70},
                      Listed("AccountID", "Account", "LU_Account_All", "AccountID", "AccCombined", 200),
                      {.Field = S("LinkID"), .Caption = S("LinkID"), .Width = 90}, Flag("Expense", "Expense"),
                      Flag("Default", "Default Expense"), Flag("Revenue", "Revenue"),
                      Flag("DefaultRevenue", "Default Revenue"), Flag("Visible", "Visible"), Inactive()}));
  // "Default" is the field behind the caption "Default Expense", and DefaultRevenue is its
  // counterpart for revenue. Visible starts as true, so a new code is not hidden from the outset,
  // while the remaining flags start as false.
  t.back().Defaults = {{S("InActive"), no}, {S("Default"), no}, {S("Expense"), no}, {S("Revenue"), no},
                       {S("DefaultRevenue"), no}, {S("Visible"), true}};
  t.push_back(Simple("Work Type", "WorkType", "LU_WorkType", "WorkTypeID", "WorkTypeDesc", "Work Type",
                     "Work Type can not be blank.", {Inactive()}));
  t.back().Defaults = {{S("InActive"), no}};
  return t;
}

// Text made up of spaces counts as blank too, so a field cannot be filled with the space bar to
// get past the checks.
bool Blank(const TDataSet &row, const char *field) {
  return row.FieldByName(S(field)).AsString().trimmed().isEmpty();
}

} // namespace

// The lists that Listed columns refer to, apart from "RecordForms". A new Listed column with
// another source needs an entry here as well. Both texts of each entry are the same, so a column's
// list name is also the name of its source.
const std::vector<TLookupList> &LookupLists() {
  static const std::vector<TLookupList> lists{{S("LU_TimeUnit_All"), S("LU_TimeUnit_All")},
                                              {S("LU_Function_All"), S("LU_Function_All")},
                                              {S("LU_Account_All"), S("LU_Account_All")},
                                              {S("LU_AssetSystemCategory_All"), S("LU_AssetSystemCategory_All")},
                                              {S("LU_AssetSystemGroup_All"), S("LU_AssetSystemGroup_All")},
                                              {S("LU_DocumentCategory_All"), S("LU_DocumentCategory_All")},
                                              {S("LU_TaxCode_All"), S("LU_TaxCode_All")},
                                              {S("LU_ServiceType_All"), S("LU_ServiceType_All")},
                                              {S("LU_BudgetCategory_All"), S("LU_BudgetCategory_All")},
                                              {S("LU_Role_All"), S("LU_Role_All")},
                                              {S("SysAdmin_ListActionProcs"), S("SysAdmin_ListActionProcs")}};
  return lists;
}

// The tables are built at the first call and live until the program ends, so callers may keep the
// reference or pointers to single entries. C++ guarantees that this initialisation happens once,
// even with several threads.
const std::vector<TLookupTable> &LookupTables() {
  static const std::vector<TLookupTable> tables = MakeTables();
  return tables;
}

// Returns one line for each broken rule, or an empty string if the row may be saved. A row with a
// form but no caption and with Loop checked but no primary field gives two lines: the caption's
// and the loop's.
QString FormActionComplaints(const TDataSet &row) {
  QString lines;
  // Appends to lines by reference and ends each complaint with a line break, so the result can be
  // shown as one message.
  const auto add = [&lines](const char *text) { lines += S(text) + S("\r\n"); };
  if (Blank(row, "FormName"))
    add("Form can not be blank");
  if (Blank(row, "Caption"))
    add("Caption can not be blank");
  // The label matters only when the action prompts for input. Without that flag an empty label is
  // accepted.
  if (row.FieldByName(u"InputPrompt").AsBoolean() && Blank(row, "PromptLabel"))
    add("Prompt label can not be blank when Input Prompt is checked");
  // In the same way, the primary field is demanded only of an action that loops.
  if (row.FieldByName(u"Loop").AsBoolean() && Blank(row, "PrimaryField"))
    add("Primary Field can not be blank for loop action");
  return lines;
}

/*
 * Lets the user pick one account from a list that can be searched by code, description and segment
 * value. Declaration describes the whole dialog as data, TPickerDlg is constructed from it, and
 * the constructor then looks up the finished controls by the field names used there. A caller may
 * set the starting account and hold the customer's segment before reading the choice with
 * GetAccountID. The registered factory creates the dialog by its class name.
 */
#include "DlgAccountSelect.h"

#include "DMMain.h"
#include "DMSetting.h"
#include "DataSet.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

namespace {
// Shared by the declaration and the constructor's loop, so the combo of every accepted segment is
// looked for.
constexpr int kSegments = 8;
// The Int setting naming the segment that stands for the customer.
constexpr int kAccountDebtorSegmentID = 15;
} // namespace

// Wide enough for the longer of title and code, plus one character: the title "Region" with codes
// of length 10 gives 11.
int TAccountSelectDlg::SegmentColumnChars(const QString &description, int segmentLength) {
  return std::max(int(description.size()), segmentLength) + 1;
}

TPickerDecl TAccountSelectDlg::Declaration() {
  // One column and drop-down per segment of the chart; the list takes
  // segments 1 to 8 only.
  const auto segment = [](TDataSet &row) -> std::optional<std::pair<TGridColumn, TPickerSearch>> {
    // A null SegmentID should not reach the grid; numbers outside 1 to 8 return nullopt and get
    // neither column nor drop-down.
    const int id = row.FieldByName(u"SegmentID").AsInteger();
    if (id < 1 || id > kSegments)
      return std::nullopt;
    const QString title = row.FieldByName(u"SegmentDescription").AsString();
    // Segment 3 shows AccountSegmentCode3 in the list, while its drop-down sends the chosen key as
    // AccountSegmentID3. The field name is also the handle by which the constructor and
    // SetCompanyTenantID find the box.
    return std::pair{TGridColumn{S("AccountSegmentCode%1").arg(id),
                                 SegmentColumnChars(title, row.FieldByName(u"SegmentLength").AsInteger()), title},
                     TPickerSearch{.Field = S("AccountSegmentCode%1").arg(id),
                                   .Name = S("AccountSegment%1LuCmb").arg(id),
                                   .Input = S("AccountSegmentID%1").arg(id),
                                   .Choices = TPickerChoices{.Procedure = S("LU_AccountSegment_BySegmentID"),
                                                             .Inputs = {{S("SegmentID"), id}},
                                                             .KeyField = S("AccountSegmentID"),
                                                             .TextFields = {S("AccountSegmentCode"),
                                                                            S("AccountSegmentDesc")}}}};
  };
  return {.ClassName = S("TAccountSelectDlg"),
          .ObjectName = S("AccountSelectDlg"),
          .Title = S("Please select an account..."),
          .Procedure = S("Account_DetailedList_All"),
          .ListName = S("AccountListSP"),
          .GridName = S("AccountGrid"),
          .KeyField = S("AccountID"),
          .Columns = {{S("AccountCode"), 20, S("Account Code")},
                      {S("AccountDescription"), 40, S("AccountDescription")}},
          .WidthsInChars = true,
          .Search = {{.Field = S("AccountCode"), .Name = S("AccountCodeEdit"), .Input = S("AccountCode")},
                     {.Field = S("AccountDescription"),
                      .Name = S("AccountDescriptionEdit"),
                      .Input = S("AccountDescription")}},
          .ColumnsFrom = TPickerColumnsFrom{.Procedure = S("LU_Segment_All"), .Column = segment},
          .BoxRowName = S("FilterPnl"),
          .BoxesScroll = true,
          // Only active accounts are offered; the account the dialog was
          // opened on is listed even when it sorts after the first rows.
          .Inputs = {{S("InActive"), false}},
          .CurrentInput = S("ShownAccountID"),
          .NothingChosen = S("Please choose an Account"),
          .FitsColumns = true,
          .MinHeight = 400};
}

TAccountSelectDlg::TAccountSelectDlg(QWidget *parent) : TPickerDlg(Declaration(), parent) {
  AccountListSP = List();
  FilterPnl = SearchRow();
  AccountGrid = Grid();
  AccountGridLink = GridLink();
  AccountCodeEdit = SearchBox(S("AccountCode"));
  AccountDescriptionEdit = SearchBox(S("AccountDescription"));
  // Numbers without a box are skipped, so a position in SegmentCombos is not a segment number:
  // with segments 1 and 3 only, the second entry belongs to segment 3.
  for (int n = 1; n <= kSegments; ++n)
    if (QComboBox *combo = ChoiceBox(S("AccountSegmentCode%1").arg(n)))
      SegmentCombos << combo;
}

void TAccountSelectDlg::SetCompanyTenantID(int CompanyTenantID) {
  // Without a settings module, a configured segment or a customer, the list stays unrestricted.
  const int debtorSegment = SettingDM ? SettingDM->GetIntSetting(kAccountDebtorSegmentID) : 0;
  if (debtorSegment == 0 || CompanyTenantID == 0)
    return;
  const QVariant value = Call(*MainDM->ADOConnection, S("Account_GetAccountSegmentID_ByDebtor"),
                             {{S("CompanyTenantID"), CompanyTenantID}})
                            .Value(S("AccountSegmentID"));
  // With debtor segment 2, the value found for the customer is held in the box of
  // AccountSegmentCode2.
  HoldChoice(S("AccountSegmentCode%1").arg(debtorSegment), value);
}

void TAccountSelectDlg::SetAccountID(qint64 AccountID) { SetPickCurrent({{S("AccountID"), AccountID}}); }

// A null key converts to 0.
qint64 TAccountSelectDlg::GetAccountID() const { return CurrentKey().toLongLong(); }

// Acts on CompanyTenantID in any letter case and ignores other keys.
void TAccountSelectDlg::SetPickFilter(const QVariantMap &filter) {
  for (auto it = filter.cbegin(); it != filter.cend(); ++it)
    if (it.key().compare(QLatin1String("CompanyTenantID"), Qt::CaseInsensitive) == 0)
      SetCompanyTenantID(it.value().toInt());
}

bool RegisterAccountPicker() {
  RegisterPicker(S("TAccountSelectDlg"), [] { return new TAccountSelectDlg; });
  return true;
}

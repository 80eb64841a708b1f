#include "DlgPostCodeSelect.h"

#include "ADODataSet.h"
#include "Utf8.h"

TPickerDecl TPostCodeSelectDlg::Declaration() {
  return {.ClassName = S("TPostCodeSelectDlg"),
          .ObjectName = S("TPostCodeSelectDlg"),
          .Title = S("Please select address"),
          .Procedure = S("LU_Postcode_Search"),
          .ListName = S("PostcodeSP"),
          .GridName = S("PostcodeGrid"),
          .KeyField = S("Suburb"),
          .Returns = {S("Postcode"), S("State")},
          .Columns = {{S("Suburb"), 41 * 6, S("Suburb")},
                      {S("Postcode"), 26 * 6, S("Postcode")},
                      {S("State"), 26 * 6, S("State")}},
          .Search = {{.Field = S("Suburb"), .Name = S("SuburbFilter"), .Input = S("Suburb")},
                     {.Field = S("Postcode"), .Name = S("PostcodeFilter"), .Input = S("Postcode")},
                     {.Field = S("State"), .Name = S("StateFilter"), .Input = S("State")}},
          .SearchOnEnter = true,
          .LocateBy = {S("Suburb"), S("Postcode"), S("State")},
          .Size = QSize(560, 420)};
}

TPostCodeSelectDlg::TPostCodeSelectDlg(QWidget *parent) : TPickerDlg(Declaration(), parent) {
  SuburbFilter = SearchBox(S("Suburb"));
  PostcodeFilter = SearchBox(S("Postcode"));
  StateFilter = SearchBox(S("State"));
  PostcodeGrid = Grid();
  PostcodeSP = List();
}

void TPostCodeSelectDlg::LocateSuburb(const QString &Suburb, const QString &Postcode, const QString &State) {
  if (PostcodeSP->Active())
    SetPickCurrent({{S("Suburb"), Suburb}, {S("Postcode"), Postcode}, {S("State"), State}});
}

QString TPostCodeSelectDlg::current(const char16_t *field) const {
  if (!PostcodeSP->Active() || PostcodeSP->IsEmpty())
    return QString();
  return PostcodeSP->FieldByName(field).AsString();
}

QString TPostCodeSelectDlg::GetSuburb() const { return current(u"Suburb"); }
QString TPostCodeSelectDlg::GetPostcode() const { return current(u"Postcode"); }
QString TPostCodeSelectDlg::GetState() const { return current(u"State"); }

std::optional<TPickedAddress> PickAddress(QWidget *owner, const TPickedAddress &from) {
  const std::optional<TPickedRecord> picked =
      PickRecord(owner, S("TPostCodeSelectDlg"), {},
                 {{S("Suburb"), from.Suburb}, {S("Postcode"), from.Postcode}, {S("State"), from.State}});
  if (!picked)
    return std::nullopt;
  return TPickedAddress{picked->Key.toString(), picked->Value(S("Postcode")).toString(),
                        picked->Value(S("State")).toString()};
}

bool RegisterPostCodePicker() {
  RegisterPicker(S("TPostCodeSelectDlg"), [] { return new TPostCodeSelectDlg; });
  return true;
}

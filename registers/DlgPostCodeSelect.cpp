/*
 * Declares the postcode picker as data and leaves its building and running to TPickerDlg. The
 * constructor passes Declaration() to the base and then keeps pointers to the filters, grid and
 * list made from it. PickAddress doesn't create the dialog itself: it asks PickRecord for it by
 * class name, so RegisterPostCodePicker must have run first. The field names tie these parts
 * together and must agree throughout.
 */
#include "DlgPostCodeSelect.h"

#include "ADODataSet.h"

TPickerDecl TPostCodeSelectDlg::Declaration() {
  // Suburb is the key, but LocateBy names all three fields, since one suburb name can stand in
  // several rows. Returns must keep Postcode and State, because PickAddress reads both from the
  // picked record. The column widths come to 246 + 156 + 156 = 558, just inside the dialog's width
  // of 560.
  return {.ClassName = QStringLiteral("TPostCodeSelectDlg"),
          .ObjectName = QStringLiteral("TPostCodeSelectDlg"),
          .Title = QStringLiteral("Please select address"),
          .Procedure = QStringLiteral("LU_Postcode_Search"),
          .ListName = QStringLiteral("PostcodeSP"),
          .GridName = QStringLiteral("PostcodeGrid"),
          .KeyField = QStringLiteral("Suburb"),
          .Returns = {QStringLiteral("Postcode"), QStringLiteral("State")},
          .Columns = {{QStringLiteral("Suburb"), 41 * 6, QStringLiteral("Suburb")},
                      {QStringLiteral("Postcode"), 26 * 6, QStringLiteral("Postcode")},
                      {QStringLiteral("State"), 26 * 6, QStringLiteral("State")}},
          .Search = {{.Field = QStringLiteral("Suburb"),
                      .Name = QStringLiteral("SuburbFilter"),
                      .Input = QStringLiteral("Suburb")},
                     {.Field = QStringLiteral("Postcode"),
                      .Name = QStringLiteral("PostcodeFilter"),
                      .Input = QStringLiteral("Postcode")},
                     {.Field = QStringLiteral("State"),
                      .Name = QStringLiteral("StateFilter"),
                      .Input = QStringLiteral("State")}},
          .SearchOnEnter = true,
          .LocateBy = {QStringLiteral("Suburb"), QStringLiteral("Postcode"), QStringLiteral("State")},
          .Size = QSize(560, 420)};
}

TPostCodeSelectDlg::TPostCodeSelectDlg(QWidget *parent) : TPickerDlg(Declaration(), parent) {
  // Each name must match a Field in the declaration's Search list.
  SuburbFilter = SearchBox(QStringLiteral("Suburb"));
  PostcodeFilter = SearchBox(QStringLiteral("Postcode"));
  StateFilter = SearchBox(QStringLiteral("State"));
  PostcodeGrid = Grid();
  PostcodeSP = List();
}

// Does nothing while the list is closed, so a caller has to open it first.
void TPostCodeSelectDlg::LocateSuburb(const QString &Suburb, const QString &Postcode, const QString &State) {
  if (PostcodeSP->Active())
    SetPickCurrent(
        {{QStringLiteral("Suburb"), Suburb}, {QStringLiteral("Postcode"), Postcode}, {QStringLiteral("State"), State}});
}

// The check comes first because a closed or empty list has no current row to read a field from.
QString TPostCodeSelectDlg::current(const char16_t *field) const {
  if (!PostcodeSP->Active() || PostcodeSP->IsEmpty())
    return QString();
  return PostcodeSP->FieldByName(field).AsString();
}

QString TPostCodeSelectDlg::GetSuburb() const { return current(u"Suburb"); }
QString TPostCodeSelectDlg::GetPostcode() const { return current(u"Postcode"); }
QString TPostCodeSelectDlg::GetState() const { return current(u"State"); }

std::optional<TPickedAddress> PickAddress(QWidget *owner, const TPickedAddress &from) {
  // The address goes in as the values to start from, while the empty braces pass no filter.
  const std::optional<TPickedRecord> picked = PickRecord(owner, QStringLiteral("TPostCodeSelectDlg"), {},
                                                         {{QStringLiteral("Suburb"), from.Suburb},
                                                          {QStringLiteral("Postcode"), from.Postcode},
                                                          {QStringLiteral("State"), from.State}});
  if (!picked)
    return std::nullopt;
  // The suburb comes from Key, as it is the declaration's KeyField; the other two come from
  // Returns.
  return TPickedAddress{picked->Key.toString(), picked->Value(QStringLiteral("Postcode")).toString(),
                        picked->Value(QStringLiteral("State")).toString()};
}

// Returns true only so that the header can call it to initialise a constant. That constant is
// inline, so the call is made once however many sources include the header.
bool RegisterPostCodePicker() {
  RegisterPicker(QStringLiteral("TPostCodeSelectDlg"), [] { return new TPostCodeSelectDlg; });
  return true;
}

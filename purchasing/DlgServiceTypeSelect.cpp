/*
 * Declares a service type picker as data and leaves the list, grid and search behaviour to
 * TPickerDlg. The constructor hands the declaration to the base and then keeps pointers to the
 * parts the base holds. Registration ties the class name to a factory, which is how callers reach
 * the dialog by name.
 */
#include "DlgServiceTypeSelect.h"

#include "ADODataSet.h"
#include "Utf8.h"

#include <QFontMetrics>
#include <QTableView>

TPickerDecl TServiceTypeSelectDlg::Declaration() {
  return {.ClassName = S("TServiceTypeSelectDlg"),
          .ObjectName = S("ServiceTypeSelectDlg"),
          .Title = S("Please select a service type..."),
          .Procedure = S("LU_ServiceType_All"),
          .ListName = S("ServiceTypeSP"),
          .GridName = S("ServiceTypeGrid"),
          .KeyField = S("ServiceTypeID"),
          .Columns = {{S("ItemID"), 14, S("Code")}, {S("ServiceTypeDesc"), 70, S("Service Type")}},
          .WidthsInChars = true,
          .Search = {{.Field = S("ItemID"), .Name = S("CodeSearchEdit"), .PanelName = S("CodeCol")},
                     {.Field = S("ServiceTypeDesc"),
                      .Name = S("ServiceTypeSearchEdit"),
                      .PanelName = S("ServiceTypeCol"),
                      .Stretches = true}},
          .BoxMargin = 2,
          // Every service type, inactive ones too, until the user searches.
          .HideOnSearchWhere = S("InActive"),
          .NothingChosen = S("Please choose a service type")};
}

TServiceTypeSelectDlg::TServiceTypeSelectDlg(QWidget *parent) : TPickerDlg(Declaration(), parent) {
  ServiceTypeSP = List();
  ServiceTypeGrid = Grid();
  ServiceTypeGridLink = GridLink();
  // The panels and boxes are looked up by field name, so these names must stay the same as the
  // Field entries under Search in Declaration.
  CodeCol = SearchPanel(S("ItemID"));
  ServiceTypeCol = SearchPanel(S("ServiceTypeDesc"));
  CodeSearchEdit = SearchBox(S("ItemID"));
  ServiceTypeSearchEdit = SearchBox(S("ServiceTypeDesc"));
  ServiceTypeGrid->setWordWrap(true);
  // The columns ask for 14 + 70 = 84 characters; 90 leaves a little over. A larger size from the
  // base is kept.
  resize(std::max(width(), 90 * ServiceTypeGrid->fontMetrics().averageCharWidth()), std::max(height(), 420));
}

int TServiceTypeSelectDlg::CodeColTag() const { return VisualColumn(S("ItemID")); }

void TServiceTypeSelectDlg::SetServiceTypeID(int ServiceTypeID) {
  SetPickCurrent({{S("ServiceTypeID"), ServiceTypeID}});
}

int TServiceTypeSelectDlg::GetServiceTypeID() const { return CurrentKey().toInt(); }

bool RegisterServiceTypePicker() {
  RegisterPicker(S("TServiceTypeSelectDlg"), [] { return new TServiceTypeSelectDlg; });
  // The result carries no information: it gives the header's inline constant an initializer, and
  // that is what runs the registration.
  return true;
}

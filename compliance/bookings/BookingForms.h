#pragma once

#include <QString>

class TProjectTemplateMaintenanceFrm;

// Makes the resource, booking service and booking forms known by class
// name.
void RegisterBookingForms();

// The names of one of the booking register's record forms.
struct TBookingFormNames {
  QString FormName;
  const char *FormCaption;
  const char *WindowCaption;
  const char *PrimaryField;
  const char *TableName;
  const char *CaptionField;
  const char *ConnectionName;
};

// Declares what the resource, booking service and booking forms share:
// their names, the last record reopening, Save and Cancel asking nothing,
// the refusal of a record that is gone and the actions named for a
// resource.
void DeclareBookingForm(TProjectTemplateMaintenanceFrm &form, const TBookingFormNames &names);

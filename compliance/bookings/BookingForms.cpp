/*
 * Registers the booking register's forms by calling each form's own registration function, and
 * gives a form under construction the names and settings it shares with the others.
 */
#include "BookingForms.h"

#include "FrmBookingDetails.h"
#include "FrmBookingServiceDetails.h"
#include "FrmResourceDetails.h"
#include "Utf8.h"

void RegisterBookingForms() {
  RegisterResourceForms();
  RegisterBookingServiceForms();
  RegisterBookingDetailsForms();
}

// A form's constructor calls this before declaring its data sets and actions, as
// TBookingDetailsFrm does, so the names are set by then.
void DeclareBookingForm(TProjectTemplateMaintenanceFrm &form, const TBookingFormNames &names) {
  form.setObjectName(names.FormName);
  form.FormCaption = S(names.FormCaption);
  form.WindowCaption = S(names.WindowCaption);
  form.FormPrimaryField = S(names.PrimaryField);
  form.TableName = S(names.TableName);
  form.CaptionField = S(names.CaptionField);
  form.ConnectionName = S(names.ConnectionName);
  form.RemembersLastID = true;
  form.ConfirmsSave = false;
  form.ConfirmsCancel = false;
  form.DeletedRecordRefusal = S("Can not edit record. Record has being deleted.");
  form.DeclareActionNoun(S("Resource"));
}

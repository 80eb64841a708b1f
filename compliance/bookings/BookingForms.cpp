#include "BookingForms.h"

#include "FrmBookingDetails.h"
#include "FrmBookingServiceDetails.h"
#include "FrmResourceDetails.h"

void RegisterBookingForms() {
  RegisterResourceForms();
  RegisterBookingServiceForms();
  RegisterBookingDetailsForms();
}

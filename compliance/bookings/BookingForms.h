#pragma once

// Makes the resource, booking service and booking forms known by class
// name.
void RegisterBookingForms();

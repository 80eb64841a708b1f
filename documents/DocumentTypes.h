#pragma once

// The kinds of record a document is linked to (DocumentLink.DocumentTypeID).
// The numbers are stored in every link row and shared by all subsystems:
// never renumber them. 32 is not used.
enum TDocumentTypeID : int {
  dtJob = 1,
  dtLease = 2,
  dtSubLease = 3,
  dtLeaseSecurity = 4,
  dtLeaseOption = 5,
  dtLeaseReview = 6,
  dtSite = 7,
  dtBuilding = 8,
  dtAssetType = 9,
  dtAsset = 10,
  dtSchedule = 11,
  dtBooking = 12,
  dtResource = 13,
  dtCompany = 14,
  dtContact = 15,
  dtTraining = 16,
  dtBuildingPermit = 17,
  dtContract = 18,
  dtPurchaseInvoice = 19,
  dtPurchaseOrder = 20,
  dtSaleInvoice = 21,
  dtPettyCash = 22,
  dtDeliveryDocket = 23,
  dtInventoryItem = 24,
  dtStore = 25,
  dtKey = 26,
  dtProject = 27,
  dtProjectItem = 28,
  dtJobAssetDefect = 29,
  dtJobSurveyDefect = 30,
  dtJobSurvey = 31,
  dtALTenant = 33,
  dtALSiteProperty = 34,
  dtJobAdditionalCost = 35
};

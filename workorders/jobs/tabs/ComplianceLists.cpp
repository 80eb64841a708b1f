/*
 * Declares a master list and its detail list for a job form, choosing how they are made by whether
 * the server has the procedures of both.
 */
#include "ComplianceLists.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FrmJobDetails.h"
#include "Utf8.h"

TComplianceLists DeclareComplianceLists(TJobDetailsFrm &form, QObject *owner, const char *listName,
                                        const char *listProcedure, const char *detailName,
                                        const char *detailProcedure, const char *masterKey) {
  TComplianceLists lists;
  lists.Installed = MainDM->ProcedureInstalled(S(listProcedure)) && MainDM->ProcedureInstalled(S(detailProcedure));
  if (lists.Installed) {
    lists.List = form.DeclareRecordDataSet(listName, listProcedure);
    lists.Detail = form.DeclareDetailDataSet(detailName, detailProcedure, lists.List, masterKey);
  } else {
    // With either procedure absent, neither list is declared on the form, so reading the job does
    // not call them; the grids still get data sets to bind to.
    lists.List = NewStoredProc(owner, listName, listProcedure, form.JobConnection);
    lists.Detail = NewStoredProc(owner, detailName, detailProcedure, form.JobConnection);
  }
  return lists;
}

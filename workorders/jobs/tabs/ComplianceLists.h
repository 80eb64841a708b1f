#pragma once

class QObject;
class TADOStoredProc;
class TJobDetailsFrm;

// A list of the job and the list of its current row that the compliance
// subsystem keeps (survey answers and their defects, safety checks and
// their answers).
struct TComplianceLists {
  TADOStoredProc *List = nullptr;
  TADOStoredProc *Detail = nullptr;
  // Whether both procedures are installed. When they are, the lists are
  // the job's, read with it on its connection; until then they are never
  // opened, so their grids show no rows.
  bool Installed = false;
};

TComplianceLists DeclareComplianceLists(TJobDetailsFrm &form, QObject *owner, const char *listName,
                                        const char *listProcedure, const char *detailName,
                                        const char *detailProcedure, const char *masterKey);

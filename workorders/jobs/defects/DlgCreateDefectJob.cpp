/*
 * Lists the defects of a job so that some can be picked, and has the server create a job from
 * them. The class is mostly a description handed to TDefectJobDlg: which procedure to read, which
 * fields to keep and which columns to show. LoadJob has to come before CreateJob, which uses a
 * connection and a job key that the constructor is not given.
 */
#include "DlgCreateDefectJob.h"

#include "DMMain.h"
#include "ProcCall.h"
#include "Utf8.h"

namespace {

// The grid columns below go by the first name of each pair. The two names differ in four rows, for
// example DefectRisk with DefectRiskDesc, so a rename must keep the sides apart. The last number
// is non-zero for text fields only.
const TDefectJobField kCreateDefectJobFields[] = {
    {u"JobAssetDefectID", u"JobAssetDefectID", TFieldType::ftInteger, 0},
    {u"AssetID", u"AssetID", TFieldType::ftInteger, 0},
    {u"DefectDate", u"DefectDate", TFieldType::ftDateTime, 0},
    {u"DefectDesc", u"DefectDesc", TFieldType::ftString, 8000},
    {u"Location", u"Location", TFieldType::ftString, 200},
    {u"DefectRisk", u"DefectRiskDesc", TFieldType::ftString, 50},
    {u"Comment", u"Comment", TFieldType::ftString, 8000},
    {u"CompletedDate", u"CompletedDate", TFieldType::ftDateTime, 0},
    {u"EstimatedHours", u"EstimatedHours", TFieldType::ftFloat, 0},
    {u"ChargeRequired", u"ChargeRequired", TFieldType::ftBoolean, 0},
    {u"AssetName", u"AssetName", TFieldType::ftString, 200},
    {u"SiteID", u"SiteID", TFieldType::ftInteger, 0},
    {u"BuildingID", u"SiteBuildingID", TFieldType::ftInteger, 0},
    {u"LevelID", u"SiteBuildingLevelID", TFieldType::ftInteger, 0},
    {u"RoomID", u"SiteBuildingLevelRoomID", TFieldType::ftInteger, 0},
    {u"NewDefect", u"NewDefect", TFieldType::ftBoolean, 0},
};

} // namespace

TCreateDefectJobDlg::TCreateDefectJobDlg(QWidget *parent)
    : TDefectJobDlg(parent, {.Name = "TCreateDefectJobDlg",
                             .Title = tr("Create Defect Job"),
                             .Size = {900, 460},
                             .ListName = "ListDefectSP",
                             .Procedure = "JobAsset_ListDefect_ByJobID",
                             .TableName = "DefectMemTbl",
                             .Fields = kCreateDefectJobFields,
                             .Columns = {{S("AssetName"), 150, S("Asset")},
                                         {S("DefectDate"), 90, S("Defect Date")},
                                         {S("DefectDesc"), 220, S("Defect")},
                                         {S("Location"), 110, S("Location")},
                                         {S("ChargeRequired"), 60, S("Charge Required")},
                                         {S("Comment"), 140, S("Comment")},
                                         {S("DefectRisk"), 70, S(" Risk")},
                                         {S("L_Selected"), 50, S("Create")}},
                             .KeyField = u"JobAssetDefectID"}) {
  // Second names for objects the base holds, not copies; the base constructor must have made both
  // by now.
  ListDefectSP = m_list;
  DefectMemTbl = m_rows;
}

void TCreateDefectJobDlg::LoadJob(qint64 JobID) { LoadDefects(MainDM->ADOConnection, JobID); }

// The server builds the job from the defects, in the order listed.
qint64 TCreateDefectJobDlg::CreateJob(const QString &defectIds) {
  // The ids travel as one string, passed on unchanged. The new key comes back under the name
  // DefectID, and a null value there converts to 0.
  return Call(*m_connection, S("JobAsset_CreateDefect"), {{S("JobID"), m_jobId}, {S("JobAssetDefectIDs"), defectIds}})
      .Value(S("DefectID"))
      .toLongLong();
}

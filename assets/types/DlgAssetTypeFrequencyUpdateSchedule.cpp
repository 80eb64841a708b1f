/*
 * Asks which schedules should take a new asset type frequency, showing them in a grid with one
 * tick per row. The constructor builds an empty in-memory table and binds the grid to it;
 * LoadSchedules then copies the caller's rows into that table, so it has to run before the dialog
 * is shown. The user changes just the Checked column, and nothing is written to the database here.
 * After OK the caller walks ScheduleMemTbl and acts on the ticked rows.
 */
#include "DlgAssetTypeFrequencyUpdateSchedule.h"

#include "DataSet.h"
#include "DeclaredEnabling.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "Utf8.h"

#include <QLabel>
#include <QStyle>
#include <QTableView>

using namespace FormBuilder;

TAssetTypeFrequencyUpdateScheduleDlg::TAssetTypeFrequencyUpdateScheduleDlg(QWidget *parent)
    : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("AssetTypeFrequencyUpdateScheduleDlg"));
  setWindowTitle(S("Update Schedules"));
  resize(820, 460);
  ScheduleMemTbl = new TMemTable(this);
  ScheduleMemTbl->setObjectName(S("ScheduleMemTbl"));
  ScheduleMemTbl->AddField(S("ScheduleID"), TFieldType::ftInteger);
  ScheduleMemTbl->AddField(S("ScheduleName"), TFieldType::ftString, 50);
  ScheduleMemTbl->AddField(S("ServiceProviderCompanyName"), TFieldType::ftString, 100);
  ScheduleMemTbl->AddField(S("RecordLockedBy"), TFieldType::ftString, 30);
  ScheduleMemTbl->AddField(S("SiteName"), TFieldType::ftString, 50);
  ScheduleMemTbl->AddField(S("ScheduleStartDate"), TFieldType::ftDateTime);
  ScheduleMemTbl->AddField(S("Checked"), TFieldType::ftBoolean);
  ScheduleMemTbl->AddField(S("ScheduleDesc"), TFieldType::ftString, 50);
  // The table is opened before the grid is bound to it and stays open while empty. LoadSchedules
  // relies on that, because it empties and appends without opening anything.
  ScheduleMemTbl->Open();

  auto *picture = new QLabel(Body());
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
  UpdateSchedulesLbl = new QLabel(Body());
  UpdateSchedulesLbl->setObjectName(S("UpdateSchedulesLbl"));
  UpdateSchedulesLbl->setWordWrap(true);
  TGridLink *link = nullptr;
  ScheduleGrid = Parts().Grid({.Name = S("ScheduleGrid"),
                               .DataSet = ScheduleMemTbl,
                               .Columns = {{S("ScheduleName"), 180, S("Schedule")},
                                           {S("ServiceProviderCompanyName"), 160, S("Service Provider")},
                                           {S("RecordLockedBy"), 90, S("Locked By")},
                                           {S("SiteName"), 140, S("Site")},
                                           {S("ScheduleStartDate"), 100, S("Start Date")},
                                           {S("Checked"), 60, S("Update")}}},
                              &link);
  // Only the tick is the user's to change.
  link->Model()->SetEditable(true);
  // With all triggers on, a single click reaches the tick. The other columns stay closed to typing
  // through the ReadOnly flags that LoadSchedules sets on their fields.
  ScheduleGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);

  ScheduleGrid->setParent(Body());
  Column{Row{picture, UpdateSchedulesLbl}, ScheduleGrid}.AttachTo(Body());
  // Asked as a new frequency is added to the asset type in its edit: OK adds
  // it to the schedules in that edit.
  DeclareEnabling(this, S("TAssetTypeDetailsFrm"),
                  {{.Target = TemplateOkBtn, .In = InEditing, .Rights = {S("AddAssetTypeFrequencyAction")}}});
}

void TAssetTypeFrequencyUpdateScheduleDlg::LoadSchedules(TDataSet &Schedules) {
  UpdateSchedulesLbl->setText(
      S("The following schedules use the current Asset Type but do not have the current Asset Type "
        "Frequency.\r\n\r\nPlease select which schedules you would like to add the current Asset Type Frequency "
        "to.\r\n\r\nClicking OK will add the current Asset Type Frequency to these schedules."));
  // The list leaves out Checked, which is why the tick stays editable after locking. A listed
  // column added to the grid later needs its name here too.
  const auto lockListed = [this](bool locked) {
    for (const char *field : {"ScheduleID", "ScheduleName", "ServiceProviderCompanyName", "RecordLockedBy",
                              "SiteName", "ScheduleStartDate"})
      ScheduleMemTbl->FieldByName(QString::fromLatin1(field)).ReadOnly = locked;
  };
  // The fields are unlocked before filling, since a previous load left them read-only and the
  // assignments below write to them.
  lockListed(false);
  // Controls are detached while rows are appended, so the grid does not follow each one;
  // EnableControls below is the matching call.
  ScheduleMemTbl->DisableControls();
  ScheduleMemTbl->EmptyTable();
  for (Schedules.First(); !Schedules.Eof(); Schedules.Next()) {
    ScheduleMemTbl->Append();
    ScheduleMemTbl->FieldByName(u"ScheduleID").SetValue(Schedules.FieldByName(u"ScheduleID").Value());
    // The name shown comes from the source column ScheduleDesc, not from one called ScheduleName.
    ScheduleMemTbl->FieldByName(u"ScheduleName").SetValue(Schedules.FieldByName(u"ScheduleDesc").Value());
    ScheduleMemTbl->FieldByName(u"ServiceProviderCompanyName")
        .SetValue(Schedules.FieldByName(u"ServiceProviderCompanyName").Value());
    ScheduleMemTbl->FieldByName(u"RecordLockedBy").SetValue(Schedules.FieldByName(u"RecordLockedBy").Value());
    ScheduleMemTbl->FieldByName(u"SiteName").SetValue(Schedules.FieldByName(u"SiteName").Value());
    ScheduleMemTbl->FieldByName(u"ScheduleStartDate").SetValue(Schedules.FieldByName(u"ScheduleStartDate").Value());
    // Rows start ticked, so pressing OK at once picks the whole list: with 5 schedules and 2
    // unticked by the user, 3 remain for the caller.
    ScheduleMemTbl->FieldByName(u"Checked").SetValue(true);
    ScheduleMemTbl->Post();
  }
  ScheduleMemTbl->First();
  ScheduleMemTbl->EnableControls();
  // Only the tick is the user's to change.
  lockListed(true);
}

#include "JobSurveyPage.h"

#include "ADODataSet.h"
#include "ComplianceLists.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FrmJobDetails.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QDesktopServices>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QUrlQuery>

using namespace FormBuilder;

namespace {
// Directions to a place on the public web map.
const char *const kSurveyMapBase = "https://maps.google.com/maps";
} // namespace

TJobSurveyPage::TJobSurveyPage(TJobDetailsFrm &form) : QObject(&form) {
  setObjectName(S("JobSurveyPage"));
  const TComplianceLists lists = DeclareComplianceLists(form, this, "JobSurveySP", "Job_Survey_ByJobID",
                                                        "JobSurveyDefectSP", "JobSurvey_GetDefect_ByJobSurveyID",
                                                        "JobSurveyID");
  m_installed = lists.Installed;
  JobSurveySP = lists.List;
  JobSurveyDefectSP = lists.Detail;

  const auto command = [&form](const char *name, const char *text, const char *category) {
    return form.DeclareAction({.Name = S(name), .Text = S(text), .Run = [] {}, .Category = S(category)});
  };
  // Adding, viewing and deleting a defect and creating its repair job are
  // the compliance subsystem's dialogs' work: offered once it brings them.
  AddSurveyDefectAction = command("AddSurveyDefectAction", "Add", "SurveyDefectGrid");
  DeleteSurveyDefectAction = command("DeleteSurveyDefectAction", "Delete", "SurveyDefectGrid");
  ViewSurveyDefectAction = command("ViewSurveyDefectAction", "...", "SurveyDefectGrid");
  CreateSurveyDefectJobAction = command("CreateSurveyDefectJobAction", "Create Job", "SurveyDefectGrid");
  for (QAction *action : {AddSurveyDefectAction, DeleteSurveyDefectAction, ViewSurveyDefectAction,
                          CreateSurveyDefectJobAction})
    form.DeclareStateRights()->Add({.Target = action, .In = InNoState});
  OpenSurveyDefectJobAction = form.DeclareLinkAction(
      {.Name = S("OpenSurveyDefectJobAction"), .Text = S("Open Job"), .Category = S("SurveyDefectGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"),
       .Source = JobSurveyDefectSP});
  OpenSurveyMapAction = form.DeclareAction({.Name = S("OpenSurveyMapAction"),
                                            .Text = S("Open Map"),
                                            .Run =
                                                [this] {
                                                  const QUrl url = SurveyMapUrl();
                                                  if (url.isValid())
                                                    QDesktopServices::openUrl(url);
                                                },
                                            .Category = S("SurveyGrid")});
  form.DeclareStateRights()->Add(
      {.Target = OpenSurveyMapAction, .RowOf = JobSurveySP, .Also = [this] { return SurveyMapUrl().isValid(); }});

  TPageParts parts = form.Parts();
  SurveyGrid = parts.Grid({.Name = S("SurveyGrid"),
                           .DataSet = JobSurveySP,
                           .Columns = {{S("ReferenceNo"), 80, S("Question No")},
                                       {S("Question"), 250, S("Question")},
                                       {S("Answer"), 200, S("Answer")},
                                       {S("EnteredDate"), 110, S("Entered Date")},
                                       {S("GPSLatitude"), 90, S("GPS Latitude")},
                                       {S("GPSLongitude"), 90, S("GPS Longitude")},
                                       {S("C_DefectCount"), 50, S("Defect")}},
                           .Menu = {OpenSurveyMapAction}});
  SurveyDefectGrid = parts.Grid({.Name = S("SurveyDefectGrid"),
                                 .DataSet = JobSurveyDefectSP,
                                 .Columns = {{S("JobSurveyDefectID"), 70, S("Defect ID")},
                                             {S("DefectDate"), 100, S("Defect Date")},
                                             {S("DefectDesc"), 200, S("Description")},
                                             {S("Location"), 120, S("Location")},
                                             {S("Comment"), 150, S("Comment")},
                                             {S("CompletedDate"), 100, S("Completed Date")},
                                             {S("EstimatedHours"), 70, S("Estimated Hours")},
                                             {S("ChargeRequired"), 70, S("Charge Required")},
                                             {S("JobID"), 70, S("Job ID")}},
                                 .DoubleClick = ViewSurveyDefectAction,
                                 .Menu = {OpenSurveyDefectJobAction}});
  for (QTableView *grid : {SurveyGrid, SurveyDefectGrid})
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CreateSurveyDefectJobBtn = parts.Button(CreateSurveyDefectJobAction, S("CreateSurveyDefectJobBtn"));
  ViewSurveyDefectBtn = parts.Button(ViewSurveyDefectAction, S("ViewSurveyDefectBtn"));
  SurveyPageControl = new QTabWidget;
  SurveyPageControl->setObjectName(S("SurveyPageControl"));
  SurveyPageControl->addTab(Column{Row{parts.ListButtons(AddSurveyDefectAction, DeleteSurveyDefectAction,
                                                         S("AddSurveyDefectBtn"), S("DeleteSurveyDefectBtn")),
                                       ViewSurveyDefectBtn, CreateSurveyDefectJobBtn, st},
                                   SurveyDefectGrid}
                                .Page(S("SurveyDefectTS")),
                            S("Survey Defect"));
  SurveyTS = Column{SurveyGrid, SurveyPageControl}.Page(S("SurveyTS"));
}

QUrl TJobSurveyPage::SurveyMapUrl() const {
  if (!JobSurveySP->Active() || JobSurveySP->IsEmpty())
    return {};
  // The position is the device's text: only numbers of the globe go into
  // the address.
  bool latOk = false;
  bool lonOk = false;
  const double lat = JobSurveySP->FieldByName(u"GPSLatitude").AsString().trimmed().toDouble(&latOk);
  const double lon = JobSurveySP->FieldByName(u"GPSLongitude").AsString().trimmed().toDouble(&lonOk);
  if (!latOk || !lonOk || lat < -90 || lat > 90 || lon < -180 || lon > 180)
    return {};
  QUrl url(QString::fromLatin1(kSurveyMapBase));
  QUrlQuery query;
  query.addQueryItem(S("daddr"), QString::number(lat, 'f', 6) + QLatin1Char(',') + QString::number(lon, 'f', 6));
  url.setQuery(query);
  return url;
}

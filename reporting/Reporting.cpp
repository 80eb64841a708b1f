/*
 * Connects the reporting windows to the rest of the program. RegisterReportingForms makes the
 * shared ReportDM, hands SubsystemHooks the callbacks that run, print and check reports, and
 * registers factories that build a window when its class name is asked for. The run and print
 * callbacks look ReportDM up when called, so it must still exist then.
 */
#include "Reporting.h"

#include "DMReport.h"
#include "FormRegistry.h"
#include "DlgEmailTemplate.h"
#include "DlgExportData.h"
#include "DlgNewsFeed.h"
#include "DlgSelectFields.h"
#include "FrmChart.h"
#include "FrmDashboard.h"
#include "FrmReport.h"
#include "ReportLayout.h"
#include "Exceptions.h"
#include "ReportLayoutChecker.h"
#include "SubsystemHooks.h"

#include <QCoreApplication>

void RegisterReportingForms() {
  // The check keeps a second call from making another module. The application object becomes the
  // owner, so it has to exist before this runs.
  if (!ReportDM)
    ReportDM = new TReportDM(QCoreApplication::instance());
  SubsystemHooks::SetReportRunner([](QAction *menuItem, qint64 primaryId, const std::vector<qint64> &selectedIds,
                                     const std::vector<int> &documentTypeIds, const QString &formName) {
    ReportDM->RunReportForForm(menuItem, primaryId, selectedIds, documentTypeIds, formName);
  });
  SubsystemHooks::SetReportPrinter(
      [](qint64 reportId, const QString &params) { return ReportDM->PrintReport(reportId, params); });
  // An empty string means the layout parsed; otherwise the text is the parser's message. The
  // parsed layout itself is dropped.
  SubsystemHooks::SetReportLayoutChecker([](const QByteArray &layout) {
    try {
      TReportLayout::Parse(layout);
      return QString();
    } catch (const Exception &e) {
      return e.Message();
    }
  });
  RegisterFormClass(QStringLiteral("TReportFrm"), [] { return new TReportFrm; });
  RegisterFormClass(QStringLiteral("TExportDataDlg"), [] { return new TExportDataDlg; });
  RegisterFormClass(QStringLiteral("TEmailTemplateDlg"), [] { return new TEmailTemplateDlg; });
  RegisterFormClass(QStringLiteral("TDashboardFrm"), [] { return new TDashboardFrm; });
  RegisterFormClass(QStringLiteral("TChartFrm"), [] { return new TChartFrm; });
  RegisterFormClass(QStringLiteral("TNewsFeedDlg"), [] { return new TNewsFeedDlg; });
  // The merge-field picker, for the forms whose texts take merge fields.
  RegisterDialogClass(
      QStringLiteral("TSelectFieldsDlg"), [] { return new TSelectFieldsDlg; },
      {.Inputs =
           [](QDialog &dialog, const QVariantMap &inputs) {
             // Without this input the dialog keeps its own kind. The cast relies on the factory
             // above building a TSelectFieldsDlg.
             if (inputs.contains(QStringLiteral("FieldListKind")))
               static_cast<TSelectFieldsDlg &>(dialog).SetFieldListKind(inputs.value(QStringLiteral("FieldListKind")).toInt());
           },
       .Outputs = [](QDialog &dialog) {
         return QVariantMap{{QStringLiteral("Placeholders"), static_cast<TSelectFieldsDlg &>(dialog).Placeholders()}};
       }});
}

#pragma once

// Where the subsystems above the core plug in. A subsystem library calls
// these from its Register...() function at start-up; until a hook is set the
// core carries on without it (nothing is sent, no report runs, ...), so the
// core and its tests never need the subsystem.
//
// Subsystems also reach the core through:
// - FormRegistry.h: RegisterFormClass() for every record form and dialog the
//   main window, task pane, tool bar or document register opens by name;
// - TMainDM (DMMain.h): the shared services of the main data module;
// - TProjectTemplateMaintenanceFrm: the record-form base with its hooks
//   (ConfirmSave, AfterCommit, DeclareLookup, DeclareAction...).

#include "FormRegistry.h"

#include <QString>
#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace SubsystemHooks {

// Sends one record to the accounting package and shows how it went (the
// transmission dialog of the accounts subsystem). Operation numbers are the
// accounting package's: 0 site, 7 create debtor, 8 update debtor, 12 user.
// The runner answers whether the transmission succeeded.
using TTransmissionRunner = std::function<bool(
    QWidget *owner, const QString &formCaption, int operation, qint64 recordId)>;
void SetTransmissionRunner(TTransmissionRunner runner);
bool HasTransmissionRunner();
// Runs the registered transmission after the caller's commit; false when
// none is registered or the transmission failed.
bool RunTransmission(QWidget *owner, const QString &formCaption, int operation,
                     qint64 recordId);

// Runs a report chosen on a record form's Reports menu (the reporting
// subsystem): the menu item, the form's record key, the selected result
// keys, the form's document types and its class name.
using TReportRunner = std::function<void(
    QAction *menuItem, qint64 primaryId, const std::vector<qint64> &selectedIds,
    const std::vector<int> &documentTypeIds, const QString &formName)>;
void SetReportRunner(TReportRunner runner);
const TReportRunner &ReportRunner();

// Prints a stored report with its parameter text ("PrimaryID=12") on the
// user's printer (the reporting subsystem); false when it did not print.
using TReportPrinter = std::function<bool(qint64 reportId, const QString &params)>;
void SetReportPrinter(TReportPrinter printer);
const TReportPrinter &ReportPrinter();

// Asks open, save or print for a stored document's file name (the documents
// subsystem); answers TViewDocumentAction (5 print, 6 open, 7 save) or 0.
using TDocumentActionAsker = std::function<int(const QString &fileName)>;
void SetDocumentActionAsker(TDocumentActionAsker asker);
const TDocumentActionAsker &DocumentActionAsker();

} // namespace SubsystemHooks

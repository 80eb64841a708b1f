#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// What the main window, its task pane and its tool bar ask of a record form
// they open. The record forms' common base implements it.
class TRecordFormLink {
public:
  virtual ~TRecordFormLink() = default;
  // Runs the search at once when the form's search definition says so.
  virtual void RunSearchOnOpen() = 0;
  // PrimaryID := key, which loads the record.
  virtual void SetPrimaryID(int primaryId) = 0;
  // 0 browse, 1 insert, 2 edit.
  virtual void SetFormState(int state) = 0;
  // Insert state, or the action's search rows filled and (ExecuteSearch) run.
  virtual void RunToolbarActionSearch(int toolbarActionId, bool newAfterOpen, bool executeSearch) = 0;
  // The job form's search of one job status; other forms have none.
  virtual void SearchByJobStatus(int /*jobStatusId*/) {}
};

// Forms are created by class name: the main window's Open actions, the task
// pane, the tool bar and the document register open only what is
// registered here. A factory returns a new top-level form (owned by the
// application: deleted when it closes).
using TFormFactory = std::function<QWidget *()>;

void RegisterFormClass(const QString &className, TFormFactory factory);
void UnregisterFormClass(const QString &className);
bool IsFormClassRegistered(const QString &className);
QStringList RegisteredFormClasses();
// Null when no class of that name is registered.
QWidget *CreateRegisteredForm(const QString &className);
// Null when the form is not a record form.
TRecordFormLink *RecordFormLink(QWidget *form);

// A record form in search mode: created, its search run when it asks for
// that, shown. Null when the class is not registered.
QWidget *OpenRecordFormForSearch(const QString &className);
// A record form on one record: created, made a child window when
// makeChild (SetModal False), PrimaryID := key, browse state, shown. Null
// when the class is not registered.
QWidget *OpenRecordFormOnRecord(const QString &className, int primaryId, bool makeChild = false);

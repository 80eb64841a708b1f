#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QDialog;

// What the main window, its task pane and its tool bar ask of a record form
// they open. The record forms' common base implements it.
class TRecordFormLink {
public:
  virtual ~TRecordFormLink() = default;
  // Runs the search at once when the form's search definition says so.
  virtual void RunSearchOnOpen() = 0;
  // PrimaryID := key, which loads the record.
  virtual void SetPrimaryID(qint64 primaryId) = 0;
  // 0 browse, 1 insert, 2 edit.
  virtual void SetFormState(int state) = 0;
  // Opened on one record by another window: a form whose search has not
  // run lists that record in its results.
  virtual void ListOpenedRecord() {}
  // Insert state, or the action's search rows filled and (ExecuteSearch) run.
  virtual void RunToolbarActionSearch(int toolbarActionId, bool newAfterOpen, bool executeSearch) = 0;
  // A search of the records whose field has one value, from outside the
  // form (the task pane's status nodes); a form without such a search
  // ignores it.
  virtual void SearchByValue(const QString & /*field*/, const QVariant & /*value*/) {}
  // The rows of a search procedure the caller names, with its inputs, in
  // the results in place of the search panel's (a schedule's job lists the
  // invoices that carry it); a form without search results ignores it.
  virtual void SearchWithProcedure(const QString & /*procedure*/,
                                   const QList<std::pair<QString, QVariant>> & /*inputs*/) {}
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

// A dialog of another subsystem, opened by its registered class name: it
// takes its inputs and hands back its outputs by name, so that the caller
// never sees its class (as a picker hands back its record).
struct TDialogBinding {
  // Gives the dialog made its inputs before it shows.
  std::function<void(QDialog &dialog, const QVariantMap &inputs)> Inputs{};
  // What the dialog hands back once accepted.
  std::function<QVariantMap(QDialog &dialog)> Outputs{};
};
// Registers the dialog's class (as RegisterFormClass) with its binding.
void RegisterDialogClass(const QString &className, std::function<QDialog *()> factory, TDialogBinding binding);
// Runs the dialog registered as className modally over owner, given its
// inputs: its outputs when the user accepted it; nothing when they
// cancelled or no dialog of that name is registered.
std::optional<QVariantMap> ExecRegisteredDialog(QWidget *owner, const QString &className,
                                                const QVariantMap &inputs = {});
// Null when the form is not a record form.
TRecordFormLink *RecordFormLink(QWidget *form);

// A record form in search mode: created, its search run when it asks for
// that, shown. Null when the class is not registered.
QWidget *OpenRecordFormForSearch(const QString &className);
// A form that was opened by name; empty when the class is not registered.
// Goto moves it to a part of its record: Goto("Contact", id) runs the
// form's invokable GotoContact(qint64). Callers never see the form's class.
class TOpenedForm {
public:
  explicit TOpenedForm(QWidget *form = nullptr) : m_form(form) {}
  QWidget *Form() const { return m_form; }
  operator QWidget *() const { return m_form; }
  // Nothing when the form is gone or has no such part.
  TOpenedForm &Goto(const QString &part, qint64 id);
  // Whether the last Goto found its part.
  bool WentThere() const { return m_went; }

private:
  QPointer<QWidget> m_form;
  bool m_went = false;
};

// A record form on one record: created, made a child window when
// makeChild (SetModal False), PrimaryID := key, browse state, shown. Empty
// when the class is not registered.
TOpenedForm OpenRecordFormOnRecord(const QString &className, qint64 primaryId, bool makeChild = false);

/*
 * Keeps two tables under one class name, the factory that makes a form and, for dialogs, the
 * binding that passes values in and out. The openers below all go through CreateRegisteredForm, so
 * an unknown name reaches them as null before anything is shown. Record forms are then driven
 * through TRecordFormLink, and dialogs through their binding, without their classes being known
 * here.
 */
#include "FormRegistry.h"

#include "TemplateFrmChild.h"

#include <QDialog>
#include <QHash>
#include <QWidget>
#include <memory>

namespace {

// Built at the first call, so a class may register itself from another file's static initializer,
// whatever order those run in.
QHash<QString, TFormFactory> &Registry() {
  static QHash<QString, TFormFactory> registry;
  return registry;
}

QHash<QString, TDialogBinding> &DialogBindings() {
  static QHash<QString, TDialogBinding> bindings;
  return bindings;
}

} // namespace

void RegisterFormClass(const QString &className, TFormFactory factory) {
  Registry().insert(className, std::move(factory));
}

void UnregisterFormClass(const QString &className) {
  Registry().remove(className);
  // Otherwise a plain form registered later under this name would inherit the old dialog's
  // binding.
  DialogBindings().remove(className);
}

bool IsFormClassRegistered(const QString &className) { return Registry().contains(className); }

QStringList RegisteredFormClasses() {
  QStringList names = Registry().keys();
  names.sort();
  return names;
}

// Null also when the factory is empty or itself returns null.
QWidget *CreateRegisteredForm(const QString &className) {
  const auto found = Registry().constFind(className);
  if (found == Registry().constEnd() || !*found)
    return nullptr;
  QWidget *form = (*found)();
  if (form)
    form->setAttribute(Qt::WA_DeleteOnClose);
  return form;
}

void RegisterDialogClass(const QString &className, std::function<QDialog *()> factory, TDialogBinding binding) {
  RegisterFormClass(className, [factory = std::move(factory)]() -> QWidget * { return factory(); });
  DialogBindings().insert(className, std::move(binding));
}

std::optional<QVariantMap> ExecRegisteredDialog(QWidget *owner, const QString &className,
                                                const QVariantMap &inputs) {
  std::unique_ptr<QWidget> made(CreateRegisteredForm(className));
  auto *dialog = qobject_cast<QDialog *>(made.get());
  if (!dialog)
    return std::nullopt;
  // Owned here: exec() must not delete it as a window closed by the user.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  // The flags are passed again because setParent without them would turn the dialog into a child
  // widget inside owner.
  dialog->setParent(owner, dialog->windowFlags());
  const TDialogBinding binding = DialogBindings().value(className);
  if (binding.Inputs)
    binding.Inputs(*dialog, inputs);
  if (dialog->exec() != QDialog::Accepted)
    return std::nullopt;
  // An accepted dialog without Outputs gives an empty map, which differs from the nullopt of a
  // cancel.
  return binding.Outputs ? binding.Outputs(*dialog) : QVariantMap();
}

TRecordFormLink *RecordFormLink(QWidget *form) { return dynamic_cast<TRecordFormLink *>(form); }

QWidget *OpenRecordFormForSearch(const QString &className) {
  QWidget *form = CreateRegisteredForm(className);
  if (!form)
    return nullptr;
  if (TRecordFormLink *link = RecordFormLink(form))
    link->RunSearchOnOpen();
  form->show();
  return form;
}

TOpenedForm &TOpenedForm::Goto(const QString &part, qint64 id) {
  m_went = false;
  if (!m_form)
    return *this;
  const QByteArray method = "Goto" + part.toLatin1();
  const QMetaObject *meta = m_form->metaObject();
  const QByteArray signature = method + "(qint64)";
  // Looked up first, so that an unknown part just leaves WentThere false: "Contact" needs an
  // invokable "GotoContact(qint64)".
  if (meta->indexOfMethod(signature.constData()) >= 0)
    m_went = QMetaObject::invokeMethod(m_form, method.constData(), Q_ARG(qint64, id));
  return *this;
}

TOpenedForm OpenRecordFormOnRecord(const QString &className, qint64 primaryId, bool makeChild) {
  QWidget *form = CreateRegisteredForm(className);
  if (!form)
    return TOpenedForm();
  if (makeChild)
    if (auto *child = qobject_cast<TTemplateChildFrm *>(form))
      child->SetModal(false);
  if (TRecordFormLink *link = RecordFormLink(form)) {
    // The key goes first because setting it loads the record, which ListOpenedRecord then lists.
    link->SetPrimaryID(primaryId);
    link->SetFormState(0);
    link->ListOpenedRecord();
  }
  form->show();
  return TOpenedForm(form);
}

#include "FormRegistry.h"

#include "TemplateFrmChild.h"

#include <QHash>
#include <QWidget>

namespace {

QHash<QString, TFormFactory> &Registry() {
  static QHash<QString, TFormFactory> registry;
  return registry;
}

} // namespace

void RegisterFormClass(const QString &className, TFormFactory factory) {
  Registry().insert(className, std::move(factory));
}

void UnregisterFormClass(const QString &className) { Registry().remove(className); }

bool IsFormClassRegistered(const QString &className) { return Registry().contains(className); }

QStringList RegisteredFormClasses() {
  QStringList names = Registry().keys();
  names.sort();
  return names;
}

QWidget *CreateRegisteredForm(const QString &className) {
  const auto found = Registry().constFind(className);
  if (found == Registry().constEnd() || !*found)
    return nullptr;
  QWidget *form = (*found)();
  if (form)
    form->setAttribute(Qt::WA_DeleteOnClose);
  return form;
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
    link->SetPrimaryID(primaryId);
    link->SetFormState(0);
    link->ListOpenedRecord();
  }
  form->show();
  return TOpenedForm(form);
}

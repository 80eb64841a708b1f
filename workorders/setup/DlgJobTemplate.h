#pragma once

#include "JobTemplate.h"
#include "TemplateFrmMenuBase.h"

#include <QHash>
#include <QString>

class QWidget;

// Asks for the values of a job type's description-template fields, one row
// of controls per field, and fills the template with them. The job form
// shows it when a job type is picked, and only when the type's template has
// fields.
class TJobTemplateDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TJobTemplateDlg(QWidget *parent = nullptr);

  // Reads the type's template fields and builds their controls, each
  // named "TemplateFieldControl" + its FieldID.
  void LoadTemplateFields(int JobTypeID);
  bool HasTemplateFields = false;
  // The filled template; empty until OK filled it.
  QString TemplateText;
  // The fields as read, in layout order.
  QList<TJobTemplateField> Fields;

  QWidget *CaptionPnl = nullptr;
  QWidget *ControlPnl = nullptr;

  // What each field's control holds now, by FieldID.
  QHash<int, QString> Values() const;
  // The template read again and filled with the values; TemplateText keeps
  // its value when the type is gone.
  void FillTemplate();

protected:
  void OkClicked() override;

private:
  QWidget *controlOf(const TJobTemplateField &field) const;
  int m_jobTypeID = 0;
};

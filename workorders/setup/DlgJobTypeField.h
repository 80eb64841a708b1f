#pragma once

#include "TemplateFrmMenuBase.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

// Builds the text of one description-template field from a small form:
// its caption, type, order, whether it must be filled, and a range's bounds
// or a lookup's items. The caller inserts FieldText after OK.
class TJobTypeFieldDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TJobTypeFieldDlg(QWidget *parent = nullptr);

  QComboBox *FieldTypeCmb = nullptr;
  QLineEdit *FieldNameEdit = nullptr;
  QSpinBox *OrderEdit = nullptr;
  QCheckBox *MandatoryCB = nullptr;
  QStackedWidget *ParameterPC = nullptr;
  QWidget *RangeTS = nullptr;
  QWidget *LookupTS = nullptr;
  QWidget *DefaultTS = nullptr;
  QSpinBox *MinValueEdit = nullptr;
  QSpinBox *MaxValueEdit = nullptr;
  QListWidget *LookupItemList = nullptr;
  QPushButton *NewItemBtn = nullptr;
  QPushButton *DeleteItemBtn = nullptr;

  // The type letter of the chosen or typed type; empty for none.
  QString TypeLetter() const;
  // Shows the parameters of the chosen type.
  void ShowParameterPage();
  void NewItem();
  void DeleteItem();
  // Built by OK.
  QString FieldText;

protected:
  void OkClicked() override;
};

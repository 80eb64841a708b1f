#pragma once

#include "Money.h"
#include "TemplateFrmMenuBase.h"

class QLineEdit;

// "Split Details": the amount to split off a purchase invoice's item,
// handed back as "Amount" when opened by its registered name.
class TSplitDetailDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TSplitDetailDlg(QWidget *parent = nullptr);

  Q_INVOKABLE TMoney Amount() const;

  QLineEdit *AmountEdit = nullptr;
};

// Makes the split dialog known by class name.
void RegisterSplitDetailForms();

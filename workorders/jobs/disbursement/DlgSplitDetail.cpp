/*
 * Asks for one money amount in a single text field and parses it only when the caller reads the
 * result, so the field holds the dialog's whole state.
 */
#include "DlgSplitDetail.h"

#include "FormBuilder.h"
#include "FormRegistry.h"
#include "Utf8.h"

#include <QLineEdit>
#include <QLocale>

using namespace FormBuilder;

TSplitDetailDlg::TSplitDetailDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("SplitDetailDlg"));
  setWindowTitle(S("Split Details"));
  AmountEdit = new QLineEdit(Body());
  AmountEdit->setObjectName(S("AmountEdit"));
  Column{Row{S("Split Amount"), AmountEdit}, st}.AttachTo(Body());
}

TMoney TSplitDetailDlg::Amount() const {
  // In a locale that groups by comma, "$1,250.50" is parsed as "1250.50". Text that does not
  // parse, an empty field included, gives a default TMoney.
  QString text = AmountEdit->text().trimmed();
  text.remove(QLocale().groupSeparator()).remove(QLatin1Char('$'));
  return TMoney::Parse(text).value_or(TMoney());
}

// Hands back the amount typed.
void RegisterSplitDetailForms() {
  RegisterDialogClass(S("TSplitDetailDlg"), [] { return new TSplitDetailDlg; },
                      {.Outputs = [](QDialog &dialog) {
                        return QVariantMap{
                            {S("Amount"), QVariant::fromValue(static_cast<TSplitDetailDlg &>(dialog).Amount())}};
                      }});
}

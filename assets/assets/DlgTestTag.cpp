/*
 * Records the date and result of one test and tag, plus a follow-up action that is open only to a
 * failure. The result and the action are two button groups whose button ids are the indexes the
 * getters return. Both a click and SetPassFailIndex end in resultChosen, which enables or disables
 * the actions and puts a pass back to the first one. OK insists on a valid date.
 */
#include "DlgTestTag.h"

#include "DateEdit.h"
#include "DeclaredEnabling.h"
#include "FormBuilder.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace FormBuilder;

namespace {


// A radio group of the items in columns; each item's id is its index.
QGroupBox *RadioGroup(QWidget *parent, const char *name, const char *caption, const QStringList &items, int columns,
                      QButtonGroup *&group) {
  // The box owns the button group, which is handed back through the reference parameter.
  auto *box = new QGroupBox(S(caption), parent);
  box->setObjectName(S(name));
  auto *grid = new QGridLayout(box);
  group = new QButtonGroup(box);
  for (int i = 0; i < items.size(); ++i) {
    auto *button = new QRadioButton(items[i], box);
    button->setObjectName(S(name) + QString::number(i));
    group->addButton(button, i);
    // Fills row by row: with two columns the second item lands in row 0, column 1; with one
    // column, in row 1, column 0.
    grid->addWidget(button, i / columns, i % columns);
  }
  return box;
}

} // namespace

TTestTagDlg::TTestTagDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TTestTagDlg"));
  setWindowTitle(S("New Test & Tag"));
  TestDateDTP = new TDateEdit(Body());
  TestDateDTP->setObjectName(S("TestDateDTP"));
  TestDateDTP->SetDate(QDate::currentDate());
  PassFailGroup = RadioGroup(Body(), "PassFailGroup", "Result", {S("Pass"), S("Fail")}, 2, m_result);
  ActionGroup = RadioGroup(Body(), "ActionGroup", "Action",
                           {S("Nothing"), S("Raise Repair Job"), S("Dispose of Asset")}, 1, m_action);
  Column{FormBuilder::Form{S("Date"), TestDateDTP, st}, PassFailGroup, ActionGroup}.AttachTo(Body());
  // Only a failure leads anywhere.
  m_enabling = DeclareEnabling(this, {{.Target = ActionGroup, .Also = [this] { return PassFailIndex() == 1; }}});
  // Needs both groups and m_enabling in place, because it runs resultChosen.
  SetPassFailIndex(0);
  // idClicked comes from the user's clicks and not from setChecked, which is why SetPassFailIndex
  // calls resultChosen itself.
  connect(m_result, &QButtonGroup::idClicked, this, [this] { resultChosen(); });
  resize(340, 300);
}

QDate TTestTagDlg::TestDate() const { return TestDateDTP->Date(); }

// -1 when no button is checked.
int TTestTagDlg::PassFailIndex() const { return m_result->checkedId(); }

void TTestTagDlg::SetPassFailIndex(int index) {
  if (QAbstractButton *button = m_result->button(index))
    button->setChecked(true);
  resultChosen();
}

int TTestTagDlg::ActionIndex() const { return m_action->checkedId() < 0 ? 0 : m_action->checkedId(); }

// Ignored while the actions are disabled, so the failure has to be set first.
void TTestTagDlg::SetActionIndex(int index) {
  if (QAbstractButton *button = m_action->button(index); button && ActionGroup->isEnabled())
    button->setChecked(true);
}

void TTestTagDlg::resultChosen() {
  // Only a failure leads anywhere; a pass goes back to "Nothing".
  const bool failed = PassFailIndex() == 1;
  m_enabling->Apply();
  if (!failed)
    m_action->button(0)->setChecked(true);
}

void TTestTagDlg::OkClicked() {
  if (!TestDate().isValid()) {
    MessageDlg(tr("Please enter the date of the test and tag."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    TestDateDTP->setFocus();
    return;
  }
  accept();
}

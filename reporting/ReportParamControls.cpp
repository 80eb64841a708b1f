// The parameter controls of the run dialog and the report list: built at run
// time from a report's parameter rows, read back as a parameter string.
#include "DMReport.h"

#include "ADODataSet.h"
#include "Catalog.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ReportParameter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QAbstractItemView>
#include <limits>

namespace {

// Names of the dynamic properties that each control carries. The kind decides which widget class
// BuildParameterString, SetParameterValues and CheckRequiredParameters cast to with static_cast,
// so it must match the widget really built, and a new kind needs a branch wherever its value is
// written, restored or checked.
const char *const kKind = "ParamKind";
// Holds 1 for a required parameter and 0 for an optional one.
const char *const kTag = "Tag";
// The caption is kept on the control because a bit parameter has no label to take it from when
// missing values are listed.
const char *const kCaption = "ParamCaption";
// Marks a relative-date code in a schedule's parameter string.
const QString kScheduleDateMark = QStringLiteral("\u00A7");

// A lookup parameter: its list is re-bound to the parameters it depends on
// each time it drops down.
class TReportLookupCombo : public TLookupComboBox {
public:
  using TLookupComboBox::TLookupComboBox;
  void showPopup() override {
    // The refresh has to come before the base class opens the list, so that the popup shows the
    // rows that fit the parents' present keys.
    RunGuarded(this, [this] { ReportDM->ParamLookupBeforeDropDown(this); });
    TLookupComboBox::showPopup();
  }
};

// The lookup procedure of a parameter: the owner's one of that name when an
// earlier parameter made it, else a new one with every parameter Null.
TADOStoredProc *lookupProc(QWidget *owner, const QString &procName) {
  const QString name = procName + QStringLiteral("SP");
  // Parameters with the same lookup procedure under one owner share a single dataset, so inputs
  // set or rows reopened for one of them reach the others as well.
  if (auto *existing = owner->findChild<TADOStoredProc *>(name, Qt::FindDirectChildrenOnly)) {
    existing->Close();
    existing->Open();
    return existing;
  }
  // Checked before the object is made, so an exception here leaves no half-built child on the
  // owner.
  CheckDefinedProcedure(procName, QStringLiteral("lookup procedure"));
  auto *proc = new TADOStoredProc(owner);
  proc->SetConnection(MainDM->ADOConnection);
  proc->SetProcedureName(procName);
  proc->Open();
  // The name is given only once Open has succeeded. After an exception from Open the child stays
  // unnamed and a later call does not take it for a usable one.
  proc->setObjectName(name);
  return proc;
}

// The relative dates of scheduled runs, on the report data module.
TADOStoredProc *scheduleDateList(QObject *module) {
  auto *list = module->findChild<TADOStoredProc *>(QStringLiteral("LU_ReportScheduleDateList"),
                                                   Qt::FindDirectChildrenOnly);
  if (!list)
    list = NewStoredProc(module, "LU_ReportScheduleDateList", "LU_ReportScheduleDateList", MainDM->ADOConnection);
  // The list is made once per module but reopened on each call. The combo boxes copy texts and
  // codes out of it, so boxes filled earlier are not disturbed.
  list->Close();
  list->Open();
  return list;
}

// A widget without the property gives an empty kind, which matches no branch in the callers and is
// passed over.
QString kindOf(const QWidget *w) { return w->property(kKind).toString(); }

// The check-list combo's ticked keys, in item order.
QStringList tickedTags(const QComboBox *box) {
  QStringList tags;
  // With any other model the cast gives null, the loop condition fails at once and the result is
  // an empty list.
  const auto *model = qobject_cast<const QStandardItemModel *>(box->model());
  for (int i = 0; model && i < model->rowCount(); ++i)
    if (model->item(i)->checkState() == Qt::Checked)
      tags << model->item(i)->data(Qt::UserRole).toString();
  return tags;
}

} // namespace

// Builds one row, a caption and an input control chosen by the parameter type, and appends them to
// the two lists. The control keeps its name, kind, required flag and caption as properties, so the
// methods that read, restore and check values need only the list of controls.
void TReportDM::BuildParameterControls(QWidget *Owner, QWidget *ScrollBox, QList<QWidget *> &ParamLabels,
                                       QList<QWidget *> &ParamControls, const QString &ParamName,
                                       const QString &ParamCaption, const QString &ParamType,
                                       const QString &LookupProcName, const QString &LookupFieldName,
                                       const QString &LookupSelected, bool Required, bool ScheduleMode) {
  const QString type = ParamType.trimmed().toLower();
  auto *row = new QWidget(ScrollBox);
  row->setObjectName(QStringLiteral("ParamRow%1").arg(ParamControls.size() + 1));
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(2, 1, 2, 1);
  if (ScrollBox->layout())
    ScrollBox->layout()->addWidget(row);
  // A check box shows its own caption, so a bit parameter adds nothing to ParamLabels. The two
  // lists can therefore differ in length and must not be paired by index.
  if (type != QLatin1String("bit")) {
    auto *label = new QLabel(ParamCaption, row);
    label->setFixedWidth(135);
    layout->addWidget(label);
    ParamLabels << label;
  }

  // Stays null when the type matches no branch below.
  QWidget *control = nullptr;
  const bool lookup = !LookupProcName.trimmed().isEmpty();
  // The order of the branches matters: the narrower test (datetime in schedule mode, varchar or a
  // number with a lookup) stands before the plain one for the same type, which would match too.
  if (type == QLatin1String("datetime") && ScheduleMode) {
    // A scheduled run's dates are relative to the day it runs; the server
    // resolves the code.
    auto *box = new QComboBox(row);
    TADOStoredProc *dates = scheduleDateList(this);
    // The item's data is the marked code, so an ID of 4 is kept as "§4". BuildParameterString
    // writes that text and SetParameterValues searches for it.
    for (dates->First(); !dates->Eof(); dates->Next())
      box->addItem(dates->FieldByName(u"ReportScheduleDateDesc").AsString(),
                   kScheduleDateMark + dates->FieldByName(u"ReportScheduleDateID").AsString());
    // A combo box selects its first item when it is filled. Clearing that makes an untouched box
    // count as empty instead of sending a date nobody chose.
    box->setCurrentIndex(-1);
    box->view()->setMinimumWidth(300);
    box->setProperty(kKind, QStringLiteral("scheduledate"));
    control = box;
  } else if (type == QLatin1String("datetime")) {
    control = new TDateEdit(row);
    control->setProperty(kKind, QStringLiteral("datetime"));
  } else if (type == QLatin1String("bit")) {
    auto *check = new QCheckBox(ParamCaption, row);
    check->setLayoutDirection(Qt::RightToLeft);
    check->setProperty(kKind, QStringLiteral("bit"));
    control = check;
  } else if (type == QLatin1String("varchar") && lookup) {
    auto *box = new QComboBox(row);
    auto *model = new QStandardItemModel(box);
    // The rows are copied into the box's own model, so the ticks survive when the shared lookup
    // dataset is closed and reopened.
    TADOStoredProc *list = lookupProc(Owner, LookupProcName);
    for (list->First(); !list->Eof(); list->Next()) {
      auto *item = new QStandardItem(list->FieldByName(LookupSelected).AsString());
      // The key is stored as an integer and turned to plain decimal text when read, so key 7
      // travels as "7". SetParameterValues compares in the same form.
      item->setData(list->FieldByName(LookupFieldName).AsInteger(), Qt::UserRole);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
      model->appendRow(item);
    }
    box->setModel(model);
    // The value of this box lies in the ticks, not in the current index, so no item is shown as
    // chosen.
    box->setCurrentIndex(-1);
    // Choosing an item ticks or clears it.
    QObject::connect(box, &QComboBox::activated, box, [box, model](int index) {
      if (QStandardItem *item = model->item(index))
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      // The tooltip lists the ticked keys, for example "3,7", not the captions.
      box->setToolTip(tickedTags(box).join(QLatin1Char(',')));
    });
    box->setProperty(kKind, QStringLiteral("checklist"));
    control = box;
  } else if (type == QLatin1String("varchar")) {
    control = new QLineEdit(row);
    control->setProperty(kKind, QStringLiteral("edit"));
  } else if ((type == QLatin1String("int") || type == QLatin1String("numeric")) && lookup) {
    auto *box = new TReportLookupCombo(row);
    box->setProperty("LookupProc", LookupProcName);
    // A new procedure was opened with its parameters Null. The inputs that depend on other
    // controls are filled in only when the list drops down, by ParamLookupBeforeDropDown.
    box->SetListSource(lookupProc(Owner, LookupProcName), LookupFieldName, {LookupSelected});
    // A null key means nothing is chosen: it is left out of the parameter string and fails the
    // required check.
    box->SetKeyValue(QVariant());
    box->setProperty(kKind, QStringLiteral("lookup"));
    control = box;
  } else if (type == QLatin1String("int")) {
    auto *spin = new QSpinBox(row);
    // The spin box's default range ends at 99 and would clamp larger or negative stored values.
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spin->setValue(0);
    spin->setProperty(kKind, QStringLiteral("int"));
    control = spin;
  } else if (type == QLatin1String("numeric")) {
    auto *spin = new QDoubleSpinBox(row);
    // Widened for the same reason. With two decimals a stored 1.239 is shown, and sent again, as
    // 1.24.
    spin->setRange(-1e15, 1e15);
    spin->setDecimals(2);
    spin->setValue(0);
    spin->setProperty(kKind, QStringLiteral("numeric"));
    control = spin;
  }
  // For a type not handled above the row keeps its label, but no control joins the list, so the
  // parameter never gets into the parameter string.
  if (!control) {
    layout->addStretch(1);
    return;
  }
  // The object name is the parameter name without "@", so "@UnitID" becomes "UnitID".
  // ParamLookupBeforeDropDown finds parent controls by this name, and the methods that read and
  // write the string put the "@" back.
  control->setObjectName(QString(ParamName).remove(QLatin1Char('@')));
  control->setProperty(kTag, Required ? 1 : 0);
  control->setProperty(kCaption, ParamCaption);
  layout->addWidget(control, 1);
  ParamControls << control;
}

// Controls are made in the order of the parameter rows, which is also the order of the items in
// the string built later. The lists are added to, not cleared first.
void TReportDM::BuildReportParameterControls(QWidget *Owner, QWidget *ScrollBox, qint64 ReportID,
                                             QList<QWidget *> &ParamLabels, QList<QWidget *> &ParamControls,
                                             bool ScheduleMode) {
  TADOStoredProc paramRowsSP;
  paramRowsSP.SetConnection(MainDM->ADOConnection);
  paramRowsSP.SetProcedureName(QStringLiteral("sa_Report_GetReportParam_ByReportID"));
  OpenWith(paramRowsSP, {{"ReportID", ReportID}});
  for (paramRowsSP.First(); !paramRowsSP.Eof(); paramRowsSP.Next())
    BuildParameterControls(Owner, ScrollBox, ParamLabels, ParamControls,
                           paramRowsSP.FieldByName(u"ParamName").AsString(),
                           paramRowsSP.FieldByName(u"ParamCaption").AsString(),
                           paramRowsSP.FieldByName(u"ParamType").AsString(),
                           paramRowsSP.FieldByName(u"LookupProcName").AsString(),
                           paramRowsSP.FieldByName(u"LookupFieldName").AsString(),
                           paramRowsSP.FieldByName(u"LookupSelected").AsString(),
                           paramRowsSP.FieldByName(u"Required").AsBoolean(), ScheduleMode);
}

// Joins one item per control that has a value. Empty dates, texts, lookups and lists are left out,
// while bit, int and numeric controls always write one. An int of 5, an empty date and the text
// a,b give @Level=5,@Note="a,b" for controls named Level and Note.
QString TReportDM::BuildParameterString(const QList<QWidget *> &ParamControls) {
  QStringList items;
  for (QWidget *control : ParamControls) {
    const QString name = QLatin1Char('@') + control->objectName();
    const QString kind = kindOf(control);
    if (kind == QLatin1String("scheduledate")) {
      // With nothing selected currentData is an invalid variant, which reads as an empty string.
      const QString code = static_cast<QComboBox *>(control)->currentData().toString();
      if (!code.isEmpty())
        items << TReportParameter::Item(name, code);
    } else if (kind == QLatin1String("datetime")) {
      // The time is set to midnight, so 5 March 2024 is written as 2024-03-05 00:00.
      const QDate date = static_cast<TDateEdit *>(control)->Date();
      if (date.isValid())
        items << TReportParameter::Item(name, TReportParameter::FormatDateTime(QDateTime(date, QTime(0, 0))));
    } else if (kind == QLatin1String("bit")) {
      // An unticked box is written as 0, so the stored string tells "no" apart from "not given".
      items << TReportParameter::Item(name, static_cast<QCheckBox *>(control)->isChecked() ? QStringLiteral("1")
                                                                                          : QStringLiteral("0"));
    } else if (kind == QLatin1String("edit")) {
      // Only the test trims. A text that is not blank is sent with its outer blanks intact.
      const QString text = static_cast<QLineEdit *>(control)->text();
      if (!text.trimmed().isEmpty())
        items << TReportParameter::Item(name, TReportParameter::QuoteText(text));
    } else if (kind == QLatin1String("int")) {
      items << TReportParameter::Item(name, QString::number(static_cast<QSpinBox *>(control)->value()));
    } else if (kind == QLatin1String("numeric")) {
      items << TReportParameter::Item(name,
                                      TReportParameter::FormatNumber(static_cast<QDoubleSpinBox *>(control)->value()));
    } else if (kind == QLatin1String("lookup")) {
      const QVariant key = static_cast<TLookupComboBox *>(control)->KeyValue();
      if (!key.isNull())
        items << TReportParameter::Item(name, key.toString());
    } else if (kind == QLatin1String("checklist")) {
      // The joined keys are quoted because commas also separate items: unquoted, 3,7 would be read
      // back as the value 3 and a separate item named 7.
      const QStringList tags = tickedTags(static_cast<QComboBox *>(control));
      if (!tags.isEmpty())
        items << TReportParameter::Item(name, TReportParameter::QuoteText(tags.join(QLatin1Char(','))));
    }
  }
  return items.join(QLatin1Char(','));
}

// The reverse of BuildParameterString, for controls already built. A control whose name is not in
// the string keeps its present value. A stored value that cannot be read as its type throws, and
// the controls before it are then already changed.
void TReportDM::SetParameterValues(const QList<QWidget *> &ParamControls, const QString &ParamStr) {
  const TReportParameter stored(ParamStr);
  for (QWidget *control : ParamControls) {
    const QString name = QLatin1Char('@') + control->objectName();
    if (!stored.Exists(name))
      continue;
    const QString kind = kindOf(control);
    if (kind == QLatin1String("scheduledate")) {
      auto *box = static_cast<QComboBox *>(control);
      // A code that is no longer in the list gives index -1, which clears the selection.
      box->setCurrentIndex(box->findData(stored.GetString(name)));
    } else if (kind == QLatin1String("bit")) {
      static_cast<QCheckBox *>(control)->setChecked(stored.GetBoolean(name));
    } else if (kind == QLatin1String("edit")) {
      static_cast<QLineEdit *>(control)->setText(stored.GetString(name));
    } else if (kind == QLatin1String("checklist")) {
      // Blanks around the keys are dropped, so "3, 7" ticks the items 3 and 7. Items not named are
      // unticked, and keys without an item are ignored.
      QSet<QString> pieces;
      for (const QString &piece : stored.GetString(name).split(QLatin1Char(',')))
        pieces.insert(piece.trimmed());
      auto *box = static_cast<QComboBox *>(control);
      const auto *model = qobject_cast<const QStandardItemModel *>(box->model());
      for (int i = 0; model && i < model->rowCount(); ++i)
        model->item(i)->setCheckState(pieces.contains(QString::number(model->item(i)->data(Qt::UserRole).toInt()))
                                          ? Qt::Checked
                                          : Qt::Unchecked);
      box->setToolTip(tickedTags(box).join(QLatin1Char(',')));
    } else if (kind == QLatin1String("int")) {
      // Read as a floating number and cut to a whole one, so "12.0" is accepted and gives 12.
      static_cast<QSpinBox *>(control)->setValue(int(stored.GetFloat(name)));
    } else if (kind == QLatin1String("numeric")) {
      static_cast<QDoubleSpinBox *>(control)->setValue(stored.GetFloat(name));
    } else if (kind == QLatin1String("lookup")) {
      static_cast<TLookupComboBox *>(control)->SetKeyValue(stored.GetInteger(name));
    } else if (kind == QLatin1String("datetime")) {
      // The control holds a date only, so a stored time of day is dropped.
      static_cast<TDateEdit *>(control)->SetDate(stored.GetDateTime(name).date());
    }
  }
}

// Gathers the captions of all required controls without a value and shows them in one message.
// Returns true when there are none. Bit, int and numeric controls always hold a value and so never
// count as empty.
bool TReportDM::CheckRequiredParameters(const QList<QWidget *> &ParamControls, const QList<QWidget *> &) {
  QString message = QStringLiteral("The follow parameters are required\r\n");
  QStringList lines;
  for (QWidget *control : ParamControls) {
    if (control->property(kTag).toInt() != 1)
      continue;
    const QString kind = kindOf(control);
    bool empty = false;
    if (kind == QLatin1String("datetime"))
      empty = !static_cast<TDateEdit *>(control)->Date().isValid();
    else if (kind == QLatin1String("edit"))
      empty = static_cast<QLineEdit *>(control)->text().isEmpty();
    else if (kind == QLatin1String("scheduledate"))
      empty = static_cast<QComboBox *>(control)->currentIndex() < 0;
    else if (kind == QLatin1String("lookup"))
      empty = static_cast<TLookupComboBox *>(control)->KeyValue().isNull();
    else if (kind == QLatin1String("checklist"))
      empty = tickedTags(static_cast<QComboBox *>(control)).isEmpty();
    if (empty)
      lines << QStringLiteral("  -") + control->property(kCaption).toString();
  }
  if (lines.isEmpty())
    return true;
  MessageDlg(message + lines.join(QStringLiteral("\r\n")), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
             ParamControls.isEmpty() ? nullptr : ParamControls.constFirst()->window());
  return false;
}

// Fills the inputs of the lookup procedure from the other controls of the same window and reopens
// it, so that the list follows its parents. The catalog's argument list decides which inputs are
// needed.
void TReportDM::ParamLookupBeforeDropDown(TLookupComboBox *control) {
  auto *proc = qobject_cast<TADOStoredProc *>(control->ListSource());
  if (!proc)
    return;
  const ProcInfo &info = proc->Connection()->Cat().Proc(proc->ProcedureName());
  QWidget *owner = control->window();
  bool changed = false;
  for (const ProcArg &arg : info.args) {
    if (!arg.IsInput())
      continue;
    // The user is known to the program, so this argument needs no control in the dialog.
    if (arg.name.compare(QLatin1String("UserID"), Qt::CaseInsensitive) == 0) {
      SetInputs(*proc, {{arg.name, MainDM->UserID}});
      changed = true;
      continue;
    }
    // The match is on the object name given in BuildParameterControls and is case-sensitive. An
    // argument CountryID needs a lookup combo built for the parameter @CountryID.
    auto *parent = owner->findChild<TLookupComboBox *>(arg.name);
    if (!parent) {
      MessageDlg(QStringLiteral("Parent param not found"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, owner);
      continue;
    }
    // A parent with nothing chosen passes on its null key.
    SetInputs(*proc, {{arg.name, parent->KeyValue()}});
    changed = true;
  }
  // New inputs show in the rows only after reopening. A procedure that was given none keeps its
  // rows as they are.
  if (changed) {
    proc->Close();
    proc->Open();
  }
}

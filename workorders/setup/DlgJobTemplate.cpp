/*
 * Builds a form from the template fields of a job type and turns the entries into the filled
 * template text. LoadTemplateFields reads the fields and lays out captions and controls in the
 * same order; it expects panels without a layout, so it runs once per dialog and before the other
 * methods. Controls are found again by the name made from their FieldID, which lets Values and the
 * checks walk the same Fields list. OkClicked fills TemplateText and accepts when neither a blank
 * mandatory field nor a bad date is found.
 */
#include "DlgJobTemplate.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "TemplateFrmMenuBase.h"
#include "Utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {


// Captions and controls stand in separate columns and stay level because both use this fixed
// height. The dialog's height is reckoned from it too.
constexpr int kRowHeight = 25;

// Halves go to the even neighbour.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

// LoadTemplateFields names the controls with this and controlOf searches with it, so the two
// cannot drift apart.
QString ControlName(int fieldId) { return S("TemplateFieldControl") + QString::number(fieldId); }

// The type letters are compared in upper case, so "r" and "R" make the same control.
QString Letter(const TJobTemplateField &field) { return field.FieldType.toUpper(); }

} // namespace

TJobTemplateDlg::TJobTemplateDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("JobTemplateDlg"));
  setWindowTitle(S("Job Template"));
  CaptionPnl = new QWidget(Body());
  CaptionPnl->setObjectName(S("CaptionPnl"));
  ControlPnl = new QWidget(Body());
  ControlPnl->setObjectName(S("ControlPnl"));
  auto *row = new QHBoxLayout(Body());
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(CaptionPnl);
  row->addWidget(ControlPnl, 1);
  resize(420, 120);
}

// The type's ID is kept because FillTemplate reads the template itself later, by the same ID.
void TJobTemplateDlg::LoadTemplateFields(int JobTypeID) {
  m_jobTypeID = JobTypeID;
  Fields.clear();
  TADOStoredProc fields;
  fields.SetConnection(MainDM->ADOConnection);
  fields.SetProcedureName(QStringLiteral("JobType_GetTemplateField_ByJobTypeID"));
  OpenWith(fields, {{S("JobTypeID"), JobTypeID}});
  for (fields.First(); !fields.Eof(); fields.Next()) {
    TJobTemplateField field;
    field.FieldID = fields.FieldByName(u"FieldID").AsInteger();
    field.FieldType = fields.FieldByName(u"FieldType").AsString();
    field.Caption = fields.FieldByName(u"Caption").AsString();
    field.FieldName = fields.FieldByName(u"FieldName").AsString();
    field.FieldParam = fields.FieldByName(u"FieldParam").AsString();
    field.Mandatory = fields.FieldByName(u"Mandatory").AsBoolean();
    Fields.append(field);
  }
  fields.Close();

  // The captions, right-aligned, one row each; a label field has none.
  auto *captions = new QVBoxLayout(CaptionPnl);
  captions->setContentsMargins(0, 0, 0, 0);
  captions->setSpacing(0);
  const QFontMetrics metrics(CaptionPnl->font());
  int widest = 0;
  for (const TJobTemplateField &field : Fields) {
    // A label field still gets an empty caption, which holds its row so that the captions below
    // stay beside their controls.
    auto *caption = new QLabel(Letter(field) == QLatin1String("T") ? QString() : field.Caption, CaptionPnl);
    caption->setObjectName(S("CaptionLbl") + QString::number(field.FieldID));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setFixedHeight(kRowHeight);
    captions->addWidget(caption);
    widest = std::max(widest, metrics.horizontalAdvance(caption->text()));
  }
  // Takes up spare height at the bottom, so the rows stay packed at the top.
  captions->addStretch();
  CaptionPnl->setFixedWidth(widest + 20);
  int width = std::max(this->width(), CaptionPnl->width() + 200);
  // Long captions widen the dialog further. With a dialog 420 wide and a widest caption of 250,
  // the panel is 270 and the width becomes 470; 250 is more than 235, so 125 is added and the
  // result is 595. A widest caption of 100 leaves it at 420.
  if (widest > width / 2)
    width += RoundHalfEven(widest / 2.0);

  // The controls, one row each, in the same order.
  auto *controls = new QVBoxLayout(ControlPnl);
  controls->setContentsMargins(0, 0, 0, 0);
  controls->setSpacing(0);
  for (const TJobTemplateField &field : Fields) {
    auto *row = new QWidget(ControlPnl);
    row->setFixedHeight(kRowHeight);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(2, 0, 2, 0);
    const QString letter = Letter(field);
    QWidget *control = nullptr;
    if (letter == QLatin1String("R")) {
      auto *spin = new QSpinBox(row);
      spin->setFixedWidth(80);
      // Holds when the parameter gives no bounds; a spin box left alone would stop at 0 to 99.
      spin->setRange(-999999999, 999999999);
      if (const auto bounds = JobTemplateRangeBounds(field.FieldParam))
        spin->setRange(bounds->first, bounds->second);
      control = spin;
    } else if (letter == QLatin1String("L")) {
      auto *combo = new QComboBox(row);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->addItems(SplitJobTemplateParams(field.FieldParam));
      // Adding items to an empty combo selects the first one. Clearing that makes an untouched
      // lookup yield an empty value instead of an answer nobody gave.
      combo->setCurrentIndex(-1);
      combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
      control = combo;
    } else if (letter == QLatin1String("C")) {
      control = new QCheckBox(row);
    } else if (letter == QLatin1String("D")) {
      auto *date = new TDateEdit(row);
      date->setFixedWidth(180);
      control = date;
    } else if (letter == QLatin1String("N")) {
      auto *number = new QLineEdit(row);
      number->setValidator(new QDoubleValidator(number));
      control = number;
    } else if (letter == QLatin1String("T")) {
      auto *label = new QLabel(field.Caption, row);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      control = label;
    } else {
      // Plain text, and the fallback for any letter not tested above, so an unknown type still
      // gets a control.
      control = new QLineEdit(row);
    }
    control->setObjectName(ControlName(field.FieldID));
    if (letter != QLatin1String("T"))
      control->setProperty("Tag", field.FieldID);
    // Range and date controls keep their fixed width and are held to the left by the stretch that
    // follows; the other controls take the whole row.
    line->addWidget(control, letter == QLatin1String("R") || letter == QLatin1String("D") ? 0 : 1,
                    Qt::AlignVCenter);
    if (letter == QLatin1String("R") || letter == QLatin1String("D"))
      line->addStretch();
    controls->addWidget(row);
  }
  controls->addStretch();
  HasTemplateFields = !Fields.isEmpty();
  // Four fields, for example, need 100 pixels of rows, besides the button panel, a gap of 10 and
  // whatever lies above the body.
  resize(width, kRowHeight * int(Fields.size()) + ButtonsPnl->height() + 10 + Body()->y());
}

// The search goes through all descendants, since the controls sit inside row widgets. It gives
// null when no control has the name, and the callers test for that.
QWidget *TJobTemplateDlg::controlOf(const TJobTemplateField &field) const {
  return findChild<QWidget *>(ControlName(field.FieldID));
}

QHash<int, QString> TJobTemplateDlg::Values() const {
  QHash<int, QString> values;
  for (const TJobTemplateField &field : Fields) {
    QWidget *control = controlOf(field);
    if (!control)
      continue;
    QString value;
    // A spin box holds a number from the start, so an untouched range field yields its starting
    // value: 0, or the nearest bound when 0 lies outside, such as 5 for bounds 5 to 10.
    if (auto *spin = qobject_cast<QSpinBox *>(control))
      value = spin->cleanText();
    else if (auto *combo = qobject_cast<QComboBox *>(control))
      value = combo->currentText();
    else if (auto *check = qobject_cast<QCheckBox *>(control))
      value = check->isChecked() ? S("True") : S("False");
    else if (auto *date = qobject_cast<TDateEdit *>(control))
      // A date as the picker shows it; one that is no date stays as typed
      // (OK refuses it).
      value = date->Date().isValid() ? QLocale().toString(date->Date(), TDateEdit::DisplayFormat()) : date->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
      value = edit->text();
    // A label field matches none of the casts and is entered with an empty string.
    values.insert(field.FieldID, value);
  }
  return values;
}

void TJobTemplateDlg::OkClicked() {
  const QHash<int, QString> values = Values();
  // Every mandatory field of a tested type is painted white, or light red
  // when it is still empty.
  for (const TJobTemplateField &field : Fields) {
    QWidget *control = controlOf(field);
    if (!field.Mandatory || !control)
      continue;
    QPalette colours = control->palette();
    // The check that builds the message below is run here on one field alone, so the colour and
    // the message follow the same rule.
    const bool blank = !JobTemplateBlankFields({field}, values).isEmpty();
    // White matters as much as red: it clears the mark of an earlier OK once the field has been
    // filled.
    colours.setColor(QPalette::Base, blank ? LightenColor(QColor(Qt::red)) : QColor(Qt::white));
    control->setPalette(colours);
  }
  QString message = JobTemplateBlankFields(Fields, values);
  // A date that is no date (31/02/2026) is refused, mandatory or not.
  bool badDate = false;
  for (const TJobTemplateField &field : Fields) {
    auto *date = qobject_cast<TDateEdit *>(controlOf(field));
    if (!date || date->IsValid())
      continue;
    // This pass comes after the mandatory one, which paints a filled field white; in the other
    // order a mandatory bad date would lose its red.
    QPalette colours = date->palette();
    colours.setColor(QPalette::Base, LightenColor(QColor(Qt::red)));
    date->setPalette(colours);
    // Adds a line such as "- '31/02/2026' is not a valid date for Start" to those for the blank
    // fields, so one message names every problem.
    message += S("- '") + date->text() + S("' is not a valid date for ") + field.Caption + S("\r\n");
    badDate = true;
  }
  // The expected form is added once, after the last bad date, not once for each.
  if (badDate)
    message += TDateEdit::ExpectedForm();
  if (!message.isEmpty()) {
    MessageDlg(message, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  // The text is filled before the dialog closes, so the caller finds TemplateText ready when exec
  // returns.
  FillTemplate();
  accept();
}

void TJobTemplateDlg::FillTemplate() {
  TADOStoredProc type;
  type.SetConnection(MainDM->ADOConnection);
  type.SetProcedureName(QStringLiteral("JobType_GetDetail_ByJobTypeID"));
  OpenWith(type, {{S("JobTypeID"), m_jobTypeID}});
  // OK still closes the dialog in this case, with TemplateText as it was.
  if (type.IsEmpty())
    return;
  TemplateText = FillJobTemplate(type.FieldByName(u"Template").AsString(), Fields, Values());
}

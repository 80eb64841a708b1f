// The search panel of the record forms: filter rows built from the form's
// search definition, the search procedure's parameters, the result grid and
// its per-user layout.
#include "TemplateFrmMaintenance.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DateEdit.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FlowLayout.h"
#include "FormActions.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "NumberText.h"
#include "StoredColour.h"
#include "ValidityRules.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

constexpr int kShowRowNumberInResultGrid = 15;

// Result columns a search view carries for the program, not for its users:
// the edit lock's holder is the record's business while it is edited.
bool InternalResultColumn(const QString &fieldName) {
  return fieldName.compare(QLatin1String("RecordLockedBy"), Qt::CaseInsensitive) == 0;
}
constexpr int kRowHeight = 30;
constexpr int kValueBoxWidth = 160;
const QString kRowCountField = QStringLiteral("SearchResultRowCount");

struct Condition {
  const char *caption;
  int value;
};
const Condition kStringConditions[] = {{"Starts With", 0}, {"Ends With", 1}, {"Contains", 2}, {"Exact Match", 3}};
const Condition kBitConditions[] = {{"Is", 0}};
const Condition kLookupConditions[] = {{"Is", 0}, {"Is Not", 1}};
const Condition kNumberConditions[] = {{"Equals", 0}, {"Between", 3}, {"Greater Than", 1}, {"Less Than", 2}};

QString suffix(int row) { return row == 1 ? QString() : QString::number(row); }

// A colour stored as the original's integer: 0x00BBGGRR.
// Rows in the colours their search procedure gave them; the current row bold,
// and in plain black on white rows on the lightened highlight colour.
class TSearchResultColors : public QStyledItemDelegate {
public:
  TSearchResultColors(QTableView *view, const QColor &selection)
      : QStyledItemDelegate(view), m_view(view), m_selection(selection) {}

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto *model = qobject_cast<const TDataSetModel *>(index.model());
    TDataSet *ds = model ? model->DataSet() : nullptr;
    if (!ds || !ds->Active())
      return;
    const TField *font = ds->FindField(u"FontColor");
    const TField *back = ds->FindField(u"BackgroundColor");
    bool plain = true;
    if (font && !ds->IsNullAt(index.row(), font->Index())) {
      const QColor c = StoredColour(ds->ValueAt(index.row(), font->Index()));
      if (c.isValid()) {
        option->palette.setColor(QPalette::Text, c);
        option->palette.setColor(QPalette::HighlightedText, c);
        plain = c == QColor(Qt::black);
      }
    }
    if (back && !ds->IsNullAt(index.row(), back->Index())) {
      const QColor c = StoredColour(ds->ValueAt(index.row(), back->Index()));
      if (c.isValid()) {
        option->backgroundBrush = c;
        plain = plain && c == QColor(Qt::white);
      }
    }
    if (m_view->selectionModel() && m_view->selectionModel()->isRowSelected(index.row(), index.parent())) {
      option->font.setBold(true);
      if (plain) {
        option->palette.setColor(QPalette::Highlight, m_selection);
        option->palette.setColor(QPalette::HighlightedText, option->palette.color(QPalette::WindowText));
      }
    }
  }

private:
  QTableView *m_view;
  QColor m_selection;
};

// A combo box that tells before its list drops down.
class TDropDownComboBox : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> DropDown;
  void showPopup() override {
    if (DropDown)
      DropDown();
    QComboBox::showPopup();
  }
};

} // namespace

// --- the filter rows -----------------------------------------------------------------

void TTemplateMaintenanceFrm::buildSearchClause(TSearchClause &c, QWidget *parent) {
  const QString sfx = suffix(c.Row);
  const auto named = [&](QWidget *w, const QString &name) {
    w->setObjectName(name + sfx);
    w->installEventFilter(this);
    return w;
  };
  c.Panel = new QWidget(parent);
  c.Panel->setObjectName(QStringLiteral("SearchClausePanel") + sfx);
  c.Panel->setFixedHeight(kRowHeight);
  auto *row = new QHBoxLayout(c.Panel);
  row->setContentsMargins(0, 1, 0, 1);

  auto *fieldCombo = new TDropDownComboBox(c.Panel);
  fieldCombo->DropDown = [this, row = c.Row] { SearchFieldsDBComboDropDown(row); };
  c.SearchFieldsDBCombo = fieldCombo;
  named(c.SearchFieldsDBCombo, QStringLiteral("SearchFieldsDBCombo"));
  c.SearchFieldsDBCombo->setMinimumContentsLength(20);
  c.SearchFieldsDBCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c.SearchFieldsDBCombo->setProperty("Tag", c.Row);
  c.TextMatchTypeCombo = new QComboBox(c.Panel);
  named(c.TextMatchTypeCombo, QStringLiteral("TextMatchTypeCombo"));
  c.TextMatchTypeCombo->setProperty("Tag", c.Row);
  c.StringSearch = new QLineEdit(c.Panel);
  named(c.StringSearch, QStringLiteral("StringSearch"));
  // Room for a name or a number however narrow the window.
  c.StringSearch->setMinimumWidth(kValueBoxWidth);
  c.IntegerSearchStart = new QLineEdit(c.Panel);
  named(c.IntegerSearchStart, QStringLiteral("IntegerSearchStart"));
  c.IntegerSearchEnd = new QLineEdit(c.Panel);
  named(c.IntegerSearchEnd, QStringLiteral("IntegerSearchEnd"));
  for (QLineEdit *e : {c.IntegerSearchStart, c.IntegerSearchEnd})
    e->setValidator(new TNumberValidator(-1, e));
  c.DateSearchStart = new TDateEdit(c.Panel);
  named(c.DateSearchStart, QStringLiteral("DateSearchStart"));
  c.TimeSearchStart = new TTimeEdit(c.Panel);
  named(c.TimeSearchStart, QStringLiteral("TimeSearchStart"));
  c.DateSearchEnd = new TDateEdit(c.Panel);
  named(c.DateSearchEnd, QStringLiteral("DateSearchEnd"));
  c.TimeSearchEnd = new TTimeEdit(c.Panel);
  named(c.TimeSearchEnd, QStringLiteral("TimeSearchEnd"));
  c.BitSearch = new QComboBox(c.Panel);
  named(c.BitSearch, QStringLiteral("BitSearch"));
  c.BitSearch->addItems({QStringLiteral("False"), QStringLiteral("True")});
  c.LookupSearch = new TLookupComboBox(c.Panel);
  named(c.LookupSearch, QStringLiteral("LookupSearch"));
  c.LookupSP = new TADOStoredProc(this);
  c.LookupSP->setObjectName(QStringLiteral("LookupSP") + sfx);

  for (QWidget *w : std::initializer_list<QWidget *>{
           c.SearchFieldsDBCombo, c.TextMatchTypeCombo, c.StringSearch, c.IntegerSearchStart, c.IntegerSearchEnd,
           c.DateSearchStart, c.TimeSearchStart, c.DateSearchEnd, c.TimeSearchEnd, c.BitSearch, c.LookupSearch})
    row->addWidget(w);
  for (QWidget *w : std::initializer_list<QWidget *>{c.StringSearch, c.IntegerSearchStart, c.IntegerSearchEnd,
                                                     c.DateSearchStart, c.TimeSearchStart, c.DateSearchEnd,
                                                     c.TimeSearchEnd, c.BitSearch, c.LookupSearch})
    w->hide();

  if (c.Row == 1) {
    AddSearchFilterBtn = new QToolButton(c.Panel);
    AddSearchFilterBtn->setObjectName(QStringLiteral("AddSearchFilterBtn"));
    AddSearchFilterBtn->setText(QStringLiteral("+"));
    AddSearchFilterBtn->setToolTip(tr("Add Search Filter"));
    connect(AddSearchFilterBtn, &QToolButton::clicked, this, &TTemplateMaintenanceFrm::AddSearchFilterBtnClick);
    row->addWidget(AddSearchFilterBtn);
  } else {
    c.RemoveSearchFilterBtn = new QToolButton(c.Panel);
    c.RemoveSearchFilterBtn->setObjectName(QStringLiteral("RemoveSearchFilterBtn") + sfx);
    c.RemoveSearchFilterBtn->setText(QStringLiteral("-"));
    c.RemoveSearchFilterBtn->setToolTip(tr("Remove Search Filter"));
    const int r = c.Row;
    connect(c.RemoveSearchFilterBtn, &QToolButton::clicked, this, [this, r] { RemoveSearchFilterBtnClick(r); });
    row->addWidget(c.RemoveSearchFilterBtn);
  }
  row->addStretch(1);

  const int r = c.Row;
  connect(c.SearchFieldsDBCombo, &QComboBox::activated, this, [this, r] { SearchFieldsDBComboCloseUp(r); });
  connect(c.TextMatchTypeCombo, &QComboBox::activated, this, [this, r] { TextMatchTypeComboCloseUp(r); });
}

TSearchClause &TTemplateMaintenanceFrm::clause(int row) {
  TSearchClause &c = Clauses[row - 1];
  if (c.Panel)
    return c;
  buildSearchClause(c, TemplateSearchPanel);
  c.Panel->hide();
  int at = 0; // after the rows above it that are built
  for (int above = 1; above < row; ++above)
    at += Clauses[above - 1].Panel ? 1 : 0;
  m_clauseRows->insertWidget(at, c.Panel);
  c.BitSearch->setCurrentIndex(1);
  c.LookupSP->SetConnection(MainDM ? MainDM->ADOConnection : nullptr);
  fillSearchFieldCombo(c);
  return c;
}

std::vector<TSearchFieldDef> TTemplateMaintenanceFrm::readSearchFields() const {
  std::vector<TSearchFieldDef> result;
  TADOStoredProc fields;
  fields.SetConnection(MainDM->ADOConnection);
  fields.SetProcedureName(QStringLiteral("sa_Search_GetSearchFields_ByFormCaption"));
  OpenWith(fields, {{"FormCaption", FormCaption}});
  for (fields.First(); !fields.Eof(); fields.Next()) {
    TSearchFieldDef def;
    def.SearchID = fields.FieldByName(u"SearchID").Value();
    def.FormID = fields.FieldByName(u"FormID").AsInteger();
    def.DisplayName = fields.FieldByName(u"DisplayName").AsString();
    def.ProcName = fields.FieldByName(u"ProcName").AsString();
    def.FieldType = fields.FieldByName(u"FieldType").AsString();
    def.LookupProcName = fields.FieldByName(u"LookupProcName").AsString();
    def.LookupField = fields.FieldByName(u"LookupField").AsString();
    def.LookupSelected = fields.FieldByName(u"LookupSelected").AsString();
    result.push_back(def);
  }
  return result;
}

void TTemplateMaintenanceFrm::fillSearchFieldCombo(TSearchClause &c) {
  const QSignalBlocker quiet(c.SearchFieldsDBCombo);
  c.SearchFieldsDBCombo->clear();
  for (const TSearchFieldDef &def : SearchFields)
    c.SearchFieldsDBCombo->addItem(def.DisplayName, def.ProcName);
  c.SearchFieldsDBCombo->setMaxVisibleItems(int(SearchFields.size()) + 1);
}

void TTemplateMaintenanceFrm::fillSearchFieldCombos() {
  for (TSearchClause &c : Clauses)
    if (c.Panel)
      fillSearchFieldCombo(c);
}

bool TTemplateMaintenanceFrm::LoadSearchDefinitions(QString &Message) {
  Message = tr("There was an error Opening the Form.") + QLatin1Char('\n');
  SearchFields.clear();
  try {
    TADOStoredProc detail;
    detail.SetConnection(MainDM->ADOConnection);
    detail.SetProcedureName(QStringLiteral("sa_SearchForm_Detail_ByFormCaption"));
    OpenWith(detail, {{"FormCaption", FormCaption}});
    SearchProcName = detail.IsEmpty() ? QString() : detail.FieldByName(u"ProcName").AsString();
    SearchFields = readSearchFields();
  } catch (const Exception &e) {
    Message += QStringLiteral("\n  - ") + e.Message();
    return false;
  }
  if (SearchFields.empty()) {
    Message += QStringLiteral("\n  - ") + tr("There are no Searches defined for this form.");
    return false;
  }
  fillSearchFieldCombos();
  return true;
}

void TTemplateMaintenanceFrm::SearchFieldsDBComboDropDown(int) {
  std::vector<TSearchFieldDef> fields;
  try {
    fields = readSearchFields();
  } catch (const Exception &) {
    return; // the list as it was read last
  }
  if (fields.empty())
    return;
  QString shown[3];
  for (int i = 0; i < 3; ++i)
    if (const TSearchFieldDef *def = CurrentSearchField(i + 1))
      shown[i] = def->ProcName;
  SearchFields = std::move(fields);
  fillSearchFieldCombos();
  for (int i = 0; i < 3; ++i) {
    TSearchClause &c = Clauses[i];
    if (!c.Panel)
      continue;
    if (shown[i].isEmpty()) {
      c.FieldIndex = -1;
      continue;
    }
    const int index = c.SearchFieldsDBCombo->findData(shown[i]);
    if (index < 0) {
      // The row's field is gone: it takes the first one, as a new row does.
      ChooseSearchField(i + 1, SearchFields.front().ProcName);
      continue;
    }
    const QSignalBlocker quiet(c.SearchFieldsDBCombo);
    c.SearchFieldsDBCombo->setCurrentIndex(index);
    c.FieldIndex = index;
  }
}

const TSearchFieldDef *TTemplateMaintenanceFrm::CurrentSearchField(int row) const {
  const int index = Clauses[row - 1].FieldIndex;
  return index >= 0 && size_t(index) < SearchFields.size() ? &SearchFields[size_t(index)] : nullptr;
}

void TTemplateMaintenanceFrm::ChooseSearchField(int row, const QString &field) {
  QComboBox *combo = clause(row).SearchFieldsDBCombo;
  int index = combo->findData(field);
  if (index < 0)
    index = combo->findText(field);
  if (index < 0)
    return;
  combo->setCurrentIndex(index);
  SearchFieldsDBComboCloseUp(row);
}

void TTemplateMaintenanceFrm::fillConditions(TSearchClause &c, const QString &fieldType) {
  c.TextMatchTypeCombo->clear();
  const auto add = [&](const auto &list, const char *chosen) {
    for (const Condition &cond : list)
      c.TextMatchTypeCombo->addItem(tr(cond.caption), cond.value);
    c.TextMatchTypeCombo->setCurrentIndex(std::max(0, c.TextMatchTypeCombo->findText(tr(chosen))));
  };
  if (fieldType == QLatin1String("string"))
    add(kStringConditions, "Contains");
  else if (fieldType == QLatin1String("bit"))
    add(kBitConditions, "Is");
  else if (fieldType == QLatin1String("lookup"))
    add(kLookupConditions, "Is");
  else if (fieldType == QLatin1String("date") || fieldType == QLatin1String("datetime"))
    add(kNumberConditions, "Between");
  else
    add(kNumberConditions, "Equals");
}

void TTemplateMaintenanceFrm::SearchFieldsDBComboCloseUp(int row) {
  TSearchClause &c = clause(row);
  c.LookupSearch->SetKeyValue(QVariant());
  for (QWidget *w : std::initializer_list<QWidget *>{c.StringSearch, c.DateSearchStart, c.DateSearchEnd,
                                                     c.TimeSearchStart, c.TimeSearchEnd, c.IntegerSearchStart,
                                                     c.IntegerSearchEnd, c.BitSearch, c.LookupSearch})
    w->hide();
  c.DateSearchEnd->setEnabled(true);
  c.TimeSearchEnd->setEnabled(true);
  c.IntegerSearchEnd->setEnabled(true);

  c.FieldIndex = -1;
  for (size_t i = 0; i < SearchFields.size(); ++i)
    if (SearchFields[i].DisplayName == c.SearchFieldsDBCombo->currentText())
      c.FieldIndex = int(i);
  const TSearchFieldDef *field = CurrentSearchField(row);
  if (!field)
    return;
  const QString type = field->FieldType.toLower();
  fillConditions(c, type);
  if (type == QLatin1String("string")) {
    c.StringSearch->show();
  } else if (type == QLatin1String("bit")) {
    c.BitSearch->show();
  } else if (type == QLatin1String("lookup")) {
    QStringList listFields;
    for (const QString &line : field->LookupSelected.split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                            Qt::SkipEmptyParts))
      listFields << line.section(QLatin1Char('\t'), 0, 0).trimmed();
    try {
      c.LookupSP->Close();
      c.LookupSP->SetProcedureName(field->LookupProcName);
      c.LookupSP->Open();
      c.LookupSearch->SetListSource(c.LookupSP, field->LookupField, listFields);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
      if (!TellConnectionTrouble(e, this))
        MessageDlg(ErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    }
    c.LookupSearch->show();
  } else if (type == QLatin1String("date") || type == QLatin1String("datetime")) {
    c.DateSearchStart->show();
    c.DateSearchEnd->show();
    c.TimeSearchStart->setVisible(type == QLatin1String("datetime"));
    c.TimeSearchEnd->setVisible(type == QLatin1String("datetime"));
  } else if (type == QLatin1String("number")) {
    c.IntegerSearchStart->show();
    c.IntegerSearchEnd->show();
  } else {
    MessageDlg(tr("Unknown Field Type: ") + field->FieldType, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
  TextMatchTypeComboCloseUp(row);
}

void TTemplateMaintenanceFrm::TextMatchTypeComboCloseUp(int row) {
  TSearchClause &c = clause(row);
  const bool between = c.TextMatchTypeCombo->currentText() == tr("Between");
  const TSearchFieldDef *field = CurrentSearchField(row);
  const bool dates = field && (field->FieldType == QLatin1String("date") || field->FieldType == QLatin1String("datetime"));
  if (dates) {
    c.DateSearchEnd->setEnabled(between);
    c.TimeSearchEnd->setEnabled(between);
  } else {
    c.IntegerSearchEnd->setEnabled(between);
  }
}

void TTemplateMaintenanceFrm::SetSearchCondition(int row, int conditionValue) {
  TSearchClause &c = clause(row);
  const int index = c.TextMatchTypeCombo->findData(conditionValue);
  if (index >= 0)
    c.TextMatchTypeCombo->setCurrentIndex(index);
  TextMatchTypeComboCloseUp(row);
}

bool TTemplateMaintenanceFrm::clauseShown(int row) const {
  return Clauses[row - 1].Panel && !Clauses[row - 1].Panel->isHidden();
}

void TTemplateMaintenanceFrm::AddSearchFilterBtnClick() {
  const int row = clauseShown(2) ? 3 : 2;
  TSearchClause &c = clause(row);
  c.Panel->show();
  c.SearchFieldsDBCombo->setCurrentIndex(0);
  SearchFieldsDBComboCloseUp(row);
  ArrangeSearchPanel();
}

void TTemplateMaintenanceFrm::clearClauseValues(TSearchClause &c) {
  for (QLineEdit *e : {static_cast<QLineEdit *>(c.StringSearch), c.IntegerSearchStart, c.IntegerSearchEnd,
                       static_cast<QLineEdit *>(c.DateSearchStart), static_cast<QLineEdit *>(c.DateSearchEnd),
                       static_cast<QLineEdit *>(c.TimeSearchStart), static_cast<QLineEdit *>(c.TimeSearchEnd)})
    e->clear();
  c.LookupSearch->SetKeyValue(QVariant());
}

void TTemplateMaintenanceFrm::RemoveSearchFilterBtnClick(int row) {
  if (!Clauses[row - 1].Panel)
    return;
  Clauses[row - 1].Panel->hide();
  clearClauseValues(Clauses[row - 1]);
  ArrangeSearchPanel();
}

void TTemplateMaintenanceFrm::ArrangeSearchPanel() {
  // The panel takes the height of its shown rows, and of the search
  // buttons' own line when the window is too narrow for them beside the
  // fields: its layout gives its height for its width.
  AddSearchFilterBtn->setVisible(!(clauseShown(2) && clauseShown(3)));
  m_searchLayout->invalidate();
}

// --- the search --------------------------------------------------------------------------

void TTemplateMaintenanceFrm::FillSearchParameters(TADOStoredProc &proc) {
  proc.Parameters().Clear();
  SetInputs(proc, {{"Page", 1},
                   {"PageCount", QVariant()},
                   {"RecordCount", QVariant()},
                   {"MaxRecords", QVariant()},
                   {"UserID", MainDM ? MainDM->UserID : 0},
                   {"InActive", InactiveSearchCB->isChecked()}});

  const QLocale locale;
  const auto number = [&](QLineEdit *edit) -> QVariant {
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
      return QVariant();
    const std::optional<QString> plain = NumberText::ToPlain(text, locale, -1);
    if (!plain) {
      edit->setFocus();
      throw Exception(tr("'%1' is not a valid number.").arg(text));
    }
    return *plain;
  };
  const auto date = [&](TDateEdit *edit, TTimeEdit *time, bool withTime) -> QVariant {
    if (edit->IsEmpty())
      return QVariant();
    if (!edit->Date().isValid()) {
      edit->setFocus();
      throw Exception(tr("'%1' is not a valid date.").arg(edit->text().trimmed()));
    }
    if (!withTime)
      return edit->Date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!time->IsValid()) {
      time->setFocus();
      throw Exception(tr("'%1' is not a valid time.").arg(time->text().trimmed()));
    }
    const QTime t = time->IsEmpty() ? QTime(0, 0) : time->Time();
    return QDateTime(edit->Date(), t).toString(QStringLiteral("yyyy-MM-dd h:m"));
  };

  for (const TSearchClause &c : Clauses) {
    const QString field = QStringLiteral("Field") + QString::number(c.Row);
    QVariant name, value1, value2, condition;
    const TSearchFieldDef *def = CurrentSearchField(c.Row);
    if (def && (c.Row == 1 || clauseShown(c.Row))) {
      name = def->ProcName;
      condition = QString::number(c.TextMatchTypeCombo->currentData().toInt());
      const QString type = def->FieldType.toLower();
      if (type == QLatin1String("string")) {
        if (!c.StringSearch->text().isEmpty())
          value1 = c.StringSearch->text();
      } else if (type == QLatin1String("number")) {
        value1 = number(c.IntegerSearchStart);
        value2 = number(c.IntegerSearchEnd);
      } else if (type == QLatin1String("date") || type == QLatin1String("datetime")) {
        const bool withTime = type == QLatin1String("datetime");
        value1 = date(c.DateSearchStart, c.TimeSearchStart, withTime);
        value2 = date(c.DateSearchEnd, c.TimeSearchEnd, withTime);
      } else if (type == QLatin1String("bit")) {
        value1 = c.BitSearch->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0");
      } else if (type == QLatin1String("lookup")) {
        const QVariant key = c.LookupSearch->KeyValue();
        if (!key.isNull() && !c.LookupSearch->currentText().isEmpty())
          value1 = key.toString();
      }
    }
    SetInputs(proc, {{field, name},
                     {field + QStringLiteral("Value1"), value1},
                     {field + QStringLiteral("Value2"), value2},
                     {field + QStringLiteral("Condition"), condition}});
  }
}

void TTemplateMaintenanceFrm::ExecuteSearchExecute() {
  if (TemplateSearchPanel->isEnabled())
    GoBtn->click();
}

void TTemplateMaintenanceFrm::GoBtnClick() {
  if (SearchProcName.trimmed().isEmpty()) {
    MessageDlg(tr("No search procedure is defined for the form \"%1\".").arg(FormCaption), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  runSearchProcedure(SearchProcName, [this](TADOStoredProc &proc) { FillSearchParameters(proc); });
}

void TTemplateMaintenanceFrm::runSearchProcedure(const QString &procedure,
                                                 const std::function<void(TADOStoredProc &)> &fill) {
  try {
    SaveResultLayout();
    sa_SearchResults_DS->Close();
    sa_SearchResultsSP->Close();
    sa_SearchResultsSP->SetProcedureName(procedure);
    fill(*sa_SearchResultsSP);
    ApplyResultLayout();
    sa_SearchResultsSP->Open();
    sa_SearchResults_DS->DisableControls();
    try {
      sa_SearchResults_DS->LoadFromDataSet(*sa_SearchResultsSP);
    } catch (...) {
      sa_SearchResults_DS->EnableControls();
      throw;
    }
    sa_SearchResultsSP->Close();
    captionResultColumns();
    AddColourColumns();
    sa_SearchResults_DS->EnableControls();
    sa_SearchResults_DS->First();
  } catch (const EAbort &) {
    return;
  } catch (const Exception &e) {
    // A lost server in the words every action uses.
    if (!TellConnectionTrouble(e, this))
      MessageDlg(ErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  const bool rows = !sa_SearchResults_DS->IsEmpty();
  PrintResultsBtn->setEnabled(rows);
  ExportBtn->setEnabled(rows);
  SearchResultsAfterOpen();
}

void TTemplateMaintenanceFrm::ShowResultCount() {
  const int count = sa_SearchResults_DS->Active() ? sa_SearchResults_DS->RecordCount() : 0;
  CountLabel->setText(QString::number(count) + QStringLiteral("\nrecords"));
}

void TTemplateMaintenanceFrm::SearchResultsAfterOpen() {
  const int count = sa_SearchResults_DS->RecordCount();
  if (count == 0)
    SearchResultsScrolled(); // loads key 0
  ShowResultCount();
  showResultsPane();
  bool ok = false;
  const int limit = MainDM ? MainDM->GetProgramSetting(QStringLiteral("MaxSearchResults")).trimmed().toInt(&ok) : 0;
  if (ok && limit > 0 && count == limit)
    MessageDlg(tr("A maximum of %1 records has been returned. Some results may have been omitted. ").arg(count) +
                   QLatin1Char('\n') + tr("Please refine your search criteria."),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
}

void TTemplateMaintenanceFrm::SearchResultsScrolled() {
  if (!SearchResultsDBGrid->isEnabled())
    return;
  ScrollTimer->stop();
  ScrollTimer->start();
}

void TTemplateMaintenanceFrm::ScrollTimerTimer() { ScrollTimer->stop(); }

// --- the result grid ---------------------------------------------------------------------

void TTemplateMaintenanceFrm::captionResultColumns() {
  // A column no search field names takes the caption the form shows beside
  // the field's editor, rather than the field's name.
  QHash<QString, QString> formCaptions;
  for (const TFieldBindings *set : findChildren<TFieldBindings *>())
    for (const auto &binding : set->Bindings())
      if (!binding->property("Caption").toString().isEmpty() && !formCaptions.contains(binding->FieldName().toLower()))
        formCaptions.insert(binding->FieldName().toLower(), binding->NameInWords());
  for (int i = 0; i < sa_SearchResults_DS->FieldCount(); ++i) {
    TField &column = sa_SearchResults_DS->Fields(i);
    column.DatesOnly = column.DataType() == TFieldType::ftDate;
    if (InternalResultColumn(column.FieldName()))
      column.Visible = false;
    bool named = false;
    for (const TSearchFieldDef &def : SearchFields)
      if (def.ProcName.compare(column.FieldName(), Qt::CaseInsensitive) == 0) {
        // The search knows a column of dates by its field's type, where the
        // server's column keeps the time the dates are stored with.
        column.DatesOnly = column.DatesOnly || def.FieldType == QLatin1String("date");
        if (def.DisplayName.isEmpty())
          continue;
        column.DisplayLabel = def.DisplayName;
        named = true;
        break;
      }
    if (named)
      continue;
    // A column nothing names is told in words, not by its name in the view.
    const auto caption = formCaptions.constFind(column.FieldName().toLower());
    column.DisplayLabel = caption != formCaptions.cend() ? *caption : ColumnNameInWords(column.FieldName());
  }
}

void TTemplateMaintenanceFrm::AddColourColumns() {
  FontColorColumnIndex = BackgroundColorColumnIndex = -1;
  if (TField *f = sa_SearchResults_DS->FindField(u"FontColor")) {
    f->Visible = false;
    FontColorColumnIndex = f->Index();
  }
  if (TField *f = sa_SearchResults_DS->FindField(u"BackgroundColor")) {
    f->Visible = false;
    BackgroundColorColumnIndex = f->Index();
  }
  if (!dynamic_cast<TSearchResultColors *>(SearchResultsDBGrid->itemDelegate()))
    SearchResultsDBGrid->setItemDelegate(
        new TSearchResultColors(SearchResultsDBGrid, LightenColor(palette().color(QPalette::Highlight))));
  SearchResultsLink->Model()->UpdateColumns();
}

void TTemplateMaintenanceFrm::FindColourColumns() {
  const TField *font = sa_SearchResults_DS->FindField(u"FontColor");
  const TField *back = sa_SearchResults_DS->FindField(u"BackgroundColor");
  FontColorColumnIndex = font ? font->Index() : -1;
  BackgroundColorColumnIndex = back ? back->Index() : -1;
}

void TTemplateMaintenanceFrm::ApplyResultLayout() {
  const TSearchFieldDef *field = CurrentSearchField(1);
  if (!field || field->SearchID.isNull() || !MainDM)
    return;
  const bool rowNumbers = SettingDM && SettingDM->GetBoolSetting(kShowRowNumberInResultGrid);
  SearchResultsDBGrid->verticalHeader()->setVisible(rowNumbers);

  TADOStoredProc layout;
  layout.SetConnection(MainDM->ADOConnection);
  layout.SetProcedureName(QStringLiteral("sa_Search_SelectedString_ForUserID"));
  OpenWith(layout, {{"FormID", field->FormID}, {"UserID", MainDM->UserID}});
  QString text = layout.IsEmpty() ? QString() : layout.FieldByName(u"SelectedString").AsString();
  // A user without a layout of their own gets the form's default columns,
  // whose widths are in characters.
  int widthUnit = 1;
  if (layout.IsEmpty()) {
    TADOStoredProc defaults;
    defaults.SetConnection(MainDM->ADOConnection);
    defaults.SetProcedureName(QStringLiteral("sa_Search_DefaultSelectedString_ByFormID"));
    OpenWith(defaults, {{"FormID", field->FormID}});
    if (!defaults.IsEmpty()) {
      text = defaults.FieldByName(u"SelectedString").AsString();
      widthUnit = SearchResultsDBGrid->fontMetrics().averageCharWidth();
    }
  }
  std::vector<TGridColumn> columns;
  bool broken = false;
  for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
    const QStringList parts = line.split(QLatin1Char('\t'));
    bool ok = parts.size() >= 3;
    const int width = ok ? parts[1].trimmed().toInt(&ok) : 0;
    if (!ok) {
      broken = true;
      break;
    }
    if (parts[0] == kRowCountField)
      continue; // the row numbers are the grid's row header
    if (InternalResultColumn(parts[0]))
      continue; // kept by a layout stored before it was hidden
    // A caption that is only the column's name was stored from a column
    // nothing named: it is shown in words as the column is now.
    const QString caption = parts[2] == parts[0] ? ColumnNameInWords(parts[2]) : parts[2];
    columns.push_back({parts[0], width * widthUnit, caption, true});
  }
  if (broken && widthUnit != 1) {
    columns.clear(); // a broken default shows every column; there is no user layout to drop
  } else if (broken) {
    // A layout that cannot be applied is dropped, and the grid shows every column.
    CommittedCall("sa_User_DeleteUserSearchSelectedString_ForUserID", {{"UserID", MainDM->UserID}});
    columns.clear();
  }
  m_storedLayout = broken ? QString() : text;
  SearchResultsLink->SetColumnLayout(std::move(columns));
}

QString TTemplateMaintenanceFrm::ResultLayoutText() const {
  QStringList lines;
  if (SearchResultsDBGrid->verticalHeader()->isVisible())
    lines << kRowCountField + QStringLiteral("\t10\t\tTrue");
  const TDataSetModel *model = SearchResultsLink->Model();
  QHeaderView *header = SearchResultsDBGrid->horizontalHeader();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int column = header->logicalIndex(visual);
    if (header->isSectionHidden(column))
      continue;
    const TField *field = model->FieldOf(column);
    const QString caption = model->headerData(column, Qt::Horizontal).toString();
    if (!field || field->FieldName().trimmed().isEmpty() || caption.trimmed().isEmpty())
      continue;
    lines << QStringList{field->FieldName(), QString::number(header->sectionSize(column)), caption,
                         QStringLiteral("True")}
                 .join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n'));
}

void TTemplateMaintenanceFrm::SaveResultLayout() {
  const TSearchFieldDef *field = CurrentSearchField(1);
  if (!Initialised || !field || !MainDM || SearchResultsLink->Model()->columnCount() == 0)
    return;
  const QString layout = ResultLayoutText();
  if (layout == m_storedLayout)
    return;
  CommittedCall("sa_Search_UpdateSelectedString_ForUserID",
                {{"UserID", MainDM->UserID}, {"FormID", field->FormID}, {"SelectedString", layout}});
  m_storedLayout = layout;
}

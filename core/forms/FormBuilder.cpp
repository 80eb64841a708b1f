/*
 * Builds form pages from declarations. TFormFields makes an editor and its binding for a dataset
 * field, the TBoundField calls refine the result, TPageParts makes grids, buttons and labels, and
 * LayoutItem turns a tree of such items into Qt widgets and layouts. Refinements that return a
 * changed copy, such as a picker or a link, have to be made before the layout is built, because
 * placeField reads them there. Rename also works later, through the label that placeField hands to
 * SetCaption. Emerge makes a widget of an item, build fills a layout, and nested chooses between
 * the two for an item inside another.
 */
#include "FormBuilder.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DataSet.h"
#include "DateEdit.h"
#include "FieldBindings.h"
#include "FlowLayout.h"
#include "GridHeader.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "ResultOutput.h"
#include "RowColours.h"
#include "ScreenFit.h"
#include "TemplateFrmMaintenance.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace FormBuilder {

// --- bound fields --------------------------------------------------------------------

namespace {
// The binding tells the field by the caption the form shows for it.
TBoundField captioned(const QString &label, QWidget *editor, TFieldBinding &binding) {
  binding.setProperty("Caption", label);
  return {label, editor, &binding};
}
} // namespace

// Without a name the editor is called after its field, so the field "Amount" gives "AmountEdit".
template <class Editor> Editor *TFormFields::make(const QString &field, const QString &name) {
  auto *editor = new Editor(m_owner);
  editor->setObjectName(name.isEmpty() ? field + QStringLiteral("Edit") : name);
  return editor;
}

namespace {
void keepReadable(QLineEdit *editor, const QString &sample) {
  // A line edit's own least width is a character or two: squeezed by its
  // neighbours on a small screen it would show an amount as ",00". It keeps
  // room for a typical value of its kind (and a layout that cannot give it
  // that wraps or scrolls instead).
  const int text = editor->fontMetrics().horizontalAdvance(sample);
  const QMargins margins = editor->textMargins();
  // The larger of the two widths counts: a sample 50 pixels wide without text margins gives 62,
  // unless the style's own minimum is already more. It is measured once, with the font the editor
  // has at this moment.
  editor->setMinimumWidth(std::max(editor->minimumSizeHint().width(), text + margins.left() + margins.right() + 12));
}
} // namespace

TBoundField TFormFields::Text(const QString &field, const QString &label, const QString &name) {
  auto *e = make<QLineEdit>(field, name);
  keepReadable(e, QStringLiteral("Abcdefgh"));
  return captioned(label, e, m_bindings.Text(e, field));
}

TBoundField TFormFields::Number(const QString &field, const QString &label, const QString &name) {
  auto *e = make<QLineEdit>(field, name);
  keepReadable(e, QStringLiteral("9,999"));
  return captioned(label, e, m_bindings.Number(e, field));
}

TBoundField TFormFields::Money(const QString &field, const QString &label, const QString &name) {
  auto *e = make<QLineEdit>(field, name);
  keepReadable(e, QStringLiteral("9,999.99"));
  return captioned(label, e, m_bindings.Money(e, field));
}

TBoundField TFormFields::Memo(const QString &field, const QString &label, const QString &name) {
  auto *e = make<QPlainTextEdit>(field, name);
  return captioned(label, e, m_bindings.Memo(e, field));
}

TBoundField TFormFields::Check(const QString &field, const QString &label, const QString &name) {
  auto *e = make<QCheckBox>(field, name);
  e->setText(label);
  // The box's own text is its caption: no label beside it.
  TFieldBinding &binding = m_bindings.Check(e, field);
  binding.setProperty("Caption", label);
  // The empty label has a meaning further on: placeField then adds no label, and Rename changes
  // the text of the box instead.
  return {QString(), e, &binding};
}

TBoundField TFormFields::Date(const QString &field, const QString &label, const QString &name) {
  auto *e = make<TDateEdit>(field, name);
  return captioned(label, e, m_bindings.Date(e, field));
}

TBoundField TFormFields::Time(const QString &field, const QString &label, const QString &name) {
  auto *e = make<TTimeEdit>(field, name);
  return captioned(label, e, m_bindings.Time(e, field));
}

// An editable combo box that is bound through its line edit as plain text. Its list holds the
// values already found in the same column of the dataset, so the user may pick an earlier value or
// type a new one.
TBoundField TFormFields::Suggested(const QString &field, const QString &label, const QString &name) {
  auto *e = make<QComboBox>(field, name);
  e->setEditable(true);
  // By default a typed text joins the list on Enter; here the list grows only through offer below.
  e->setInsertPolicy(QComboBox::NoInsert);
  QLineEdit *text = e->lineEdit();
  TTextBinding &binding = m_bindings.Text(text, field);
  // A value taken from the list is the user's edit, stored at once.
  QObject::connect(e, &QComboBox::textActivated, e, [text, &binding](const QString &value) {
    // A text set by code does not emit textEdited, so it is emitted by hand, before the commit,
    // for whoever waits for the user's edits. The lambda holds a reference to the binding, which
    // must therefore live as long as the combo box can emit.
    Q_EMIT text->textEdited(value);
    binding.Commit();
  });
  TDataSet *rows = m_bindings.DataSet();
  const auto offer = [e, rows, field] {
    // stateChanged also comes when an insert or edit begins. Reading only in browse state keeps
    // half-typed values out of the list.
    if (!rows->Active() || rows->State() != TDataSetState::dsBrowse)
      return;
    const int column = rows->FieldByName(field).Index();
    for (int row = 0; row < rows->RecordCount(); ++row) {
      const QString value = rows->DisplayTextAt(row, column).trimmed();
      // MatchFixedString alone ignores case, hence the second flag: "Abc" and "abc" are both
      // offered, a second "Abc" is not. Items are only ever added here, so a value that no row
      // holds any longer stays on offer.
      if (!value.isEmpty() && e->findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        e->addItem(value);
    }
  };
  // Read when the rows are (re)read and when a row is posted.
  QObject::connect(rows, &TDataSet::dataSetReset, e, offer);
  QObject::connect(rows, &TDataSet::stateChanged, e, offer);
  // The signals cover later changes only; this call reads rows that are already open.
  offer();
  return captioned(label, e, binding);
}

TBoundField TFormFields::Lookup(const QString &field, const QString &label, TDataSet *list, const QString &keyField,
                                const QStringList &listFields, const QString &name) {
  auto *e = make<TLookupComboBox>(field, name);
  return captioned(label, e, m_bindings.Lookup(e, field, list, keyField, listFields));
}

TBoundField TFormFields::Search(const QString &field, const QString &label, const TListSearch &search,
                                const QString &keyField, const QStringList &listFields, const QString &name) {
  auto *e = make<TLookupComboBox>(field, name);
  // The search comes first because it supplies the dataset that the lookup is then bound to.
  TDataSet *list = e->SetServerSearch(search);
  return {label, e, &m_bindings.Lookup(e, field, list, keyField, listFields)};
}

// The label's text is worked out again whenever a field or the current row changes. Nothing is
// computed here at once, so the label stays blank until the first of these signals.
QLabel *TFormFields::Computed(const QString &name, std::function<QString(const TDataSet &row)> text) {
  auto *label = new QLabel(m_owner);
  label->setObjectName(name);
  TDataSet *rows = m_bindings.DataSet();
  const auto show = [label, rows, text = std::move(text)] {
    QString shown;
    // isHidden() looks at the label itself and not at its parents, so a label on a tab behind
    // another is kept up to date. A label hidden on purpose, a closed dataset or an empty one
    // gives an empty text without calling the function.
    if (!label->isHidden() && rows->Active() && !rows->IsEmpty()) {
      try {
        shown = text(*rows);
      } catch (const std::exception &) {
        // Nothing to show for this row.
      }
    }
    label->setText(shown);
  };
  QObject::connect(rows, &TDataSet::fieldChanged, label, show);
  QObject::connect(rows, &TDataSet::currentChanged, label, show);
  return label;
}

// --- what a field may carry ------------------------------------------------------------

QLabel *TBoundField::Caption() const { return CaptionRef ? CaptionRef->data() : nullptr; }

// The label is stored through CaptionRef and not in the field itself, which is why a const field
// can take it.
void TBoundField::SetCaption(QLabel *label) const {
  if (CaptionRef)
    *CaptionRef = label;
}

namespace {

// A "..." button that picks a value is as narrow as its text, not as wide
// as the style makes a command button.
void NarrowPickerButton(QPushButton *button) {
  // Only a text of exactly three dots is narrowed. The width is that of four dots plus 12 pixels,
  // so the three have some room around them.
  if (button->text() == QLatin1String("..."))
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
}

} // namespace

// Changes a copy and returns it, as several of the calls below do, so they chain and the result
// has to be used: the original field has no picker. The button gets the editor's parent as its
// own, and placeField later sets the two side by side.
TBoundField TBoundField::WithPicker(const QString &name, std::function<void()> pick) const {
  TBoundField field = *this;
  QWidget *owner = Editor ? Editor->parentWidget() : nullptr;
  field.Picker = new QPushButton(QStringLiteral("..."), owner);
  field.Picker->setObjectName(name);
  NarrowPickerButton(field.Picker);
  if (pick)
    QObject::connect(field.Picker, &QPushButton::clicked, field.Picker,
                     [owner, pick = std::move(pick)] { RunGuarded(owner, pick); });
  return field;
}

namespace {
// Runs a command on a double click on the widget it watches.
class TDoubleClick : public QObject {
public:
  TDoubleClick(QObject *parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}
  // True ends the double click here, so that a line edit, for instance, does not also select a
  // word. All other events pass on to the widget.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() != QEvent::MouseButtonDblClick)
      return false;
    m_run();
    return true;
  }

private:
  std::function<void()> m_run;
};
} // namespace

// The function is called as it is, not through RunGuarded, so it has to deal with its own
// failures. The filter is a child of the watched widget and goes with it.
void RunOnDoubleClick(QWidget *watched, std::function<void()> run) {
  watched->installEventFilter(new TDoubleClick(watched, std::move(run)));
}

TBoundField TBoundField::OnDoubleClick(std::function<void()> open) const {
  if (!Editor)
    return *this;
  TFieldBinding *binding = Binding;
  QWidget *editor = Editor;
  // A memo takes its mouse events on its viewport.
  auto *area = qobject_cast<QAbstractScrollArea *>(Editor);
  QWidget *watched = area ? area->viewport() : Editor;
  watched->installEventFilter(new TDoubleClick(Editor, [editor, binding, open = std::move(open)] {
    // Tested at the time of the click, since the record on show changes. Without a binding, an
    // open dataset or a row nothing opens, though the double click is still used up.
    const TDataSet *record = binding ? binding->DataSet() : nullptr;
    if (record && record->Active() && !record->IsEmpty())
      RunGuarded(editor, open);
  }));
  return *this;
}

// Applies to combo boxes only; with another editor the call changes nothing. The form is looked up
// at each choice, not here, so the field may be declared before it is placed on its form.
TBoundField TBoundField::WhenChosen(std::function<void(const QVariant &key)> run, TStateSet in) const {
  auto *combo = qobject_cast<QComboBox *>(Editor);
  if (!combo)
    return *this;
  const auto chosen = [combo, in, run = std::move(run)](const QVariant &key) {
    const TTemplateMaintenanceFrm *form = TTemplateMaintenanceFrm::Of(combo);
    // Where no maintenance form is found there is no state to respect, and the choice always runs.
    if (!form || StateIn(in, form->FormState))
      RunGuarded(combo, [&] { run(key); });
  };
  // A lookup passes the key of the chosen row, a plain combo box the position in its list:
  // choosing the third entry passes 2. The signal activated comes from the user's choice and not
  // from a value set by code.
  if (auto *lookup = qobject_cast<TLookupComboBox *>(combo))
    QObject::connect(lookup, &TLookupComboBox::keyValueChosen, lookup, chosen);
  else
    QObject::connect(combo, &QComboBox::activated, combo, [chosen](int row) { chosen(row); });
  return *this;
}

TBoundField TBoundField::NarrowedTo(const QString &filter) const {
  if (auto *lookup = qobject_cast<TLookupComboBox *>(Editor))
    lookup->SetDropDownFilter(filter);
  return *this;
}

TBoundField TBoundField::CaptionNamed(const QString &name) const {
  TBoundField field = *this;
  field.CaptionName = name;
  return field;
}

// Acts on the editor widget, which copies of the field share, so the original declaration is
// affected as well.
TBoundField TBoundField::Disabled() const {
  if (Editor)
    Editor->setEnabled(false);
  return *this;
}

// The link hangs on the caption label, so it takes effect only for a field with a label text;
// placeField makes no caption for a check box. The declaration is copied and may be a temporary.
TBoundField TBoundField::LinksTo(const QString &name, const TLinkDecl &link) const {
  TBoundField field = *this;
  field.CaptionName = name;
  field.Link = std::make_shared<TLinkDecl>(link);
  return field;
}

// The caption can be in several places. Before the layout is built there is no label yet, and the
// changed Label is what placeField will use; afterwards the label on the form is changed directly.
// The binding's property is kept in step with both.
void TBoundField::Rename(const QString &caption) {
  if (Label.isEmpty()) {
    // A check box carries its caption itself.
    if (auto *box = qobject_cast<QCheckBox *>(Editor))
      box->setText(caption);
  } else {
    Label = caption;
  }
  if (Binding)
    Binding->setProperty("Caption", caption);
  if (QLabel *label = Caption())
    label->setText(caption);
}

// An empty setting, or no main data module, leaves the declared caption as it is.
TBoundField TBoundField::RenamedBy(const QString &option) const {
  TBoundField field = *this;
  const QString caption = MainDM ? MainDM->GetProgramSetting(option) : QString();
  if (!caption.isEmpty())
    field.Rename(caption);
  return field;
}

TBoundField TBoundField::RenamedBySetting(int index) const {
  TBoundField field = *this;
  const QString caption = SettingDM ? SettingDM->GetStringSetting(index) : QString();
  if (!caption.isEmpty())
    field.Rename(caption);
  return field;
}

TBoundField TBoundField::ShownWithOption(const QString &option) const {
  TBoundField field = *this;
  // The previous value is part of the condition, so of two options chained on one field both must
  // be on. Without the main data module the field is not shown.
  field.Shown = Shown && MainDM && ProgramOptionIsOn(MainDM->GetProgramSetting(option));
  return field;
}

// --- grids and buttons ---------------------------------------------------------------

QTableView *TPageParts::Grid(const TGridDecl &decl, TGridLink **link) {
  auto *view = new QTableView(m_owner);
  UseGridRowHeader(view);
  view->setObjectName(decl.Name);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The grid starts read-only with whole rows selected. A grid declared editable in some states
  // changes over only when the state rules are applied, and only if this object was given rules.
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto *made = new TGridLink(view, decl.DataSet);
  // Through the link, so the declared widths are the columns' first ones.
  made->SetColumnLayout(decl.Columns);
  if (decl.RowFilter)
    made->Model()->SetRowFilter(decl.RowFilter);
  if (decl.EditableIn != InNoState && m_rules)
    m_rules->Editable(made, decl.EditableIn);
  made->SetAppendAction(decl.AppendRow);
  // The handler hangs on the dataset, which may outlive the grid. The QPointer turns null with the
  // view, and the handler then does nothing.
  if (decl.FocusesNewRow && decl.DataSet)
    ChainEvent(decl.DataSet->AfterInsert, [shown = QPointer<QTableView>(view)](TDataSet &) {
      if (shown)
        shown->setFocus();
    });
  if (QAction *run = decl.DoubleClick)
    QObject::connect(made, &TGridLink::doubleClicked, run, [run] {
      if (run->isEnabled())
        run->trigger();
    });
  if (!decl.BackgroundField.isEmpty() || !decl.TextColourField.isEmpty())
    new TRowColours(view, StoredColourRule(decl.DataSet, decl.BackgroundField, decl.TextColourField),
                    TSelectedCell::BoldOnLightenedHighlight);
  if (decl.MenuMore)
    new TGridMenuMore(view, decl.MenuMore);
  if (!decl.Menu.isEmpty()) {
    // With this policy the view shows its own actions as its context menu; adding the actions
    // alone would bring up nothing on a right click.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addActions(decl.Menu);
  }
  if (link)
    *link = made;
  return view;
}

// A button that stands for an action. Without a name it takes the action's, with "Btn" for
// "Action": "PrintAction" gives "PrintBtn".
QPushButton *TPageParts::Button(QAction *action, const QString &name) {
  auto *button = new QPushButton(action->text(), m_owner);
  button->setObjectName(name.isEmpty() ? QString(action->objectName()).replace(QLatin1String("Action"),
                                                                               QLatin1String("Btn"))
                                       : name);
  button->setToolTip(action->toolTip());
  // The signal below reports only later changes, so the present state is copied first. Text and
  // tool tip are taken once and do not follow the action.
  button->setEnabled(action->isEnabled());
  QObject::connect(button, &QPushButton::clicked, action, [action] {
    if (action->isEnabled())
      action->trigger();
  });
  QObject::connect(action, &QAction::changed, button, [action, button] { button->setEnabled(action->isEnabled()); });
  return button;
}

QPushButton *TPageParts::Button(const QString &name, const QString &text, std::function<void()> run,
                                TStateSet enabledIn) {
  auto *button = new QPushButton(text, m_owner);
  button->setObjectName(name);
  NarrowPickerButton(button);
  QWidget *owner = m_owner;
  if (run)
    QObject::connect(button, &QPushButton::clicked, owner, [owner, run = std::move(run)] { RunGuarded(owner, run); });
  // A button meant for every state needs no rule. Any other stays enabled until the rules are
  // first applied.
  if (enabledIn != InAnyState && m_rules)
    m_rules->Enable(button, enabledIn);
  return button;
}

QLabel *TPageParts::Label(const QString &name, const QString &text) {
  auto *label = new QLabel(text, m_owner);
  label->setObjectName(name);
  return label;
}

Row TPageParts::ListButtons(const TChildList &list, const QList<QAction *> &more) {
  return ListButtons(list.NewAction, list.DeleteAction, {}, {}, more);
}

// Empty names let Button derive them from the actions. The further buttons follow the first two in
// the order of their list.
Row TPageParts::ListButtons(QAction *add, QAction *remove, const QString &addName, const QString &removeName,
                            const QList<QAction *> &more) {
  Row row{Button(add, addName), Button(remove, removeName)};
  for (QAction *action : more)
    row.Add(Button(action));
  row.Add(st);
  return row;
}

void ScrollWhenSmall(QWidget *page) { TScreenFit::ScrollContent(page); }

// --- items ---------------------------------------------------------------------------

Item::Item(const LayoutItem &layout) : m_value(std::make_shared<LayoutItem>(layout)) {}
Item::Item(const Tab &tab) : m_value(std::make_shared<Tab>(tab)) {}

namespace {

QLabel *labelFor(const QString &text, QWidget *buddy, QWidget *host) {
  auto *label = new QLabel(text, host);
  // The buddy lets a mnemonic in the caption (a letter after &) move the focus to the editor.
  label->setBuddy(buddy);
  return label;
}

} // namespace

QWidget *LayoutItem::buildTabs(QWidget *parent) const {
  auto *tabs = new QTabWidget(parent);
  std::vector<std::shared_ptr<Tab>> ordered;
  for (const Item &item : m_items)
    if (const auto *tab = std::get_if<std::shared_ptr<Tab>>(&item.Get()))
      ordered.push_back(*tab);
  // Equal orders keep the sequence of their declaration, which a plain sort would not promise: A,
  // B and C with the orders 1, 0 and 0 come out as B, C, A. Items that are not tabs were left out
  // above.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a->Order < b->Order; });
  for (const auto &tab : ordered) {
    QWidget *page = tab->Content->Emerge(tabs);
    if (!tab->Name.isEmpty())
      page->setObjectName(tab->Name);
    tabs->addTab(page, tab->Title);
  }
  return tabs;
}

// Places one field for either kind of layout: the caption first, then the editor, or a row of
// editor and picker. The two callbacks hide whether the target is a grid or a box, so the caller's
// cell or stretch rules stay with the caller.
void LayoutItem::placeField(const TBoundField &f, QWidget *host, const std::function<void(QWidget *)> &placeWidget,
                            const std::function<void(QLayout *)> &placeLayout) {
  if (!f.Label.isEmpty()) {
    QLabel *label = labelFor(f.Label, f.Editor, host);
    if (!f.CaptionName.isEmpty())
      label->setObjectName(f.CaptionName);
    // The form's links (TFieldLinks) find the caption and open its form.
    if (f.Link)
      new TLinkCaption(label, *f.Link);
    if (!f.Shown)
      label->hide();
    // From here on Rename can reach the label on the form.
    f.SetCaption(label);
    placeWidget(label);
  }
  // A field that is not shown is still made and placed, so its binding works on and the cells of
  // the fields after it do not shift.
  if (!f.Shown) {
    f.Editor->hide();
    if (f.Picker)
      f.Picker->hide();
  }
  if (!f.Picker) {
    placeWidget(f.Editor);
    return;
  }
  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  // The editor takes the spare width and the picker keeps its own.
  row->addWidget(f.Editor, 1);
  row->addWidget(f.Picker);
  placeLayout(row);
}

// In a form, items fill a grid from left to right and a break starts the next row. A labelled
// field takes two cells and a check box one: labelled field, check box, labelled field fill the
// columns 0 and 1, 2, then 3 and 4. The other kinds fill a box in the order of their items.
QLayout *LayoutItem::build(QWidget *host) const {
  if (m_kind == Kind::Form) {
    auto *grid = new QGridLayout;
    int row = 0, column = 0;
    const auto place = [&](QWidget *w) { grid->addWidget(w, row, column++); };
    for (const Item &item : m_items) {
      const Item::Value &v = item.Get();
      if (std::holds_alternative<Br>(v)) {
        ++row;
        column = 0;
      } else if (std::holds_alternative<Stretch>(v)) {
        // First in its row it takes the height left over, so the rows above
        // keep theirs; after an item it takes the width to the right.
        if (column == 0)
          grid->setRowStretch(row, 1);
        else
          grid->setColumnStretch(column++, 1);
      } else if (const auto *w = std::get_if<QWidget *>(&v)) {
        place(*w);
      } else if (const auto *text = std::get_if<QString>(&v)) {
        place(new QLabel(*text, host));
      } else if (const auto *f = std::get_if<TBoundField>(&v)) {
        placeField(*f, host, place, [&](QLayout *inner) { grid->addLayout(inner, row, column++); });
      } else if (const auto *l = std::get_if<std::shared_ptr<LayoutItem>>(&v)) {
        // A null result means that the item has to be a widget of its own. Either way it takes a
        // single cell.
        if (QLayout *inner = (*l)->nested(host))
          grid->addLayout(inner, row, column++);
        else
          place((*l)->Emerge(host));
      }
    }
    return grid;
  }
  // The casts give the branches one common type, since pointers to the different layout classes do
  // not convert to one another. Tabs, groups and headers do not get here: the callers turn them
  // into widgets or forms first.
  QBoxLayout *box = m_kind == Kind::Row    ? static_cast<QBoxLayout *>(new QHBoxLayout)
                    : m_kind == Kind::Flow ? static_cast<QBoxLayout *>(new TFlowLayout)
                                           : new QVBoxLayout;
  // Breaks and tabs have no branch here and are skipped in a box.
  for (const Item &item : m_items) {
    const Item::Value &v = item.Get();
    if (std::holds_alternative<Stretch>(v)) {
      box->addStretch(1);
    } else if (const auto *w = std::get_if<QWidget *>(&v)) {
      box->addWidget(*w);
    } else if (const auto *text = std::get_if<QString>(&v)) {
      box->addWidget(new QLabel(*text, host));
    } else if (const auto *f = std::get_if<TBoundField>(&v)) {
      bool editor = false;
      placeField(
          *f, host,
          [&](QWidget *w) {
            editor = w == f->Editor;
            // Editors share the spare room equally while captions keep their size, so a row of two
            // fields widens both editors alike.
            box->addWidget(w, editor ? 1 : 0);
          },
          [&](QLayout *inner) { box->addLayout(inner, 1); });
    } else if (const auto *l = std::get_if<std::shared_ptr<LayoutItem>>(&v)) {
      if (QLayout *inner = (*l)->nested(host))
        box->addLayout(inner);
      else
        box->addWidget((*l)->Emerge(host));
    }
  }
  return box;
}

QLayout *LayoutItem::nested(QWidget *host) const {
  // Plain layouts sit inside their parent's without a frame or margins of
  // their own; groups, headers and tabs are widgets.
  if (m_kind == Kind::Tabs || m_kind == Kind::Group || m_kind == Kind::Header)
    return nullptr;
  QLayout *layout = build(host);
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

// The widget must not have a layout yet, as Qt does not replace an existing one. Kinds that are
// widgets themselves are put into a holder layout without margins, so they fill the widget to its
// edges.
void LayoutItem::AttachTo(QWidget *widget) const {
  if (m_kind == Kind::Tabs || m_kind == Kind::Group || m_kind == Kind::Header) {
    auto *holder = new QVBoxLayout(widget);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(Emerge(widget));
    return;
  }
  widget->setLayout(build(widget));
}

// Build a tree of items only once: its editors and grids are existing widgets, and a second build
// would move them out of the first page.
QWidget *LayoutItem::Emerge(QWidget *parent) const {
  if (m_kind == Kind::Tabs)
    return buildTabs(parent);
  if (m_kind == Kind::Group) {
    auto *group = new QGroupBox(m_title, parent);
    // The group's items are laid out as a form.
    LayoutItem inner(Kind::Form, {});
    inner.m_items = m_items;
    // The group is the host of the build, so captions and inner groups become its children and not
    // those of the outer parent.
    group->setLayout(inner.build(group));
    return group;
  }
  if (m_kind == Kind::Header) {
    auto *pane = new QWidget(parent);
    // Laid out as a form, whose pairs then wrap on a narrow window.
    LayoutItem inner(Kind::Form, {});
    inner.m_items = m_items;
    pane->setLayout(inner.build(pane));
    // Must follow setLayout, because it exchanges the grid that the pane already has.
    TReflowGridLayout::Replace(pane);
    return pane;
  }
  auto *widget = new QWidget(parent);
  widget->setLayout(build(widget));
  return widget;
}

QWidget *LayoutItem::Page(const QString &name, QWidget *parent) const {
  QWidget *page = Emerge(parent);
  // The name goes to the outermost widget; for a group that is the group box itself, for tabs the
  // tab widget.
  page->setObjectName(name);
  return page;
}

} // namespace FormBuilder

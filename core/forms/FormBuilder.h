#pragma once

// A record form's layout as one declarative expression:
//
//   TFormFields f(*Fields, this);
//   AddDetailsPage(Form{
//       f.Text("Name", "Name"), f.Check("InActive", "Inactive"), br,
//       f.Money("Price", "Price"), f.Date("Delivered", "Delivered"), br,
//       Group{"Notes", Column{f.Memo("Notes", "")}},
//   }.Emerge(), "Details");
//
// Items are widgets, label texts, bound fields (an editor tied to a field
// of a dataset, with its label) and nested layouts.

#include "DataSetModel.h"
#include "FieldLinks.h"
#include "FormActions.h"
#include "LookupComboBox.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <variant>
#include <vector>

class QAction;
class QLabel;
class QLayout;
class QMenu;
class QPushButton;
class QTableView;
class TDataSet;
class TGridLink;
class TFieldBinding;
class TFieldBindings;
struct TPickWith;
class TChildList;

namespace FormBuilder {

class Row;

// An editor bound to a field, with the label that goes before it.
// The field keeps its editor: a form reaches it through the field it
// declared (As<TLookupComboBox>()), never by searching the page for a name.
struct TBoundField {
  QString Label;
  QWidget *Editor = nullptr;
  TFieldBinding *Binding = nullptr;
  template <class E> E *As() const { return qobject_cast<E *>(Editor); }

  // A button right of the editor that picks its value ("..."), when set.
  QPushButton *Picker = nullptr;
  // The caption's object name (its link's name), when it has one.
  QString CaptionName{};
  // The form the caption opens on the field's record (see TFieldLinks).
  std::shared_ptr<TLinkDecl> Link{};
  // Whether the field shows at all (an option or a right hides it).
  bool Shown = true;
  // The caption the layout made for the field (null before, or without
  // a label); shared by the copies of the field.
  QLabel *Caption() const;
  void SetCaption(QLabel *label) const;
  std::shared_ptr<QPointer<QLabel>> CaptionRef = std::make_shared<QPointer<QLabel>>();

  // This field with a picker button named name that runs pick.
  TBoundField WithPicker(const QString &name, std::function<void()> pick) const;
  // This field with a picker button named name that opens a registered
  // picker and fills the field (and its companions) from the record chosen,
  // in edit state only (RecordPicker.h).
  TBoundField PickWith(const QString &name, const TPickWith &pick) const;
  // This field's larger view or dialog, opened by a double click on its
  // editor while the field's dataset holds a record, under the error policy.
  TBoundField OnDoubleClick(std::function<void()> open) const;
  // The user's choice of a key in this lookup field runs run with the key,
  // after the field took it, in the states of in of the form the field sits
  // on, under the error policy. A plain combo box (free text with a list to
  // pick from) gives the row picked instead.
  TBoundField WhenChosen(std::function<void(const QVariant &key)> run, TStateSet in = InAnyState) const;
  // This lookup field's drop-down offers only the active rows that filter
  // keeps ("Expense = 1"): a narrowing of its view while it is down, never
  // of the list, which other code reads whole.
  TBoundField NarrowedTo(const QString &filter) const;
  // This field with a caption, named name, that opens another form on the
  // record the link names; the form enables and opens it.
  TBoundField LinksTo(const QString &name, const TLinkDecl &link) const;
  // This field with its caption named name (for a caption without a link).
  TBoundField CaptionNamed(const QString &name) const;
  // This field shown but never edited on its form (a value worked out or
  // looked up, a key given by the server).
  TBoundField Disabled() const;
  // This field captioned by a program option where the installation sets
  // one (the tenant label), or by a typed setting of SettingDM.
  TBoundField RenamedBy(const QString &option) const;
  TBoundField RenamedBySetting(int index) const;
  // This field, its caption and picker shown only while a program option is
  // on. (What a right shows or enables is a row of the form's state ×
  // rights table.)
  TBoundField ShownWithOption(const QString &option) const;
  // The caption's text (its check box's for a check field).
  void Rename(const QString &caption);
};

// Makes editors and their bindings on one dataset's bindings. Editors are
// named "<Field>Edit" unless a name is given; they belong to the owner.
class TFormFields {
public:
  TFormFields(TFieldBindings &bindings, QWidget *owner) : m_bindings(bindings), m_owner(owner) {}
  TBoundField Text(const QString &field, const QString &label, const QString &name = {});
  TBoundField Number(const QString &field, const QString &label, const QString &name = {});
  TBoundField Money(const QString &field, const QString &label, const QString &name = {});
  TBoundField Memo(const QString &field, const QString &label, const QString &name = {});
  TBoundField Check(const QString &field, const QString &label, const QString &name = {});
  TBoundField Date(const QString &field, const QString &label, const QString &name = {});
  TBoundField Time(const QString &field, const QString &label, const QString &name = {});
  // Free text with the values already used in the dataset's rows offered
  // in a drop-down (an attribute's category). A value once offered stays
  // offered while the editor lives.
  TBoundField Suggested(const QString &field, const QString &label, const QString &name = {});
  TBoundField Lookup(const QString &field, const QString &label, TDataSet *list, const QString &keyField,
                     const QStringList &listFields, const QString &name = {});
  // A key chosen from a list too long to read whole: searched on the
  // server as the user types (see TListSearch).
  TBoundField Search(const QString &field, const QString &label, const TListSearch &search,
                     const QString &keyField, const QStringList &listFields, const QString &name = {});
  // A label, named name, showing what text makes of the dataset's current
  // row, again whenever the row moves or one of its fields changes. It is
  // empty without a row, while the form hides it (nothing is worked out
  // then) and when text fails.
  QLabel *Computed(const QString &name, std::function<QString(const TDataSet &row)> text);

private:
  template <class Editor> Editor *make(const QString &field, const QString &name);
  TFieldBindings &m_bindings;
  QWidget *m_owner;
};

// A grid of a page over any dataset: its columns, the states its cells edit
// in, the command of a double click and of its context menu.
struct TGridDecl {
  QString Name{};
  TDataSet *DataSet = nullptr;
  std::vector<TGridColumn> Columns{};
  TStateSet EditableIn = InNoState;
  QAction *DoubleClick = nullptr;
  // Down on the last row of the editable grid runs it (the list's New).
  QAction *AppendRow = nullptr;
  QList<QAction *> Menu{};
  // Rows of the dataset (by position) the grid shows; none: every row.
  // The dataset keeps the others.
  std::function<bool(int row)> RowFilter{};
  // The grid takes the focus when a row is added to its list, so that the
  // new row is typed into at once.
  bool FocusesNewRow = false;
  // Fields of the rows holding each row's stored background and text
  // colours (a null one keeps the grid's). A grid with either draws its
  // selected cells bold in the window's text colour on the lightened
  // highlight.
  QString BackgroundField{};
  QString TextColourField{};
  // Items of the current row added to the record form's grid menu (a grid
  // without a Menu of its own) below the others, each time it opens.
  std::function<void(QMenu &menu)> MenuMore{};
};

// Makes the grids and buttons of a form's pages; what follows the form's
// state is handed to its state rules (a dialog has none).
class TPageParts {
public:
  TPageParts(QWidget *owner, TStateRules *rules) : m_owner(owner), m_rules(rules) {}
  // The view and its link (into *link when asked for).
  QTableView *Grid(const TGridDecl &decl, TGridLink **link = nullptr);
  // A button that runs an action while it is enabled and follows its
  // enabled state; named after the action ("...Action" -> "...Btn") unless
  // a name is given.
  QPushButton *Button(QAction *action, const QString &name = {});
  // A button of its own command (none: a button for a menu), run under the
  // error policy.
  QPushButton *Button(const QString &name, const QString &text, std::function<void()> run,
                      TStateSet enabledIn = InAnyState);
  // The row over a child grid: its list's New and Delete buttons (and
  // buttons of the commands of more after them), kept to the left.
  Row ListButtons(const TChildList &list, const QList<QAction *> &more = {});
  // The same of two commands of the form's; names as Button gives them
  // unless given.
  Row ListButtons(QAction *add, QAction *remove, const QString &addName = {}, const QString &removeName = {},
                  const QList<QAction *> &more = {});
  // A text of the page that the form writes (a total, a name looked up),
  // named name.
  QLabel *Label(const QString &name, const QString &text = {});
  // Any widget enabled in some states only.
  template <class W> W *EnabledIn(W *widget, TStateSet in) {
    if (m_rules)
      m_rules->Enable(widget, in);
    return widget;
  }

private:
  QWidget *m_owner;
  TStateRules *m_rules;
};

// Moves the page's layout onto a widget in a scroll area filling the page:
// the page keeps its place and name, and a window smaller than what it
// holds scrolls it instead of squeezing its editors. A page without a
// layout is left alone.
void ScrollWhenSmall(QWidget *page);

struct Br {};
// Room that grows: in a Row or Column the rest of its length; in a Form the
// width right of the items before it, or, first in a row, the height below
// the rows above.
struct Stretch {};
inline constexpr Br br{};
inline constexpr Stretch st{};

class LayoutItem;
class Tab;

// One entry of a layout.
class Item {
public:
  template <class W>
    requires std::is_base_of_v<QWidget, W>
  Item(W *widget) : m_value(static_cast<QWidget *>(widget)) {}
  Item(const char *label) : m_value(QString::fromUtf8(label)) {}
  Item(const QString &label) : m_value(label) {}
  Item(const TBoundField &field) : m_value(field) {}
  Item(Br) : m_value(Br{}) {}
  Item(Stretch) : m_value(Stretch{}) {}
  Item(const LayoutItem &layout);
  Item(const Tab &tab);

  using Value = std::variant<QWidget *, QString, TBoundField, Br, Stretch, std::shared_ptr<LayoutItem>,
                             std::shared_ptr<Tab>>;
  const Value &Get() const { return m_value; }

private:
  Value m_value;
};

// Runs run on a double click on watched (which then takes no other action
// from it), for as long as watched lives.
void RunOnDoubleClick(QWidget *watched, std::function<void()> run);

// A layout of items; Emerge makes the widget that holds it.
class LayoutItem {
public:
  enum class Kind { Form, Row, Column, Group, Tabs, Header, Flow };
  LayoutItem(Kind kind, std::initializer_list<Item> items, QString title = {})
      : m_kind(kind), m_items(items), m_title(std::move(title)) {}
  virtual ~LayoutItem() = default;

  // Lays the items out on an existing widget.
  void AttachTo(QWidget *widget) const;
  // A new widget holding the items.
  QWidget *Emerge(QWidget *parent = nullptr) const;
  // A page: a new widget holding the items, named.
  QWidget *Page(const QString &name, QWidget *parent = nullptr) const;
  // Adds an item after those given (a layout made from a list).
  void Add(const Item &item) { m_items.push_back(item); }

private:
  friend class Item;
  QLayout *build(QWidget *host) const;
  // The layout of a Form, Row or Column inside another; null for others.
  QLayout *nested(QWidget *host) const;
  QWidget *buildTabs(QWidget *parent) const;
  // A field's caption (a link when it opens another form), then its
  // editor and picker; place puts each widget or layout.
  static void placeField(const TBoundField &field, QWidget *host, const std::function<void(QWidget *)> &placeWidget,
                         const std::function<void(QLayout *)> &placeLayout);
  Kind m_kind;
  std::vector<Item> m_items;
  QString m_title;
};

// Label and editor pairs side by side; br starts the next line.
class Form : public LayoutItem {
public:
  Form(std::initializer_list<Item> items) : LayoutItem(Kind::Form, items) {}
};
class Row : public LayoutItem {
public:
  Row(std::initializer_list<Item> items) : LayoutItem(Kind::Row, items) {}
};
// A row that wraps: its items side by side while they fit, on more lines
// when the window is too narrow for them (TFlowLayout).
class Flow : public LayoutItem {
public:
  Flow(std::initializer_list<Item> items) : LayoutItem(Kind::Flow, items) {}
};
class Column : public LayoutItem {
public:
  Column(std::initializer_list<Item> items) : LayoutItem(Kind::Column, items) {}
};
// A titled frame around a form of its items.
class Group : public LayoutItem {
public:
  Group(const QString &title, std::initializer_list<Item> items) : LayoutItem(Kind::Group, items, title) {}
};
// The pane above a record's pages, the record's name and key fields that
// stay in view whatever page shows: label and editor pairs as in a Form,
// whose lines wrap their pairs under one another when the window is too
// narrow for them (TReflowGridLayout), so that no field is cut off.
class Header : public LayoutItem {
public:
  Header(std::initializer_list<Item> items) : LayoutItem(Kind::Header, items) {}
};
// Pages of a tab widget: Tabs{Tab{"General", Form{...}}, ...}. Tabs with
// an Order stand by it (lower first, equal ones as declared), so pages
// declared in several places still come in the order the form wants.
class Tabs : public LayoutItem {
public:
  Tabs(std::initializer_list<Item> tabs) : LayoutItem(Kind::Tabs, tabs) {}
};
class Tab {
public:
  Tab(QString title, const LayoutItem &content, int order = 0)
      : Title(std::move(title)), Content(std::make_shared<LayoutItem>(content)), Order(order) {}
  QString Title;
  std::shared_ptr<LayoutItem> Content;
  int Order = 0;
  // The page's object name; empty leaves it unnamed.
  QString Name{};
};

} // namespace FormBuilder

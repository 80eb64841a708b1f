#pragma once

// What forms declare instead of wiring by hand: their commands, which
// states enable them, and the one way a command's failure reaches the user.

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <vector>

class QAction;
class QTableView;
class QWidget;
class TDataSet;
class TGridLink;

// The states of a record form something is enabled or editable in.
enum TStateSet : quint8 {
  InNoState = 0,
  InBrowse = 1,
  InInsert = 2,
  InEdit = 4,
  InEditing = InInsert | InEdit,
  InAnyState = InBrowse | InInsert | InEdit,
};
// Whether a form state (0 browse, 1 insert, 2 edit) is one of the set.
bool StateIn(TStateSet set, int formState);

// The text the user gets for a failure: a lock wait is told apart, our
// exceptions give their message, others their what().
QString ErrorText(const std::exception &error);
// Runs work under the forms' one error policy: an abort stays silent, any
// other failure is shown once, as an error, through the message service.
// True when the work ran to its end.
bool RunGuarded(QWidget *owner, const std::function<void()> &work);
// A failure to reach the server, told in plain words and one box at a time
// (MessageService::ShowConnectionTrouble); false, with nothing shown, for
// any other failure.
bool TellConnectionTrouble(const std::exception &error, QWidget *parent = nullptr);

// Where a declared command shows besides the form's own action list.
enum TShownIn : quint8 {
  ShownNowhere = 0,
  // A button of its own (the action's name with "Btn" for "Action").
  ShownAsButton = 1,
  // The form's Actions menu.
  ShownInMenu = 2,
};

// One command of a form. Its action is named Name (rights are checked by
// it), runs Run under the error policy, and is enabled in EnabledIn only.
struct TActionDecl {
  QString Name{};
  QString Text{};
  std::function<void()> Run{};
  quint8 ShownIn = ShownNowhere;
  TStateSet EnabledIn = InAnyState;
  QString ToolTip{};
  // The action's "Category" property, where it is not given by ShownIn.
  QString Category{};
  // The main window's right the command needs (it opens another form):
  // without it the command stays disabled whatever the state.
  QString Right{};
  // On a record form: the command runs only while the form shows a record
  // (its main dataset open on a row) in a state of EnabledIn; otherwise it
  // does nothing, whoever triggers it.
  bool NeedsRecord = false;
};

// Makes the action of a declaration on owner; the caller places it.
QAction *MakeDeclaredAction(QWidget *owner, const TActionDecl &decl);

// What follows a form's state: declared actions and widgets are enabled,
// grids made editable, in the states they were declared for.
class TStateRules : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  void Enable(QAction *action, TStateSet in);
  void Enable(QWidget *widget, TStateSet in);
  // Enabled in those states while also holds.
  void Enable(QAction *action, TStateSet in, std::function<bool()> also);
  // In those states the grid's cells edit and select one by one; otherwise
  // whole rows are selected and nothing edits.
  void Editable(TGridLink *grid, TStateSet in);
  // Anything else that follows the state.
  void Follow(std::function<void(int formState)> apply);

  void Apply(int formState);

private:
  struct TRule {
    QPointer<QObject> Target;
    TStateSet In;
    std::function<void(QObject *, bool)> Set;
  };
  std::vector<TRule> m_rules;
  std::vector<std::function<void(int)>> m_follow;
};

// Keeps the tab of page captioned "<caption> (<rows of dataSet>)" while the
// page sits in a tab widget; the page's window title carries it too.
void ShowCountOnTab(QWidget *page, const QString &caption, TDataSet *dataSet);
// The same with the rows of several lists added up.
void ShowCountOnTab(QWidget *page, const QString &caption, const QList<TDataSet *> &dataSets);
// Counts only the rows of list whose field holds value, as a grid that
// shows only those does; read or not.
void CountOnlyRowsWhere(TDataSet *list, const QString &field, const QVariant &value);
// The lists whose rows a page's caption counts (none when it counts none).
QList<TDataSet *> CountedOnTab(const QWidget *page);
// The rows of a list: those read, or while it is not read (it waits for
// its page) the number counted for it.
int ListRowCount(const TDataSet *list);
void SetUnreadRowCount(TDataSet *list, int rows);
// The field and value of CountOnlyRowsWhere; empty when every row counts.
QString CountedField(const TDataSet *list, QVariant *value);
// Writes the caption now (for counts that change without a signal).
void UpdateCountOnTab(QWidget *page);

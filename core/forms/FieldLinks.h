#pragma once

// Captions that open another form on the record their field holds: a field
// declares its link (TBoundField::LinksTo), the form's TFieldLinks enables
// the captions, marks those the user may not follow, and opens the target
// through the form registry.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QWidget;
class TDataSet;

// When a link's caption is enabled: always (a click without a key opens
// nothing), while the form shows a record, or only while the link may be
// followed (the right, the target form and a key are there).
enum class TLinkEnabling : quint8 { Always, WithRecord, WithKey };

struct TLinkDecl {
  // The class of the form it opens (see FormRegistry).
  QString Form{};
  // The field of the source holding that form's record key.
  QString KeyField{};
  // The main window's right to open that form; empty: none needed.
  QString Right{};
  // The part of the record to go to (Goto(Part, key)), its key in
  // PartKeyField; empty: the record itself.
  QString Part{};
  QString PartKeyField{};
  // The row the keys are read from; null: the form's record.
  TDataSet *Source = nullptr;
  TLinkEnabling EnabledWhen = TLinkEnabling::Always;
  // Opened as a child window of the main window.
  bool AsChild = false;
};

class TFieldLinks : public QObject {
  Q_OBJECT
public:
  // hasRight answers for a main-window right; each is asked once.
  TFieldLinks(QWidget *form, std::function<bool(const QString &)> hasRight);

  // The source of links that name none.
  void SetRecord(TDataSet *record) { m_record = record; }
  // A link of the form's; caption (may be null) is the label it enables.
  // Clicks on it are the caller's (a field's caption opens its link by
  // itself, see LinksTo).
  void Declare(const QString &name, const TLinkDecl &link, QLabel *caption = nullptr);
  // A link a command follows: the action is enabled as a caption would be.
  void Declare(const QString &name, const TLinkDecl &link, QAction *action);
  // Takes in the links the form's fields declared on their captions, marks
  // the captions by the rights and follows the sources. Called once the
  // form is built.
  void Collect();
  // Whether the link can be followed now: the right, the target form and a
  // key in the source's current row.
  bool Enabled(const QString &name);
  // Opens the target on its record (and part); nothing when not Enabled.
  void Open(const QString &name);
  // Enables the captions as their links declare.
  void Update();
  QStringList Names() const;

  // The links of the form a widget sits on; null outside record forms.
  static TFieldLinks *Of(const QWidget *widget);

private:
  struct TEntry {
    QString Name;
    TLinkDecl Link;
    QPointer<QLabel> Caption;
    QPointer<QAction> Action{};
  };
  const TEntry *find(const QString &name) const;
  TDataSet *sourceOf(const TEntry &entry) const;
  bool hasRight(const QString &right);
  void follow(TDataSet *source);
  QWidget *m_form;
  std::function<bool(const QString &)> m_hasRight;
  QPointer<TDataSet> m_record;
  std::vector<TEntry> m_links;
  QHash<QString, bool> m_rights;
  QList<TDataSet *> m_followed;
};

// Marks a caption made for a field's declared link; the layout makes it.
class TLinkCaption : public QObject {
  Q_OBJECT
public:
  TLinkCaption(QLabel *caption, const TLinkDecl &link);
  const TLinkDecl &Link() const { return m_link; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  TLinkDecl m_link;
};

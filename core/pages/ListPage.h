#pragma once

// A page of a record that shows one committed list in a grid (a job's status
// history, the notifications sent about a record): read on the main
// connection outside any edit, its rows counted for the tab's caption with
// every record loaded and read while the page is in front. A record form
// declares it in a line:
//
//   StatusHistoryPage = DeclareListPage(this, {.Name = "JobStatusHistoryTS",
//       .List = {.Name = "JobStatusHistorySP", .Procedure = ..., .KeyParam = "JobID",
//                .Caption = "Status History"},
//       .GridName = "JobStatusHistoryGrid", .Columns = {...}});

#include "CommittedList.h"
#include "FormBuilder.h"
#include "GridPage.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QLabel;
class QTableView;
class TADOStoredProc;
class TGridLink;
class TProjectTemplateMaintenanceFrm;

struct TListPageDecl {
  // The page's objectName.
  QString Name{};
  TCommittedListDecl List{};
  QString GridName{};
  std::vector<TGridColumn> Columns{};
  // Fields of the rows holding each row's stored background and text
  // colours; a row without one keeps the grid's.
  QString BackgroundField{};
  QString TextColourField{};
  // Sums of the rows read, in a footer under the grid ("<Field>TotalLbl").
  std::vector<TFooterTotal> Totals{};
};

class TListPage : public QWidget {
  Q_OBJECT
public:
  explicit TListPage(TListPageDecl decl, QWidget *parent = nullptr);

  TCommittedList *Committed = nullptr;
  QTableView *Grid = nullptr;
  TGridLink *GridLink = nullptr;
  // The footer's labels by field (none without totals).
  std::map<QString, QLabel *> TotalLabels;
  TADOStoredProc *List() const { return Committed->List(); }

  // A record was loaded: its count for the caption; the list is read at
  // once when listNow (the page is in front), else closed until it is.
  virtual void SetKey(const QVariant &key, bool listNow = false);
  const QVariant &Key() const { return Committed->Key(); }
  // Reads the list again for the key.
  void Refresh();
  // The tab's caption: "<caption> (<count>)", or the caption alone when
  // the list is not counted.
  QString Caption() const { return Committed->CaptionText(); }

  // The tab page that holds this page on its form (itself, or the form's
  // page it fills); null until it is placed.
  QWidget *TabPage() const { return m_tabPage; }
  void SetTabPage(QWidget *page) { m_tabPage = page; }

Q_SIGNALS:
  void CaptionChanged(const QString &caption);

private:
  void sumTotals();

  QWidget *m_tabPage = nullptr;
  std::vector<TFooterTotal> m_totals;
};

// Where a list page goes on its record form and when it is read.
struct TListPagePlace {
  // The form's page it fills (by objectName); empty: it is a page of its
  // own, added before "Change History".
  QString Into{};
  enum TReads {
    // The key is the form's, taken each time the record is read (at once
    // when the page is in front); read again whenever the page comes to
    // the front.
    FollowsRecord,
    // The form tells the key (SetKey); read again whenever the page comes
    // to the front.
    KeyFromForm,
    // Read once per record loaded, when the page shows, for the form's key
    // (zero for a record not saved yet): the form's work for its page (a
    // form that reads every list at once does it at once).
    OncePerRecord,
  };
  TReads Reads = FollowsRecord;
};

// Places page on the form's details; its tab's text follows its caption.
// A page comes to the front with a key above zero to be read again.
void PlaceListPage(TProjectTemplateMaintenanceFrm *form, TListPage *page, const TListPagePlace &place = {});

// A list page made for a record form and placed there.
TListPage *DeclareListPage(TProjectTemplateMaintenanceFrm *form, TListPageDecl decl, TListPagePlace place = {});

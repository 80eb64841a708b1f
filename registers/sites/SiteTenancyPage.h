#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QAction;
class QPlainTextEdit;
class QTableView;
class QWidget;
class TADOStoredProc;
class TChildList;
class TGridPage;
class TSiteDetailsFrm;

// The site form's "Tenancy" tab: the site's lettable tenancies with the
// totals of the active ones and the lease that occupies each, and per
// tenancy the locations of the site that make up its services. Everything
// is written on the form's connection inside the site's edit.
class TSiteTenancyPage : public QObject {
  Q_OBJECT
public:
  explicit TSiteTenancyPage(TSiteDetailsFrm *form);

  TADOStoredProc *SiteTenancySP = nullptr;
  TADOStoredProc *SiteTenancyServiceSP = nullptr;
  TChildList *Tenancies = nullptr;
  QWidget *TenancyTS = nullptr;
  QTableView *TenancyGrid = nullptr;
  QTableView *ServiceGrid = nullptr;
  QPlainTextEdit *TenancyDescriptionMemo = nullptr;
  QAction *NewServiceAction = nullptr;
  QAction *DeleteServiceAction = nullptr;
  QAction *OpenLeaseAction = nullptr;
  // The tenancies' list, with its footer over the tenancies that are not
  // inactive.
  TGridPage *TenancyList = nullptr;

  // Makes the tenancy of that key current; none such: the current stays.
  void Locate(qint64 SiteTenancyID);
  // Adds a location to the current tenancy's services, posting a new
  // tenancy first; a place of another site is refused.
  void AddService(const QVariant &siteId, const QVariant &buildingId, const QVariant &levelId,
                  const QVariant &roomId);
  void NewServiceActionExecute();
  void DeleteServiceActionExecute();
  void OpenLeaseActionExecute();

private:
  QVariant current(const char16_t *field) const;

  TSiteDetailsFrm *m_form;
};

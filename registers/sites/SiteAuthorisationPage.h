#pragma once

#include <QObject>

class QTableView;
class QWidget;
class TADOStoredProc;
class TChildList;
class TSiteDetailsFrm;

// The kinds of authorisation working at the site asks for, edited in the
// site's transaction.
class TSiteAuthorisationPage : public QObject {
  Q_OBJECT
public:
  explicit TSiteAuthorisationPage(TSiteDetailsFrm *form);

  TADOStoredProc *SiteAuthorisationSP = nullptr;
  TADOStoredProc *LU_AuthorisationSP = nullptr;
  TChildList *Authorisations = nullptr;
  QWidget *AuthorisationTS = nullptr;
  QTableView *SiteAuthroisationGrid = nullptr;
};

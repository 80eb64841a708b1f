#pragma once

#include "TemplateFrmMenuBase.h"

class TADOStoredProc;
class TDeclaredEnabling;
class TLookupComboBox;

// Merges a duplicate company, site or contact into its master on the server, in
// one transaction. The caller chooses the kind, may preset both records,
// and shows the dialog; it closes after OK whatever happened, and Merged()
// tells whether a merge was made.
class TMergeDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  enum TMergeType { mtCompany = 0, mtSite = 1, mtContact = 2 };

  explicit TMergeDlg(QWidget *parent = nullptr);

  void SetMergeType(int MergeType);
  void SetCompanyID(int CompanyID);
  // The master's and the merged record's keys.
  void SetKeys(const QVariant &master, const QVariant &merged);
  bool Merged() const { return m_merged; }
  // The keys of the last merge made: the record merged and its master.
  int MergedFrom() const { return m_from; }
  int MergedInto() const { return m_to; }
  // Where a form showing the record Key goes after the dialog: the master
  // when Key was merged into it, otherwise Key itself.
  int Follow(int Key) const { return m_merged && Key == m_from ? m_to : Key; }

  TLookupComboBox *Master = nullptr;
  TLookupComboBox *Merging = nullptr;
  TADOStoredProc *ListSP = nullptr;
  TADOStoredProc *MergeSP = nullptr;
  TDeclaredEnabling *Enabling = nullptr;

protected:
  void OkClicked() override;

private:
  void merge();
  void openList();
  int m_type = -1;
  int m_companyId = 0;
  bool m_merged = false;
  int m_from = 0;
  int m_to = 0;
};

#pragma once

#include "TemplateFrmMenuBase.h"

class TADOStoredProc;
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

  TLookupComboBox *Master = nullptr;
  TLookupComboBox *Merging = nullptr;
  TADOStoredProc *ListSP = nullptr;
  TADOStoredProc *MergeSP = nullptr;

protected:
  void OkClicked() override;

private:
  void merge();
  void openList();
  int m_type = -1;
  int m_companyId = 0;
  bool m_merged = false;
};

#pragma once

#include "TemplateFrmMaintenance.h"

#include <QDate>

class QAction;
class QTableView;
class TADOStoredProc;
class TChildList;
class TCommentLink;

// The safety data sheet form: a hazardous product with its supplier,
// controller and warning days; each revision of its sheet and each risk
// assessment as a file of the document register; the sites where it is
// held; comments. Files, assessments and sites are written in the form's
// transaction, so Save keeps and Cancel drops them, files included.
class TSafetyDataSheetFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TSafetyDataSheetFrm(QWidget *parent = nullptr);
  ~TSafetyDataSheetFrm() override;

  enum class TFileKind { Sheet, Assessment };

  TsaADOConnection *SafetyDataSheetConnection = nullptr;
  TADOStoredProc *SafetyDataSheetDetailSP = nullptr;
  TADOStoredProc *SafetyDataSheetDocumentSP = nullptr;
  TADOStoredProc *SafetyDataSheetAssessmentSP = nullptr;
  TADOStoredProc *SafetyDataSheetSiteSP = nullptr;
  TADOStoredProc *SiteSelectionListSP = nullptr;
  TADOStoredProc *CommentSP = nullptr;
  TChildList *Files = nullptr;
  TChildList *Assessments = nullptr;
  TCommentLink *Comments = nullptr;

  QWidget *DetailsTS = nullptr;
  QWidget *SDSTS = nullptr;
  QWidget *AssessmentTS = nullptr;
  QWidget *SiteTS = nullptr;
  QTableView *SDSGrid = nullptr;
  QTableView *AssessmentGrid = nullptr;
  QTableView *SiteGrid = nullptr;
  QAction *AddSDSAction = nullptr;
  QAction *DeleteSDSAction = nullptr;
  QAction *AddAssessmentAction = nullptr;
  QAction *DeleteAssessmentAction = nullptr;
  QAction *AddSiteAction = nullptr;
  QAction *DeleteSiteAction = nullptr;
  QAction *ViewSDSAction = nullptr;
  QAction *ViewAssessmentAction = nullptr;

  // Stores the file at path as a new sheet revision or assessment of the
  // sheet, inside the edit: false (the user told why) when it cannot be
  // read or is too large.
  bool ImportFile(TFileKind kind, const QString &path, QDate start, QDate end = {});
  // Opens the stored file of the current row of a kind's grid.
  void ViewFile(TFileKind kind);

private:
  void declareData();
  void buildPages();
  void addFile(TFileKind kind);
  void addSites();
  void deleteSites();
};

// Registers the safety data sheet form and its site picker.
void RegisterSafetyDataSheetForm();

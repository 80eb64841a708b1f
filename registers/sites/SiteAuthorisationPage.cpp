/*
 * Fills the site form's authorisation tab with a grid in which a row picks its authorisation type
 * from a lookup list. The constructor does all the work, in an order that matters: the lookup and
 * the record dataset come first because the child list and the grid take their pointers, and the
 * child list comes before the buttons, which run its actions. The rows sit in a dataset declared
 * on the site form, and the grid takes edits in the states InEditing stands for.
 */
#include "SiteAuthorisationPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "FormBuilder.h"
#include "FrmSiteDetails.h"
#include "Utf8.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

TSiteAuthorisationPage::TSiteAuthorisationPage(TSiteDetailsFrm *form) : QObject(form) {
  setObjectName(S("SiteAuthorisationPage"));
  LU_AuthorisationSP = form->DeclareLookup("LU_AuthorisationSP", "LU_AuthorisationType_All");
  SiteAuthorisationSP = form->DeclareRecordDataSet("SiteAuthorisationSP", "Site_Authorisation_BySiteID");
  // SiteID ties the rows to their site, SiteAuthorisationID tells one row from another.
  Authorisations = new TChildList(form->Session, SiteAuthorisationSP,
                                  {.TableName = S("SiteAuthorisation"),
                                   .KeyField = S("SiteAuthorisationID"),
                                   .ParentField = S("SiteID"),
                                   .Noun = S("Authorisation"),
                                   .NewActionName = S("AddAuthorisationAction"),
                                   .DeleteActionName = S("RemoveAuthorisationAction"),
                                   .DeleteQuestion = S("Are you sure you want to delete this site authorisation?")});
  TPageParts parts = form->Parts();
  SiteAuthroisationGrid = parts.Grid({.Name = S("SiteAuthroisationGrid"),
                                      .DataSet = SiteAuthorisationSP,
                                      .Columns = {{.FieldName = S("AuthorisationTypeID"),
                                                   .Width = 260,
                                                   .Caption = S("Authorisation Type"),
                                                   .LookupList = LU_AuthorisationSP,
                                                   .LookupKey = S("AuthorisationTypeID"),
                                                   .LookupText = S("AuthorisationTypeDesc")}},
                                      .EditableIn = InEditing});
  // Found by object name, so the form must have made this widget before the page is constructed.
  AuthorisationTS = form->findChild<QWidget *>(S("AuthorisationTS"));
  auto *box = new QVBoxLayout(AuthorisationTS);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(Column{parts.ListButtons(Authorisations->NewAction, Authorisations->DeleteAction,
                                          S("AddAuthorisationBtn"), S("RemoveAuthorisationBtn")),
                        SiteAuthroisationGrid}
                     .Emerge());
  ShowCountOnTab(AuthorisationTS, S("Authorisation"), SiteAuthorisationSP);
}

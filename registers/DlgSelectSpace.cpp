#include "DlgSelectSpace.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormBuilder.h"

#include <QTableView>
#include <QVBoxLayout>

TSelectSpaceDlg::TSelectSpaceDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("TSelectSpaceDlg"));
  setWindowTitle(tr("Mirefal Space"));
  SpaceSP = NewStoredProc(this, "SpaceSP", "VQN_Space_ListAll", MainDM->ADOConnection);
  SpaceGrid = Parts().Grid({.Name = QStringLiteral("SpaceGrid"),
                            .DataSet = SpaceSP,
                            .Columns = {{QStringLiteral("SpaceID"), 70, tr("ID")},
                                        {QStringLiteral("SpaceName"), 320, tr("Space")}}});
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(SpaceGrid);
  resize(460, 400);
  RunGuarded(this, [this] { SpaceSP->Open(); });
}

int TSelectSpaceDlg::GetSpaceID() const {
  if (!SpaceSP->Active() || SpaceSP->IsEmpty())
    return 0;
  return SpaceSP->FieldByName(u"SpaceID").AsInteger();
}

/*
 * Declares a two-column list of spaces for TPickerDlg to show, and gives the current row's key as
 * a number. It has no filters or search fields.
 */
#include "DlgSelectSpace.h"

TPickerDecl TSelectSpaceDlg::Declaration() {
  return {.ClassName = QStringLiteral("TSelectSpaceDlg"),
          .ObjectName = QStringLiteral("TSelectSpaceDlg"),
          .Title = QStringLiteral("Mirefal Space"),
          .Procedure = QStringLiteral("VQN_Space_ListAll"),
          .ListName = QStringLiteral("SpaceSP"),
          .GridName = QStringLiteral("SpaceGrid"),
          .KeyField = QStringLiteral("SpaceID"),
          .Columns = {{QStringLiteral("SpaceID"), 70, QStringLiteral("ID")},
                      {QStringLiteral("SpaceName"), 320, QStringLiteral("Space")}},
          .Size = QSize(460, 400)};
}

TSelectSpaceDlg::TSelectSpaceDlg(QWidget *parent) : TPickerDlg(Declaration(), parent) {
  SpaceSP = List();
  SpaceGrid = Grid();
}

// An invalid QVariant converts to 0, so having no current key needs no branch of its own.
int TSelectSpaceDlg::GetSpaceID() const { return CurrentKey().toInt(); }

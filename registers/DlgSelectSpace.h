#pragma once

#include "RecordPicker.h"

class QTableView;
class TADOStoredProc;

// "Mirefal Space": the spaces of the space management product, one of which
// a site, building, level or room is linked to.
class TSelectSpaceDlg : public TPickerDlg {
  Q_OBJECT
public:
  explicit TSelectSpaceDlg(QWidget *parent = nullptr);
  static TPickerDecl Declaration();

  TADOStoredProc *SpaceSP = nullptr;
  QTableView *SpaceGrid = nullptr;

  // The current space's key; 0 when the list is not open or empty.
  int GetSpaceID() const;
};

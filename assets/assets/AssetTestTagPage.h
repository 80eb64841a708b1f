#pragma once

#include <functional>

class QWidget;
class TsaADOConnection;

// The work orders' defect dialog, shown read only for one defect of an
// asset on the asset form's connection (its open edit included). The asset
// form's "..." is enabled once a viewer is set.
using TAssetDefectViewer =
    std::function<void(QWidget *owner, TsaADOConnection *connection, qint64 JobAssetID, qint64 JobAssetDefectID)>;
void SetAssetDefectViewer(TAssetDefectViewer viewer);
bool HasAssetDefectViewer();

#pragma once

#include "TemplateFrmMenuBase.h"

#include <QVariant>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TADOConnection;
class TADOStoredProc;

// "Deficiency lookup": the standard deficiencies of a job asset's type,
// found by their code as it is typed, with the comment and the action of
// the current one beside the list. OK hands the current one to the caller,
// which adds its texts to the job's deficiency; when the caller cannot keep
// them the dialog stays open on its rows.
class TDeficiencyLookupDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  // The list is read on the caller's connection, so that an asset of the
  // job's open edit counts.
  explicit TDeficiencyLookupDlg(TADOConnection *connection, QWidget *parent = nullptr);

  // The deficiencies of the asset's type; none for a null asset.
  void LoadAsset(const QVariant &AssetID);
  // Moves to the first deficiency whose code starts with text, in any
  // case; the list stays where it is when none does.
  void SearchCode(const QString &text);

  // Run by OK on the current deficiency (with its comment and action);
  // false keeps the dialog open. OK on an empty list closes it unrun.
  std::function<bool(const QString &comment, const QString &action)> Chosen;

  TADOStoredProc *DeficiencySP = nullptr;
  QTableView *DeficiencyGrid = nullptr;
  QLineEdit *CodeSearchEdit = nullptr;
  QTabWidget *DeficiencyPageControl = nullptr;
  QPlainTextEdit *CommentMemo = nullptr;
  QPlainTextEdit *ActionMemo = nullptr;

protected:
  void OkClicked() override;
  void showEvent(QShowEvent *event) override;
};

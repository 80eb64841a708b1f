#pragma once

#include "SelectedColumns.h"

#include <QDialog>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// Chooses a grid's columns, their order, widths and titles. Callers fill the
// two lists and the records, run it, and read the records back after OK.
class TSelectedStringPropertyDlg : public QDialog {
  Q_OBJECT
public:
  explicit TSelectedStringPropertyDlg(QWidget *parent = nullptr);

  // The available fields (sorted), and the chosen columns as records in the
  // order of "Selected Fields".
  void SetAvailable(const QStringList &fields);
  void SetSelected(const std::vector<TSelectedField> &columns);
  const std::vector<TSelectedField> &Fields() const { return m_fields; }
  int CurrentIndex() const { return m_current; }

  void AddBtnClick();
  void RemoveBtnClick();
  void SelectedListClick();
  void WidthEditExit();
  void TitleEditExit();

  QListWidget *AvailableList = nullptr;
  QListWidget *SelectedList = nullptr;
  QSpinBox *WidthEdit = nullptr;
  QLineEdit *TitleEdit = nullptr;
  QPushButton *AddBtn = nullptr;
  QPushButton *RemoveBtn = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;

protected:
  void showEvent(QShowEvent *event) override;

private:
  int recordOf(const QString &name) const;
  std::vector<TSelectedField> m_fields;
  int m_current = -1;
};

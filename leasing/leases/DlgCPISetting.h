#pragma once

#include "Money.h"
#include "TemplateFrmMenuBase.h"

#include <QDate>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class TsaADOConnection;

// "CPI Setting": the dated CPI figures lease reviews rise by, one per CPI
// review type, and the conversion factor of each type by which a published
// figure is re-referenced to the stored index. What the user changes is
// kept in the dialog and written by OK in one short transaction of the
// dialog's own connection, which then recalculates every lease's review
// charges when figures changed; Cancel writes nothing.
class TCPISettingDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TCPISettingDlg(QWidget *parent = nullptr);

  struct TSetting {
    qint64 ID = 0;
    QDate ChangeDate;
    bool New = false;
    bool Changed = false;
  };
  struct TIndexRow {
    qint64 SettingID = 0;
    int ReviewTypeID = 0;
    std::optional<TMoney> Display;
    std::optional<TMoney> Index;
    bool Changed = false;
  };
  struct TCPIType {
    int ReviewTypeID = 0;
    QString Description;
    std::optional<TMoney> ConversionFactor;
    bool Changed = false;
  };

  TsaADOConnection *CPIConnection = nullptr;
  QTabWidget *PageControl = nullptr;
  QPushButton *AddCPIBtn = nullptr;
  QPushButton *DeleteCPIBtn = nullptr;
  QPushButton *CalculateReviewChargeBtn = nullptr;
  QPushButton *CalculateReviewChargeBtn2 = nullptr;
  QTableWidget *CPISettingGrid = nullptr;
  QTableWidget *CPIIndexGrid = nullptr;
  QTableWidget *CPIReviewTypeGrid = nullptr;
  // "Assumed CPI Percentage" of the program options, two places, zero
  // shown empty; OK writes it when changed.
  QLineEdit *CPIPercentEdit = nullptr;

  // Set when a setting is added or an index figure entered: OK then
  // recalculates the review charges.
  bool CPIChanged = false;
  // "Calculate Lease Charge" was confirmed: OK recalculates.
  bool CalculateAsked = false;

  // The stored index of a figure: the figure divided by the factor, to the
  // nearest 0.0001; none without a factor above 0.
  static std::optional<TMoney> IndexOf(TMoney display, const std::optional<TMoney> &factor);

  void AddSetting();
  void DeleteSetting();
  void CalculateReviewCharge();
  // The setting shown in the index grid (a row of CPISettingGrid).
  void ShowSetting(int row);

protected:
  void OkClicked() override;

private:
  void build();
  void load();
  void fillSettings();
  void fillTypes();
  void settingEdited(QTableWidgetItem *item);
  void indexEdited(QTableWidgetItem *item);
  void factorEdited(QTableWidgetItem *item);
  TCPIType *typeOf(int reviewTypeID);
  void save();

  std::vector<TSetting> m_settings;
  std::vector<qint64> m_deleted;
  std::vector<TIndexRow> m_index;
  std::vector<TCPIType> m_types;
  // Review type names for the index rows, CPI or not.
  QHash<int, QString> m_typeNames;
  qint64 m_shownSetting = 0;
  // New settings are keyed -1, -2, ... until OK.
  qint64 m_lastNewID = 0;
  bool m_filling = false;
  // The assumed percentage as read.
  TMoney m_assumedPercent;
};

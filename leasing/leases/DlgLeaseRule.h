#pragma once

#include "TemplateFrmMenuBase.h"

#include <QDate>
#include <QVariant>
#include <vector>

class QComboBox;
class QPushButton;
class QTableWidget;
class TsaADOConnection;

// "Lease Rule": which review, new-lease and renewal rule apply to an entity
// company from a date on. The rows are edited in the dialog and written by
// OK in one short transaction of the dialog's own connection; Cancel writes
// nothing.
class TLeaseRuleDlg : public TTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TLeaseRuleDlg(QWidget *parent = nullptr);

  // A choice a combo offers: key, name, description and whether inactive.
  struct TChoice {
    QVariant Key;
    QString Name;
    QString Description;
    bool InActive = false;
  };
  struct TRule {
    qint64 ID = 0;
    QDate ChangeDate;
    // Entity company, review rule, new-lease rule, renewal rule.
    QVariant Keys[4];
    bool New = false;
    bool Changed = false;
  };

  TsaADOConnection *RuleConnection = nullptr;
  QPushButton *AddRuleBtn = nullptr;
  QPushButton *DeleteRuleBtn = nullptr;
  QTableWidget *RuleGrid = nullptr;

  void AddRule();
  void DeleteRule();
  // The combo of a row's lookup column (1 to 4).
  QComboBox *Combo(int row, int column) const;
  int RuleCount() const { return int(m_rules.size()); }

protected:
  void OkClicked() override;

private:
  void load();
  void fill();
  void fillCombo(QComboBox *combo, int list, const QVariant &chosen);
  bool rulesChosen();
  void save();

  std::vector<TChoice> m_lists[4];
  std::vector<TRule> m_rules;
  std::vector<qint64> m_deleted;
  bool m_filling = false;
};

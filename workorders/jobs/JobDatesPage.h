#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QGroupBox;
class QLabel;
class TDataSet;
class TDeclaredEnabling;
class TDateEdit;
class TEditSession;
class TField;
class TTimeEdit;

// The job form's "Dates" page (DatesTS): the job's workflow dates, each
// captioned from its String setting so an installation can rename it, and
// the rules that keep them: due dates from the priority (not for a job of
// a schedule), dates that fill themselves, and the colours of late dates.
// The approval dates of "Details 2" are made here too, in ApprovalDatesPnl,
// which the form places on that page.
//
// The form makes the page after its job row JobsSP (the row of
// Job_Detail_ByJobID) and passes its edit session, whose bindings of the
// job row the page's editors join. What the form calls:
//   - JobLoaded() after every load of the job (the late colours);
//   - SetFormState(state) after every state switch (0 browse, 1 insert,
//     2 edit; EditScheduleJob is the program option, read as the form
//     reads it);
//   - IssuedToCompanyChanged() from its own issued-to company handler.
// The page follows ReceivedDate, JobPriorityID, PricedUp, InvoiceNo,
// ApprovedByContactID and ApprovalTypeID itself.
class TJobDatesPage : public QWidget {
  Q_OBJECT
public:
  TJobDatesPage(TEditSession &session, TDataSet &job, QWidget *parent = nullptr);

  // One date of the job: its caption and its date and time editors.
  struct TDatePicker {
    QLabel *Label = nullptr;
    TDateEdit *Date = nullptr;
    TTimeEdit *Time = nullptr;
  };
  // By field name ("RequiredDate"); null editors for a field it does not show.
  TDatePicker Picker(const QString &field) const { return m_pickers.value(field); }
  // By the label's name ("LabelDateRequired").
  QLabel *Label(const QString &name) const;

  QWidget *ApprovalDatesPnl = nullptr;
  // The sales invoice dates, shown only with the job form's right
  // "EditChargeAction".
  QGroupBox *SalesDatesGrp = nullptr;

  // --- what the form calls
  void JobLoaded();
  void SetFormState(int state, bool editScheduleJob);
  void IssuedToCompanyChanged();

  // --- the rules (public for the form's own roads)
  // ResponseRequired from the issued-to company and the priority; cleared
  // without a company.
  void CalculateResponseRequired();
  // JobStartDate from the priority; cleared without an issued-to company.
  void CalculateAttendanceRequired();
  // The colours of the done dates against their due dates.
  void ShowLateDates();

private:
  void addDates(QWidget *host, const QString &title, std::initializer_list<const char *> fields,
                QGroupBox **group = nullptr);
  void watchFields();
  void onChange(const char *field, void (TJobDatesPage::*handler)(TField &));
  void receivedDateChange(TField &);
  void jobPriorityIDChange(TField &);
  void pricedUpChange(TField &);
  void invoiceNoChange(TField &);
  void approvalChange(TField &);
  // Puts the job row in edit unless it is in insert or edit.
  void editing();
  void setDate(const char *field, const QVariant &value);
  // The field's editors are enabled in insert and edit, by their rule.
  void declareEnabling(const QString &field, const TDatePicker &picker);
  QVariant value(const char *field) const;

  TEditSession &m_session;
  QPointer<TDataSet> m_job;
  QHash<QString, TDatePicker> m_pickers;
  TDeclaredEnabling *m_enabling = nullptr;
  // The dates kept as the schedule gave them in this edit.
  QSet<QString> m_heldBySchedule;
  // The fields whose change the page follows, as they are now: a job row
  // opened again keeps its fields, and their handlers are not doubled.
  QSet<TField *> m_watched;
};

#pragma once

#include "TemplateFrmMenuBase.h"

#include <QList>

class QComboBox;
class QTableView;
class TADOConnection;
class TADOStoredProc;
class TLookupComboBox;
class TMemTable;

// "Attach Invoices": the charges of a customer's company that wait for an
// invoice, for a month, each ticked in a column of its own ("Issue") to be
// attached; the charges themselves are not changed here. The list is read
// on the invoice's connection, so charges detached in its edit show.
class TCreateInvoiceDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  TCreateInvoiceDlg(TADOConnection *invoiceConnection, QWidget *parent = nullptr);

  // Starts on a customer (and its company's charges).
  void SetCustomer(const QVariant &CompanyTenantID);
  // Reads the charges for the month and customer chosen.
  void LoadItems();
  // The charges ticked.
  QList<qint64> TickedItems() const;

  TADOStoredProc *CustomerSP = nullptr;
  TADOStoredProc *UnInvoicedItemSP = nullptr;
  TMemTable *ItemMT = nullptr;
  QComboBox *MonthCmb = nullptr;
  TLookupComboBox *TenantLuCmb = nullptr;
  QTableView *ItemGrid = nullptr;
};

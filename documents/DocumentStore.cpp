#include "DocumentStore.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "InputQuery.h"
#include "MessageService.h"
#include "Scanner.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QInputDialog>

QString DocumentUploadRefusal(const QString &fileName, qint64 size) {
  const QString start = QStringLiteral("Document \"%1\"").arg(fileName);
  if (size <= 0)
    return start + QStringLiteral(" failed to upload. Document is empty.");
  const int limit = SettingDM ? SettingDM->GetIntSetting(kMaxDocumentSizeSetting) : 5;
  if (double(size) / 1048576.0 >= limit)
    return start + QStringLiteral(" failed to upload. Document size is too big. Max file size is ") +
           QString::number(limit) + QStringLiteral(" MB");
  return {};
}

qint64 StoreNewDocument(TADOConnection &connection, qint64 categoryId, const QString &name, const QByteArray &content) {
  const qint64 id = MainDM->GetNextID(QStringLiteral("Document"));
  // Straight to the server as binary: the register dataset would keep the
  // file in its rows and read it back after the insert.
  Call(connection, "Document_Insert",
       {{"DocumentID", id},
        {"DocumentCategoryID", categoryId > 0 ? QVariant(categoryId) : QVariant()},
        {"DocumentName", name},
        {"Document", content},
        {"DateEntered", QDateTime::currentDateTime()},
        {"EnteredBy", MainDM->UserID}});
  return id;
}

qint64 ScanDocument(QWidget *parent, TScanner &scanner, qint64 categoryId) {
  const QStringList sources = scanner.Loaded() ? scanner.Sources() : QStringList();
  if (sources.isEmpty()) {
    MessageDlg(QStringLiteral("Twain is not installed"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, parent);
    return 0;
  }
  QString source = sources.constFirst();
  if (sources.size() > 1) {
    QStringList titles;
    for (const QString &s : sources)
      titles << scanner.SourceTitle(s);
    QInputDialog box(parent);
    box.setObjectName(QStringLiteral("SelectSourceDlg"));
    box.setWindowTitle(QStringLiteral("Select Source"));
    box.setLabelText(QStringLiteral("Sources:"));
    box.setComboBoxItems(titles);
    box.setComboBoxEditable(false);
    if (box.exec() != QDialog::Accepted)
      return 0;
    source = sources.value(titles.indexOf(box.textValue()), source);
  }

  QImage image;
  QString error;
  switch (scanner.Acquire(source, image, error)) {
  case TScanner::TScanResult::Cancelled:
    MessageDlg(QStringLiteral("Document scan canceled."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, parent);
    return 0;
  case TScanner::TScanResult::Failed:
    MessageDlg(QStringLiteral("The document could not be scanned. %1").arg(error), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, parent);
    return 0;
  case TScanner::TScanResult::Scanned:
    break;
  }
  if (categoryId <= 0)
    return 0;
  QString name = QStringLiteral("Scan document");
  if (!InputQuery(parent, QStringLiteral("Document Name"), QStringLiteral("Please specify document name"), name))
    return 0;
  name += QStringLiteral(".jpg");

  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  buffer.close();
  const QString refusal = DocumentUploadRefusal(name, jpeg.size());
  if (!refusal.isEmpty()) {
    MessageDlg(refusal, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, parent);
    return 0;
  }
  return StoreNewDocument(*MainDM->ADOConnection, categoryId, name, jpeg);
}

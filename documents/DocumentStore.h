#pragma once

#include <QByteArray>
#include <QString>

class QWidget;
class TADOConnection;
class TScanner;

// The integer setting of TSettingDM holding the largest document in MiB.
constexpr int kMaxDocumentSizeSetting = 18;

// Why a file cannot be stored as a document ("Document "x" failed to
// upload. ..."): empty, or MaxDocumentSize MiB or more. Empty text when it
// can be stored.
QString DocumentUploadRefusal(const QString &fileName, qint64 size);

// Appends a register row holding the file under the name, entered now by
// the logged-in user, on the connection (inside its transaction when one is
// open). Returns the new document's key.
qint64 StoreNewDocument(TADOConnection &connection, qint64 categoryId, const QString &name, const QByteArray &content);

// Scans a page into a new document of the category: picks the scanner
// (asking when there are several), asks the name and stores the picture as
// JPEG. Returns the new key, 0 when nothing was stored (the user was told
// why, or cancelled).
qint64 ScanDocument(QWidget *parent, TScanner &scanner, qint64 categoryId);

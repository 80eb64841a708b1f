#include "DesktopOpen.h"
#include "DMMain.h"
#include "PictureFile.h"

#include "ADODataSet.h"
#include "DlgProgress.h"
#include "Exceptions.h"
#include "FileIconProvider.h"
#include "MessageService.h"
#include "ReportLayoutChecker.h"
#include "SubsystemHooks.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kActionPrint = 5;
constexpr int kActionOpen = 6;
constexpr int kActionSave = 7;

struct DocumentInfo {
  QString name;
  QString url;
  qint64 size = -1; // -1: no file stored
  QByteArray version; // changes whenever the row is written
};

// A name a file can be written under inside a folder: no folder part, no
// "." or "..", no control characters, at most 255 bytes.
QString SafeFileName(const QString &name, qint64 documentId) {
  QString base;
  base.reserve(name.size());
  for (const QChar c : name) {
    if (c == u'/' || c == u'\\')
      base += u'_';
    else if (c.category() != QChar::Other_Control)
      base += c;
  }
  base = base.trimmed();
  if (base.isEmpty() || base == u"." || base == u"..")
    base = QStringLiteral("Document %1").arg(documentId);
  while (base.toUtf8().size() > 255) {
    const int dot = base.lastIndexOf(u'.');
    const int cut = dot > 0 && base.size() - dot < 20 ? dot - 1 : base.size() - 1;
    base.remove(cut, 1);
  }
  return base;
}

QByteArray DecodeBytea(const char *text, int length) {
  if (length >= 2 && text[0] == '\\' && text[1] == 'x')
    return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
  throw EDatabaseError(QStringLiteral("A document slice came back in an unknown form."));
}

QString FileError(const QString &what, const QString &path, const QString &reason) {
  return QStringLiteral("%1 \"%2\". %3").arg(what, QDir::toNativeSeparators(path), reason);
}

// Splits a CSV line at commas; a field in double quotes keeps its commas
// and blanks ("" is one quote). Blanks around a field are dropped.
QStringList SplitCsvLine(const QString &line) {
  QStringList fields;
  QString field;
  bool quoted = false, wasQuoted = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (quoted) {
      if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
        field += c;
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == u'"' && field.trimmed().isEmpty()) {
      field.clear();
      quoted = wasQuoted = true;
    } else if (c == u',') {
      fields << (wasQuoted ? field : field.trimmed());
      field.clear();
      wasQuoted = false;
    } else if (!wasQuoted) {
      field += c;
    }
  }
  if (quoted)
    throw Exception(QStringLiteral("A quoted field is not closed: %1").arg(line));
  fields << (wasQuoted ? field : field.trimmed());
  return fields;
}

// A PostgreSQL array literal of texts.
QByteArray TextArrayLiteral(const QStringList &items) {
  QByteArray out = "{";
  for (int i = 0; i < items.size(); ++i) {
    if (i)
      out += ',';
    QByteArray item = items.at(i).toUtf8();
    item.replace('\\', "\\\\").replace('"', "\\\"");
    out += '"' + item + '"';
  }
  return out + '}';
}

} // namespace

// --- files of stored documents --------------------------------------------------

QString TMainDM::GetTempFolder() {
  if (!m_documentTempDir || !m_documentTempDir->isValid()) {
    m_documentTempDir = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Tavimor-XXXXXX"));
    if (!m_documentTempDir->isValid())
      throw Exception(QStringLiteral("Cannot create a temporary folder. %1").arg(m_documentTempDir->errorString()));
    // QTemporaryDir makes it 0700 already; said again, so no umask can widen it.
    QFile::setPermissions(m_documentTempDir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  return m_documentTempDir->path() + u'/';
}

namespace {

DocumentInfo ReadDocumentInfo(TADOConnection &connection, qint64 documentId) {
  const PgResult r = connection.Exec(
      QStringLiteral("SELECT \"DocumentName\", \"URL\", \"DocumentSize\", \"RowVersion\" "
                     "FROM \"Document_Info_ByDocumentID\"($1)"),
      {SqlParam::Text(QByteArray::number(documentId))}, true);
  if (r.Rows() == 0)
    throw Exception(QStringLiteral("Document %1 does not exist.").arg(documentId));
  DocumentInfo info;
  info.name = QString::fromUtf8(r.Value(0, 0));
  info.url = QString::fromUtf8(r.Value(0, 1)).trimmed();
  info.size = r.IsNull(0, 2) ? -1 : QByteArray(r.Value(0, 2)).toLongLong();
  info.version = QByteArray(r.Value(0, 3));
  return info;
}

// Streams the stored file to path slice by slice, so a large file is never
// held whole in memory; the file appears complete or not at all.
void WriteDocumentFile(TADOConnection &connection, qint64 documentId, const DocumentInfo &info, int chunkSize,
                       const QString &path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw Exception(FileError(QStringLiteral("Cannot create file"), path, file.errorString()));
  // Each slice names the row version it belongs to, so a file saved by
  // someone else meanwhile cannot end up half old, half new.
  const QString sql = QStringLiteral("SELECT \"Document_ReadChunk\"($1, $2, $3, $4)");
  for (qint64 offset = 0; offset < info.size; offset += chunkSize) {
    PgResult r = connection.Exec(sql,
                                 {SqlParam::Text(QByteArray::number(documentId)),
                                  SqlParam::Text(QByteArray::number(offset)),
                                  SqlParam::Text(QByteArray::number(chunkSize)), SqlParam::Text(info.version)},
                                 true);
    if (r.Rows() == 0 || r.IsNull(0, 0))
      throw Exception(QStringLiteral("Document %1 was changed or removed while it was read.").arg(documentId));
    const QByteArray bytes = DecodeBytea(r.Value(0, 0), r.Length(0, 0));
    r = PgResult();
    if (file.write(bytes) != bytes.size())
      throw Exception(FileError(QStringLiteral("Cannot write file"), path, file.errorString()));
  }
  if (!file.commit())
    throw Exception(FileError(QStringLiteral("Cannot write file"), path, file.errorString()));
}

} // namespace

void TMainDM::OpenDocument(qint64 documentId, bool askAction) {
  TADOConnection &connection = *ADOConnection;
  connection.Exec(QStringLiteral("SELECT \"Document_ValidateDocumentName\"($1)"),
                  {SqlParam::Text(QByteArray::number(documentId))});
  const DocumentInfo info = ReadDocumentInfo(connection, documentId);

  int action = kActionOpen;
  if (askAction) {
    const auto &AskDocumentAction = SubsystemHooks::DocumentActionAsker();
    if (!AskDocumentAction)
      return;
    action = AskDocumentAction(info.name);
  }
  const auto openUrl = [this](const QUrl &url) {
    return OpenUrl ? OpenUrl(url) : OpenOnDesktop(url);
  };
  const auto fileName = [&] { return SafeFileName(info.name, documentId); };
  const auto requireFile = [&] {
    if (info.size < 0)
      throw Exception(QStringLiteral("Document \"%1\" has no stored file.").arg(info.name));
  };

  switch (action) {
  case kActionOpen: {
    if (!info.url.isEmpty()) {
      // Only web pages: other schemes (file:, javascript:, custom
      // handlers) could run or reveal something on this machine.
      const QUrl url(info.url, QUrl::StrictMode);
      const QString scheme = url.scheme().toLower();
      if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        throw Exception(QStringLiteral("The address \"%1\" cannot be opened: only http and https addresses are.")
                            .arg(info.url));
      if (!openUrl(url))
        throw Exception(QStringLiteral("No program was found to open \"%1\".").arg(info.url));
      return;
    }
    requireFile();
    const QString path = GetTempFolder() + fileName();
    WriteDocumentFile(connection, documentId, info, DocumentChunkSize, path);
    // The copy is the user's alone, and never runs as a program.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!openUrl(QUrl::fromLocalFile(path)))
      throw Exception(QStringLiteral("No program was found to open \"%1\".").arg(fileName()));
    return;
  }
  case kActionPrint: {
    requireFile();
    const QString path = GetTempFolder() + fileName();
    WriteDocumentFile(connection, documentId, info, DocumentChunkSize, path);
    // The copy is the user's alone, and never runs as a program.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file as the only argument, no shell: its name cannot become a
    // command or an option (the path is absolute).
    if (!QProcess::startDetached(PrintProgram, {path}))
      throw Exception(QStringLiteral("\"%1\" could not be printed: the print program %2 was not found.")
                          .arg(fileName(), PrintProgram));
    return;
  }
  case kActionSave: {
    requireFile();
    QFileDialog saveDlg(QApplication::activeWindow());
    TNameOnlyIconProvider icons;
    saveDlg.setIconProvider(&icons);
    saveDlg.setObjectName(QStringLiteral("SaveDocumentDlg"));
    saveDlg.setAcceptMode(QFileDialog::AcceptSave);
    saveDlg.setFileMode(QFileDialog::AnyFile);
    // The question about an existing file goes through the message service.
    saveDlg.setOption(QFileDialog::DontConfirmOverwrite);
    saveDlg.selectFile(fileName());
    if (saveDlg.exec() != QDialog::Accepted || saveDlg.selectedFiles().isEmpty())
      return;
    const QString path = saveDlg.selectedFiles().constFirst();
    if (QFileInfo::exists(path) &&
        MessageDlg(QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                       .arg(QDir::toNativeSeparators(path)),
                   TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
      return;
    WriteDocumentFile(connection, documentId, info, DocumentChunkSize, path);
    return;
  }
  default:
    return;
  }
}

// --- pictures --------------------------------------------------------------------

void TMainDM::LoadImageFromBlob(const TField &blob, QLabel *picture) {
  if (!picture)
    return;
  const QByteArray bytes = blob.IsNull() ? QByteArray() : blob.AsBytes();
  if (bytes.isEmpty()) {
    picture->clear();
    return;
  }
  QImage image;
  if (!image.loadFromData(bytes, "JPEG") && !image.loadFromData(bytes, "BMP"))
    throw Exception(QStringLiteral("The picture of %1 is neither a JPEG picture nor a bitmap.").arg(blob.FieldName()));
  picture->setPixmap(QPixmap::fromImage(image));
}

QSize TMainDM::ScaledImageSize(QSize picture, int maxWidth, int maxHeight) {
  if (maxWidth <= 0 || maxHeight <= 0 || picture.isEmpty() ||
      (picture.width() <= maxWidth && picture.height() <= maxHeight))
    return picture;
  // Halves go to the even pixel count.
  const auto round = [](double value) { return int(std::nearbyint(value)); };
  if (picture.width() > picture.height())
    return {maxWidth, round(double(maxWidth) * picture.height() / picture.width())};
  return {round(double(maxHeight) * picture.width() / picture.height()), maxHeight};
}

QByteArray TMainDM::ImageToJpegStream(const QImage &picture) {
  const int maxWidth = GetProgramSetting(QStringLiteral("ImageWidth")).toInt();
  const int maxHeight = GetProgramSetting(QStringLiteral("ImageHeight")).toInt();
  const QSize size = ScaledImageSize(picture.size(), maxWidth, maxHeight);
  const QImage source = size == picture.size()
                            ? picture
                            : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  if (!source.save(&buffer, "JPEG"))
    throw Exception(QStringLiteral("The picture could not be converted to JPEG."));
  return jpeg;
}

QImage LoadPictureFile(const QString &path) {
  // The limit is the server's (setting MaxPictureSize, 50 MB unless set),
  // which refuses larger pictures whatever sends them.
  qint64 limit = 50 * 1048576LL;
  if (MainDM && MainDM->ADOConnection && MainDM->ADOConnection->Connected())
    limit = QByteArray(MainDM->ADOConnection->Exec(QStringLiteral("SELECT \"sa_File_MaxBytes\"('picture')"))
                           .Value(0, 0))
                .toLongLong();
  const QFileInfo info(path);
  if (info.size() >= limit)
    throw Exception(QStringLiteral("The picture \"%1\" is %2 MB; pictures of %3 MB or more cannot be stored.")
                        .arg(info.fileName())
                        .arg(double(info.size()) / 1048576.0, 0, 'f', 1)
                        .arg(double(limit) / 1048576.0, 0, 'f', 0));
  QImageReader reader(path);
  if (!reader.canRead())
    throw Exception(QStringLiteral("The file is not a picture: ") + path);
  // A photo of very many megapixels is read smaller, at a size that can be
  // held in memory, instead of failing as if it were no picture.
  constexpr qint64 kMostPixels = 40'000'000;
  const QSize size = reader.size();
  if (size.isValid() && qint64(size.width()) * size.height() > kMostPixels) {
    const double factor = std::sqrt(double(kMostPixels) / (double(size.width()) * size.height()));
    reader.setScaledSize(QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor))));
  }
  const QImage image = reader.read();
  if (image.isNull())
    throw Exception(QStringLiteral("The file is not a picture: ") + path);
  return image;
}

QByteArray TMainDM::ImageToJpegStream(const QLabel *picture) {
  if (!picture)
    return {};
  return ImageToJpegStream(picture->pixmap().toImage());
}

// --- imports -------------------------------------------------------------------

namespace {

QString AskFileToOpen(const char *objectName, const QString &filter, const QString &defaultSuffix) {
  QFileDialog openDlg(QApplication::activeWindow());
  TNameOnlyIconProvider icons;
  openDlg.setIconProvider(&icons);
  openDlg.setObjectName(QLatin1String(objectName));
  openDlg.setAcceptMode(QFileDialog::AcceptOpen);
  openDlg.setFileMode(QFileDialog::ExistingFile);
  openDlg.setNameFilter(filter);
  if (!defaultSuffix.isEmpty())
    openDlg.setDefaultSuffix(defaultSuffix);
  if (openDlg.exec() != QDialog::Accepted || openDlg.selectedFiles().isEmpty())
    return {};
  return openDlg.selectedFiles().constFirst();
}

QByteArray ReadWholeFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(FileError(QStringLiteral("Cannot open file"), path, file.errorString()));
  return file.readAll();
}

// The batches of a script: the lines between lines that are exactly "GO"
// once trimmed; a batch of blanks only is dropped.
QStringList ScriptBatches(const QString &text) {
  QStringList batches;
  QString batch;
  const auto flush = [&] {
    if (!batch.trimmed().isEmpty())
      batches << batch;
    batch.clear();
  };
  for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
    if (line.trimmed() == u"GO")
      flush();
    else
      batch += line + u'\n';
  }
  flush();
  return batches;
}

} // namespace

void TMainDM::ImportReportFile() {
  const QString path = AskFileToOpen("OpenDialog", QStringLiteral("SQL Script (*.sql *.rav)"), QStringLiteral("sql"));
  if (path.isEmpty())
    return;
  const QFileInfo info(path);
  const QString extension = info.suffix().toLower();
  if (extension == u"sql") {
    const QStringList batches = ScriptBatches(QString::fromUtf8(ReadWholeFile(path)));
    try {
      // One statement on the server: every batch or none, and only for a
      // user whose level allows the import.
      ADOConnection->Exec(QStringLiteral("SELECT \"sa_Script_Run\"($1::text[])"),
                          {SqlParam::Text(TextArrayLiteral(batches))});
    } catch (const EDatabaseError &e) {
      if (e.IsConnectionFailure())
        throw;
      MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
      return;
    }
  } else if (extension == u"rav") {
    // A layout the report engine cannot read is not stored: it would only
    // fail later, when someone runs the report.
    const QByteArray layout = ReadWholeFile(path);
    if (const auto &check = SubsystemHooks::ReportLayoutChecker()) {
      const QString problem = check(layout);
      if (!problem.isEmpty()) {
        MessageDlg(QStringLiteral("The report was not imported. %1").arg(problem), TMsgDlgType::mtError,
                   TMsgDlgBtn::mbOK);
        return;
      }
    }
    CommittedCall("sa_Report_Insert", {{"ReportName", info.completeBaseName()}, {"Report", layout}});
  } else {
    MessageDlg(QStringLiteral("Only SQL scripts (.sql) and report projects (.rav) can be imported."),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return;
  }
  MessageDlg(QStringLiteral("Import Complete"), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
}

void TMainDM::ImportPostcodes() {
  TProgressDlg progress(QApplication::activeWindow());
  const QString path = AskFileToOpen("OpenImportDialog", QStringLiteral("CSV Files (*.csv)"), QString());
  if (path.isEmpty())
    return;

  struct Line {
    QString postcode, suburb, state;
  };
  std::vector<Line> lines;
  int read = 0;
  try {
    // The whole file is read first: a file that cannot be read changes
    // nothing.
    const QString text = QString::fromUtf8(ReadWholeFile(path));
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]*$"));
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
      if (line.trimmed().isEmpty())
        continue;
      ++read;
      const QStringList fields = SplitCsvLine(line);
      if (fields.size() >= 3 && digitsOnly.match(fields.at(0)).hasMatch() && !fields.at(1).trimmed().isEmpty())
        lines.push_back({fields.at(0), fields.at(1), fields.at(2)});
    }
  } catch (const Exception &) {
    ShowMessage(QStringLiteral("Post Code import failed"));
    return;
  }
  // Another file chosen by mistake would empty the list: only a file that
  // holds postcode lines replaces it.
  if (lines.empty()) {
    MessageDlg(QStringLiteral("The file holds no postcode lines (postcode, suburb and state): "
                              "the postcode list was not changed.\r\n%1 lines read, all skipped.")
                   .arg(read),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
    return;
  }

  // The list is replaced in one transaction: a failure or Cancel leaves the
  // old list as it was. It runs on a connection of its own, because the
  // progress dialog lets other work reach the main connection meanwhile,
  // and that work must not become part of the import nor go with its Cancel.
  progress.SetTotalParts(int(lines.size()));
  TsaADOConnection connection;
  connection.setObjectName(QStringLiteral("PostcodeConnection"));
  TADOStoredProc clear, import;
  clear.setObjectName(QStringLiteral("PostcodeClearSP"));
  clear.SetConnection(&connection);
  clear.SetProcedureName(QStringLiteral("Postcode_Clear;1"));
  import.setObjectName(QStringLiteral("PostcodeImportSP"));
  import.SetConnection(&connection);
  import.SetProcedureName(QStringLiteral("Postcode_Import;1"));
  // The transaction runs on a session of the login's, lent for its length.
  connection.SetSessionLender(FormSessionLender());
  try {
    connection.BeginTrans();
    clear.ExecProc();
    for (const Line &line : lines) {
      SetInputs(import, {{"Postcode", line.postcode}, {"Suburb", line.suburb}, {"State", line.state}});
      import.ExecProc();
      progress.StepIt();
      if (progress.Cancelled) {
        connection.RollbackTrans();
        return;
      }
    }
    connection.CommitTrans();
  } catch (const Exception &) {
    // Closing the connection ends what it left open.
    ShowMessage(QStringLiteral("Post Code import failed"));
    return;
  }
  ShowMessage(QStringLiteral("Post Code imported successfully.\r\n%1 lines read, %2 imported, %3 skipped.")
                  .arg(read)
                  .arg(lines.size())
                  .arg(read - int(lines.size())));
}

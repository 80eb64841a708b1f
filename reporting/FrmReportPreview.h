#pragma once

#include <QWidget>

class QPdfDocument;
class QPdfView;
class QPrinter;

// The program's own PDF viewer for report previews: a window of its own
// that frees itself when closed, with the pages and a Print button.
class TReportPreviewFrm : public QWidget {
  Q_OBJECT
public:
  explicit TReportPreviewFrm(const QString &fileName, const QString &title, QWidget *parent = nullptr);
  QPdfDocument *Document() const { return m_document; }
  QPdfView *View() const { return m_view; }

private:
  void print();
  QString m_fileName;
  QPdfDocument *m_document = nullptr;
  QPdfView *m_view = nullptr;
};

// Opens a preview of the PDF file; throws when the file cannot be read.
TReportPreviewFrm *ShowReportPreview(const QString &fileName, const QString &title);
// Paints every page of the PDF file on the printer.
void PrintPdfFile(const QString &fileName, QPrinter &printer);

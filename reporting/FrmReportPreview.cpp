/*
 * Displays a PDF file in a window of its own and prints such files by drawing each page as an
 * image. The window keeps the file's name besides the loaded document, because printing goes
 * through PrintPdfFile, which opens the file afresh. The file therefore has to stay in place for
 * as long as the window may print. PrintPdfFile does not depend on the window and takes a printer
 * that is already set up.
 */
#include "FrmReportPreview.h"

#include "Exceptions.h"
#include "FormActions.h"
#include "TemplateFrmMain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

TReportPreviewFrm::TReportPreviewFrm(const QString &fileName, const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Window), m_fileName(fileName) {
  setObjectName(QStringLiteral("ReportPreviewFrm"));
  // Closing deletes the object, so it has to be created with new, and a pointer from
  // ShowReportPreview is not valid after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  m_document = new QPdfDocument(this);
  if (m_document->load(fileName) != QPdfDocument::Error::None)
    throw Exception(QStringLiteral("The report \"%1\" could not be opened.").arg(fileName));
  m_view = new QPdfView(this);
  m_view->setObjectName(QStringLiteral("PreviewView"));
  m_view->setDocument(m_document);
  m_view->setPageMode(QPdfView::PageMode::MultiPage);
  m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  auto *print = new QPushButton(QStringLiteral("&Print"), this);
  print->setObjectName(QStringLiteral("PrintBtn"));
  auto *close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("CloseBtn"));
  // The local `print` is the button, so the method has to be called through `this->`.
  connect(print, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { this->print(); }); });
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(print);
  buttons->addWidget(close);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(m_view, 1);
  layout->addLayout(buttons);
  resize(800, 900);
}

void TReportPreviewFrm::print() {
  QPrinter printer;
  printer.setDocName(windowTitle());
  QPrintDialog dialog(&printer, this);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  if (dialog.exec() != QDialog::Accepted)
    return;
  PrintPdfFile(m_fileName, printer);
}

TReportPreviewFrm *ShowReportPreview(const QString &fileName, const QString &title) {
  // The main window keeps it: the dialog that asked for it closes at once.
  auto *form = new TReportPreviewFrm(fileName, title, TTemplateMainFrm::Instance());
  form->show();
  return form;
}

void PrintPdfFile(const QString &fileName, QPrinter &printer) {
  QPdfDocument document;
  if (document.load(fileName) != QPdfDocument::Error::None)
    throw Exception(QStringLiteral("The report \"%1\" could not be opened for printing.").arg(fileName));
  QPainter painter;
  if (!painter.begin(&printer))
    throw Exception(QStringLiteral("The printer \"%1\" could not be started.").arg(printer.printerName()));
  // Pages are drawn as pictures at up to 300 dots per inch: sharp on paper
  // without holding a printer-resolution bitmap of every page.
  const int dpi = std::min(printer.resolution(), 300);
  for (int page = 0; page < document.pageCount(); ++page) {
    // Starting the painter already opens the first page; asking for a new one there would put out
    // a blank sheet.
    if (page > 0 && !printer.newPage())
      throw Exception(QStringLiteral("The printer \"%1\" failed.").arg(printer.printerName()));
    const QSizeF points = document.pagePointSize(page);
    // PDF points are 1/72 inch. At 300 dpi a page of 595 x 842 points becomes 2479 x 3508 pixels.
    const QSize pixels = (points * dpi / 72.0).toSize();
    const QImage image = document.render(page, pixels);
    const QRectF target = printer.pageRect(QPrinter::DevicePixel);
    // The image grows or shrinks to the printable area without distortion. On an area of 4760 x
    // 6800 the width is the limit, giving about 4760 x 6736.
    const QSizeF fitted = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF(0, 0), fitted), image);
  }
  painter.end();
}

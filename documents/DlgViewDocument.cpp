#include "DlgViewDocument.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStyle>

TViewDocumentDlg::TViewDocumentDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("ViewDocumentDlg"));
  setWindowTitle(QStringLiteral("View Document"));

  auto *icon = new QLabel(Body());
  icon->setObjectName(QStringLiteral("QuestionImg"));
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  auto *question = new QLabel(QStringLiteral("Would you like to open the file or save it to your computer?"), Body());
  FileNameLbl = new QLabel(Body());
  FileNameLbl->setObjectName(QStringLiteral("FileNameLbl"));
  FileNameLbl->setTextFormat(Qt::PlainText);
  FileTypeLbl = new QLabel(Body());
  FileTypeLbl->setObjectName(QStringLiteral("FileTypeLbl"));
  FileTypeLbl->setTextFormat(Qt::PlainText);

  auto *grid = new QGridLayout(Body());
  grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
  grid->addWidget(question, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("File name:"), Body()), 1, 1);
  grid->addWidget(FileNameLbl, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("File type:"), Body()), 2, 1);
  grid->addWidget(FileTypeLbl, 2, 2);
  grid->setColumnStretch(2, 1);

  // The three answers sit above Cancel; the OK button has no use here.
  auto *answers = new QHBoxLayout;
  answers->addStretch(1);
  grid->addLayout(answers, 3, 0, 1, 3);
  const auto button = [this, answers](const char *name, const QString &caption, int result) {
    auto *b = new QPushButton(caption, Body());
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(75, 25);
    connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
    answers->addWidget(b);
    return b;
  };
  OpenBtn = button("OpenBtn", QStringLiteral("&Open"), vdaOpen);
  SaveBtn = button("SaveBtn", QStringLiteral("&Save"), vdaSave);
  PrintBtn = button("PrintBtn", QStringLiteral("&Print"), vdaPrint);
  OpenBtn->setDefault(true);
  TemplateOkBtn->hide();
  resize(466, 131 + 40);
  FormCreate();
}

void TViewDocumentDlg::SetFileName(const QString &FileName) {
  m_fileName = FileName;
  FileNameLbl->setText(FileName);
  const QString suffix = QFileInfo(FileName).suffix();
  const QString extension = suffix.isEmpty() ? QString() : u'.' + suffix;
  FileTypeLbl->setText(extension.toUpper() + QStringLiteral(" file"));
  // The type's name as the desktop knows it, found from the name alone.
  if (extension.isEmpty())
    return;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(u'*' + extension, QMimeDatabase::MatchExtension);
  if (type.isValid() && !type.isDefault() && !type.comment().isEmpty())
    FileTypeLbl->setText(type.comment());
}

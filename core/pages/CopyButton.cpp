/*
 * Gives a line edit a trailing button that puts the editor's whole text, selected or not, on the
 * clipboard.
 */
#include "CopyButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace {

// Two overlapping sheets, the usual picture of a copy, for desktops whose
// icon theme has none.
QIcon drawnCopyIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(60, 60, 60));
  p.setBrush(Qt::white);
  p.drawRect(1, 1, 9, 10);
  p.drawRect(5, 4, 9, 10);
  return QIcon(pixmap);
}

} // namespace

QAction *AddCopyButton(QLineEdit *editor, const QString &name) {
  // Built on the first call and shared by every later one. It is held by a pointer and not
  // deleted, so its pixmap is not destroyed during static cleanup, after the application object
  // has gone.
  static const QIcon *const icon = new QIcon(QIcon::fromTheme(QStringLiteral("edit-copy"), drawnCopyIcon()));
  QAction *copy = editor->addAction(*icon, QLineEdit::TrailingPosition);
  copy->setObjectName(name);
  copy->setToolTip(QObject::tr("Copy"));
  copy->setText(QObject::tr("Copy"));
  QObject::connect(copy, &QAction::triggered, editor,
                   [editor] { QApplication::clipboard()->setText(editor->text()); });
  return copy;
}

#pragma once

#include "TemplateFrmMenuBase.h"

#include <QStringList>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;

// Lists the connection files of the program folder and lets the user pick,
// create, edit and delete them.
class TTemplateConnectionsDlg : public TTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TTemplateConnectionsDlg(const QString &programFolder, QWidget *parent = nullptr);

  // Fills the list in the given order and makes the first entry current.
  void LoadConnections(const QStringList &fileNames);
  void AddConnection(const QString &fileName);
  // The current entry's file name; empty when there is none.
  QString GetSelectedConnection() const;
  QStringList Connections() const;

  QLabel *TopLbl = nullptr;
  QListWidget *ConnectionsTV = nullptr;
  QAction *NewConnectionAction = nullptr;
  QAction *EditConnectionAction = nullptr;
  QAction *DeleteConnectionAction = nullptr;
  QPushButton *NewBtn = nullptr;
  QPushButton *EditBtn = nullptr;
  QPushButton *DeleteBtn = nullptr;

private:
  void NewConnectionActionExecute();
  void EditConnectionActionExecute();
  void DeleteConnectionActionExecute();
  // The save box for a new file; empty when cancelled.
  QString AskNewFileName();
  QString PathOf(const QString &fileName) const;

  QString m_folder;
};

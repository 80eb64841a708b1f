#pragma once

#include "TemplateFrmMenuBase.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TADOStoredProc;
class TFieldBindings;
class TsaADOConnection;

// The e-mail templates: subject, message with merge placeholders and the
// stored documents sent with them. Every change waits in the transaction of
// its own connection: OK commits it, Cancel takes all of it back.
class TEmailTemplateDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TEmailTemplateDlg(QWidget *parent = nullptr);
  ~TEmailTemplateDlg() override;

  int exec() override;

  // The field picker for the current template; its placeholders go into the
  // message at the cursor.
  void InsertField();
  void AddAttachment();
  void RemoveAttachment();
  // Another stored document in place of the current attachment.
  void ReplaceAttachment();
  // Re-reads the attachments, staying on the same row number.
  void RefreshAttachments();

  TsaADOConnection *EmailConnection = nullptr;
  TADOStoredProc *EmailListSP = nullptr;
  TADOStoredProc *AttachmentSP = nullptr;
  QTableView *TemplateGrid = nullptr;
  QLineEdit *SubjectEdit = nullptr;
  QPlainTextEdit *MessageMemo = nullptr;
  QPushButton *InsertFieldBtn = nullptr;
  QTableView *AttachmentGrid = nullptr;
  QPushButton *AddAttachmentBtn = nullptr;
  QPushButton *RemoveAttachmentBtn = nullptr;
  QPushButton *ReplaceAttachmentBtn = nullptr;
  TFieldBindings *Fields = nullptr;

protected:
  void OkClicked() override;
  void CancelClicked() override;

private:
  int currentTemplateId() const;
  void openAttachments();
  // Runs a change of the attachments; a refusal is told as the server gave it.
  void changeAttachments(const std::function<void()> &work);
  bool m_opened = false;
};

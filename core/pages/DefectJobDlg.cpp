/*
 * Lets the user tick defects from a server list and turns the ticked ones into one job.
 * LoadDefects copies the server's rows into a memory table, where the ticks live, and has to run
 * before there is anything to tick. The ticks change in the grid or through the check box that
 * sets them all. OK collects the ticked keys into one array literal, hands it to the subclass's
 * CreateJob and closes the dialog unless that call fails.
 */
#include "DefectJobDlg.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DeclaredEnabling.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QScopeGuard>
#include <QTableView>

using namespace FormBuilder;

TDefectJobDlg::TDefectJobDlg(QWidget *parent, const TDecl &decl)
    : TProjectTemplateMenuBaseDlg(parent), m_fields(decl.Fields), m_keyField(decl.KeyField) {
  setObjectName(S(decl.Name));
  setWindowTitle(decl.Title);
  resize(decl.Size);
  m_list = NewStoredProc(this, decl.ListName, decl.Procedure, nullptr);
  m_rows = new TMemTable(this);
  m_rows->setObjectName(S(decl.TableName));
  for (const TDefectJobField &field : m_fields)
    m_rows->AddField(QString::fromUtf16(field.Table), field.Type, field.Size);
  m_rows->AddField(S("L_Selected"), TFieldType::ftBoolean);
  m_rows->Open();

  TGridLink *link = nullptr;
  DefectGrid = Parts().Grid({.Name = S("DefectGrid"), .DataSet = m_rows, .Columns = decl.Columns}, &link);
  // Only the tick is the user's to change.
  link->Model()->SetEditable(true);
  DefectGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // Defects found by earlier jobs are grey, and can still be ticked; the
  // selected cell stands on the lightened highlight.
  new TRowColours(
      DefectGrid,
      [this](int row, int) {
        TCellColours colours;
        if (!m_rows->ValueAt(row, m_rows->FieldByName(u"NewDefect").Index()).toBool())
          colours.Text = QColor(Qt::gray);
        return colours;
      },
      TSelectedCell::BoldOnLightenedHighlight);
  CheckAllCB = new QCheckBox(tr("Check All"), Body());
  CheckAllCB->setObjectName(S("CheckAllCB"));
  connect(CheckAllCB, &QCheckBox::toggled, this, [this](bool checked) { checkAll(checked); });
  DefectGrid->setParent(Body());
  Column{DefectGrid, Row{CheckAllCB, st}}.AttachTo(Body());
  // The ticks are the user's until OK makes the job from them; the list
  // stays put while the server works.
  m_enabling = DeclareEnabling(this, {{.Target = DefectGrid, .Also = [this] { return !m_creating; }}});
}

void TDefectJobDlg::LoadDefects(TADOConnection *connection, qint64 jobId) {
  m_connection = connection;
  m_jobId = jobId;
  m_list->SetConnection(connection);
  OpenWith(*m_list, {{S("JobID"), jobId}});
  // The listed fields are locked against the user between loads, so they must be unlocked before
  // the rows can be filled.
  for (const TDefectJobField &field : m_fields)
    m_rows->FieldByName(field.Table).ReadOnly = false;
  m_rows->DisableControls();
  // Runs on every way out, also when reading the list throws, so the grid is not left detached
  // from its rows or the listed fields writable.
  const auto attach = qScopeGuard([this] {
    m_rows->First();
    m_rows->EnableControls();
    for (const TDefectJobField &field : m_fields)
      m_rows->FieldByName(field.Table).ReadOnly = true;
  });
  m_rows->EmptyTable();
  for (m_list->First(); !m_list->Eof(); m_list->Next()) {
    m_rows->Append();
    for (const TDefectJobField &field : m_fields)
      m_rows->FieldByName(field.Table).SetValue(m_list->FieldByName(field.Listed).Value());
    m_rows->FieldByName(u"L_Selected").SetValue(false);
    m_rows->Post();
  }
}

// Walks the table's own cursor, so the position is remembered first and restored afterwards; the
// grid is detached meanwhile and does not follow each step.
void TDefectJobDlg::checkAll(bool checked) {
  const int selected = m_rows->FieldByName(u"L_Selected").Index();
  const int at = m_rows->RecNo();
  m_rows->DisableControls();
  for (m_rows->First(); !m_rows->Eof(); m_rows->Next()) {
    // RecNo counts from one and ValueAt from zero, hence the minus one. Rows that already have the
    // wanted tick are left without an edit and a post.
    if (m_rows->ValueAt(m_rows->RecNo() - 1, selected).toBool() == checked)
      continue;
    m_rows->Edit();
    m_rows->FieldByName(u"L_Selected").SetValue(checked);
    m_rows->Post();
  }
  if (at > 0)
    m_rows->SetRecNo(at);
  m_rows->EnableControls();
}

// Disables the grid through m_creating for as long as the server call runs; the guard enables it
// again and restores the cursor on success, refusal or exception alike.
void TDefectJobDlg::OkClicked() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_creating = true;
  m_enabling->Apply();
  const auto restore = qScopeGuard([this] {
    m_creating = false;
    m_enabling->Apply();
    QApplication::restoreOverrideCursor();
  });
  // A tick may still be in an unposted edit; posting it first brings it into the rows read below.
  if (m_rows->State() != TDataSetState::dsBrowse)
    m_rows->Post();
  const int selected = m_rows->FieldByName(u"L_Selected").Index();
  const int key = m_rows->FieldByName(m_keyField).Index();
  QStringList ticked;
  for (int row = 0; row < m_rows->RecordCount(); ++row)
    if (m_rows->ValueAt(row, selected).toBool())
      ticked << m_rows->ValueAt(row, key).toString();
  // With keys 4 and 9 ticked, CreateJob gets "{4,9}". If it fails, the return skips accept, so the
  // dialog stays open with its ticks; with none ticked it is not called and m_created stays 0.
  if (!ticked.isEmpty()) {
    const bool made =
        RunGuarded(this, [&] { m_created = CreateJob(S("{%1}").arg(ticked.join(QLatin1Char(',')))); });
    if (!made)
      return;
    MessageDlg(tr("Defect job created successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  }
  accept();
}

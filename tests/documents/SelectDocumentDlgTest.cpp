/*
 * Exercises the document selection dialog through its own widgets, with categories and documents
 * put in the database before the dialog is built. The tests find tree nodes by the start of their
 * text, select them, press the buttons, and then compare SelectedDocumentIDs, the messages and the
 * stored rows. The current node and the selection are handled separately throughout, because the
 * dialog's answers depend on both. Boxes that block are answered by a handler installed before the
 * click that opens them.
 */
#include "../core/ModalDriver.h"
#include "DlgSelectDocument.h"
#include "DocumentsFixture.h"
#include "KeyTreeModel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

const QString kSelectDocument = QStringLiteral("Please select a document.");

class SelectDocumentDlgTest : public DocumentsTest {
protected:
  int AddDocumentIn(int categoryId, const QString &name) {
    const int id = AddDocument(name, "content");
    // The document is first added and then moved. A categoryId of 0 becomes NULL, which puts the
    // document at the top level of the tree.
    Sql(QStringLiteral("UPDATE \"Document\" SET \"DocumentCategoryID\" = $2 WHERE \"DocumentID\" = $1"),
        {Int(id), categoryId > 0 ? Int(categoryId) : SqlParam::Null()});
    return id;
  }
  // Searches depth first and returns the first node whose text starts with the prefix, or an
  // invalid index if there is none. A node is tested before its children, so prefixes must be
  // distinct enough not to hit an earlier node.
  static QModelIndex Find(QTreeView *tree, const QString &prefix, const QModelIndex &parent = {}) {
    const QAbstractItemModel *model = tree->model();
    for (int i = 0; i < model->rowCount(parent); ++i) {
      const QModelIndex node = model->index(i, 0, parent);
      if (node.data().toString().startsWith(prefix))
        return node;
      if (const QModelIndex below = Find(tree, prefix, node); below.isValid())
        return below;
    }
    return {};
  }
  // Lists the direct children by name, cutting each text at the first " (" so that whatever the
  // tree appends to a name does not matter.
  static QStringList Children(const QModelIndex &node) {
    QStringList out;
    for (int i = 0; i < node.model()->rowCount(node); ++i)
      out << node.model()->index(i, 0, node).data().toString().section(QStringLiteral(" ("), 0, 0);
    return out;
  }
  // Focuses the first node and selects the given ones, as Ctrl+clicks do.
  static void Select(QTreeView *tree, const QList<QModelIndex> &nodes) {
    // The first node becomes both current and the only one selected; the others then join the
    // selection without moving the current node. The list must not be empty.
    tree->selectionModel()->setCurrentIndex(nodes.constFirst(), QItemSelectionModel::ClearAndSelect);
    for (const QModelIndex &node : nodes.mid(1))
      tree->selectionModel()->select(node, QItemSelectionModel::Select);
  }
};

TEST_F(SelectDocumentDlgTest, OkReturnsTheSelectedDocumentsInTreeOrderOrRefuses) {
  const int plans = AddCategory(QStringLiteral("Plans"));
  // "Sub" lies beside the documents in Plans, so the refused case below differs from the accepted
  // one by the kind of its focused node and not by its parent.
  AddCategory(QStringLiteral("Sub"), plans);
  const int a = AddDocumentIn(plans, QStringLiteral("a.pdf")), b = AddDocumentIn(plans, QStringLiteral("b.pdf")),
            c = AddDocumentIn(plans, QStringLiteral("c.pdf"));
  // Having no category, this document has another parent than a.pdf. It is dropped when a.pdf is
  // focused, but returned when chosen alone.
  const int top = AddDocumentIn(0, QStringLiteral("top.pdf"));
  const struct {
    const char *label;
    QStringList nodes; // name prefixes: the first is focused
    QList<qint64> ids; // empty: refused
  } cases[] = {
      {"three_documents", {"c.pdf", "a.pdf", "b.pdf"}, {a, b, c}},
      {"starting_with_a_category", {"Sub", "a.pdf"}, {}},
      {"other_parents_dropped", {"a.pdf", "top.pdf"}, {a}},
      {"top_level_document", {"top.pdf"}, {top}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.label);
    // All cases share one message record, so it is emptied before each of them.
    messages.Clear();
    TSelectDocumentDlg dialog;
    dialog.DocumentTV->expand(Find(dialog.DocumentTV, QStringLiteral("Plans")));
    QList<QModelIndex> nodes;
    for (const QString &prefix : k.nodes)
      nodes << Find(dialog.DocumentTV, prefix);
    Select(dialog.DocumentTV, nodes);
    dialog.TemplateOkBtn->click();
    // In the first case c.pdf is focused and selected first, yet the result is a, b, c: the order
    // comes from the tree and not from the clicks.
    EXPECT_EQ(dialog.SelectedDocumentIDs, k.ids);
    // A refused OK leaves the dialog unfinished, so its result is still the initial 0.
    EXPECT_EQ(dialog.result(), k.ids.isEmpty() ? 0 : int(QDialog::Accepted));
    EXPECT_EQ(messages.Texts(), k.ids.isEmpty() ? QStringList{kSelectDocument} : QStringList());
  }
}

TEST_F(SelectDocumentDlgTest, AFocusedNodeThatIsNotSelectedIsRefused) {
  AddDocumentIn(0, QStringLiteral("top.pdf"));
  TSelectDocumentDlg dialog;
  // NoUpdate moves the current node without selecting it; with the selection cleared as well, the
  // dialog has a focused document but no selected one.
  dialog.DocumentTV->selectionModel()->setCurrentIndex(Find(dialog.DocumentTV, QStringLiteral("top.pdf")),
                                                       QItemSelectionModel::NoUpdate);
  dialog.DocumentTV->clearSelection();
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(messages.Texts(), QStringList{kSelectDocument});
  EXPECT_TRUE(dialog.SelectedDocumentIDs.isEmpty());
}

TEST_F(SelectDocumentDlgTest, AddStoresTheFilesInTheFocusedDocumentsCategoryAndSelectsTheLast) {
  const int plans = AddCategory(QStringLiteral("Plans"));
  AddDocumentIn(plans, QStringLiteral("existing.pdf"));
  // The empty file is typed between the two good ones, which shows that a refusal does not stop
  // the files after it.
  const QString empty = WriteScratchFile(QStringLiteral("empty.txt"), QByteArray());
  const QString first = WriteScratchFile(QStringLiteral("first.txt"), "1");
  const QString second = WriteScratchFile(QStringLiteral("second.txt"), "2");
  TSelectDocumentDlg dialog;
  // This index is taken before the files are added and read again afterwards, so the test relies
  // on it staying valid while the new documents are inserted.
  QModelIndex category = Find(dialog.DocumentTV, QStringLiteral("Plans"));
  dialog.DocumentTV->expand(category);
  // A document is focused here, not a category, so the target has to be derived from the
  // document's own category.
  Select(dialog.DocumentTV, {Find(dialog.DocumentTV, QStringLiteral("existing.pdf"))});
  {
    // The click below blocks until the file box closes, so the handler has to be waiting before
    // it.
    auto box = OnNextModal<QFileDialog>([&](QFileDialog &d) {
      // Several files are typed as a list of quoted names.
      d.setDirectory(scratch.path());
      if (auto *edit = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(QStringLiteral("\"%1\" \"%2\" \"%3\"")
                          .arg(QFileInfo(first).fileName(), QFileInfo(empty).fileName(), QFileInfo(second).fileName()));
      PressFileDialogButton(d);
    });
    dialog.AddDocumentBtn->click();
  }
  EXPECT_EQ(messages.Texts(),
            QStringList{QStringLiteral("Document \"empty.txt\" failed to upload. Document is empty.")});
  EXPECT_EQ(Children(category), (QStringList{"existing.pdf", "first.txt", "second.txt"}));
  // After several files the current node is the last one stored, second.txt, and no longer the
  // document that was focused.
  ASSERT_TRUE(dialog.DocumentTV->currentIndex().isValid());
  EXPECT_TRUE(dialog.DocumentTV->currentIndex().data().toString().startsWith(QStringLiteral("second.txt")));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"DocumentName\", ',' ORDER BY \"DocumentName\") FROM \"Document\" "
                                  "WHERE \"DocumentCategoryID\" = $1"),
                   {Int(plans)}),
            QStringLiteral("existing.pdf,first.txt,second.txt"));
}

TEST_F(SelectDocumentDlgTest, AddWithoutATargetCategoryStoresNothing) {
  AddDocumentIn(0, QStringLiteral("top.pdf"));
  TSelectDocumentDlg dialog;
  // Nothing has been selected yet, and this is the case in which the user is told to choose a
  // folder.
  dialog.AddDocumentBtn->click();
  EXPECT_EQ(messages.Texts(),
            QStringList{QStringLiteral("Please select which folder this new document will go into.")});
  messages.Clear();
  // A top-level document has no category to pass on. Unlike the case above, this one ends without
  // a message.
  Select(dialog.DocumentTV, {Find(dialog.DocumentTV, QStringLiteral("top.pdf"))});
  dialog.AddDocumentBtn->click(); // a file box would wait here: none may come up
  EXPECT_TRUE(messages.Shown().isEmpty());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Document\"")), QStringLiteral("1"));
}

TEST_F(SelectDocumentDlgTest, TheSearchFiltersOnlyAfterGo) {
  const int plans = AddCategory(QStringLiteral("Plans"));
  AddDocumentIn(plans, QStringLiteral("roof.pdf"));
  AddDocumentIn(plans, QStringLiteral("floor.pdf"));
  TSelectDocumentDlg dialog;
  // The upper-case text must find "roof.pdf", so the filter ignores case.
  dialog.SearchText->setText(QStringLiteral("ROOF"));
  QModelIndex category = Find(dialog.DocumentTV, QStringLiteral("Plans"));
  dialog.DocumentTV->expand(category);
  // Typing alone changes nothing: both documents are still listed, by name and not in the order
  // they were added.
  EXPECT_EQ(Children(category), (QStringList{"floor.pdf", "roof.pdf"}));
  dialog.GoBtn->click();
  // The node is looked up and expanded again, because the index from before the filtering may no
  // longer belong to the tree.
  category = Find(dialog.DocumentTV, QStringLiteral("Plans"));
  dialog.DocumentTV->expand(category);
  EXPECT_EQ(Children(category), QStringList{"roof.pdf"});
}

TEST_F(SelectDocumentDlgTest, UnattachedViewListsTheUsersUnlinkedDocuments) {
  const int linked = AddDocumentIn(0, QStringLiteral("linked.pdf"));
  const int free1 = AddDocumentIn(0, QStringLiteral("free1.pdf")), free2 = AddDocumentIn(0, QStringLiteral("free2.pdf"));
  // One link row is enough to keep the document out of the unattached list.
  Sql(QStringLiteral("INSERT INTO \"DocumentLink\" (\"DocumentID\", \"DocumentTypeID\", \"PrimaryID\") "
                     "VALUES ($1, 7, 1)"),
      {Int(linked)});
  TSelectDocumentDlg dialog;
  dialog.ViewTypeCmb->setCurrentIndex(1);
  // Setting the index from code does not close the list as a user would, so the handler for that
  // is called directly to switch the view.
  dialog.ViewTypeCmbCloseUp();
  EXPECT_FALSE(dialog.AddDocumentBtn->isEnabled());
  EXPECT_TRUE(dialog.ScanDocumentBtn->isEnabled());
  QAbstractItemModel *model = dialog.UnattachedDocumentGrid->model();
  ASSERT_EQ(model->rowCount(), 2);
  // OK with no row selected is refused in this view too, and the same dialog then accepts a
  // selection.
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(messages.Texts(), QStringList{kSelectDocument});
  dialog.UnattachedDocumentGrid->selectAll();
  dialog.TemplateOkBtn->click();
  QList<qint64> ids = dialog.SelectedDocumentIDs;
  // Sorted because the order of the grid's rows is not what is being checked.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (QList<qint64>{free1, free2}));
}

TEST_F(SelectDocumentDlgTest, OpensAtTheFormsCategoryAndSingleSelectAllowsOneNode) {
  const int plans = AddCategory(QStringLiteral("Plans"));
  const int sites = AddCategory(QStringLiteral("Sites"), plans);
  const int certificates = AddCategory(QStringLiteral("Certificates"), sites);
  // The category lies three levels down (Plans, Sites, Certificates), so the dialog has to reach a
  // nested node to focus it.
  Sql(QStringLiteral("INSERT INTO \"sa_FormDocumentCategory\" VALUES ('TCompanyDetailsFrm', $1)"), {Int(certificates)});
  TSelectDocumentDlg dialog;
  dialog.SetSingleSelect(true);
  EXPECT_EQ(dialog.DocumentTV->selectionMode(), QAbstractItemView::SingleSelection);
  // Single selection applies to the tree alone; the unattached grid still takes several rows.
  EXPECT_EQ(dialog.UnattachedDocumentGrid->selectionMode(), QAbstractItemView::ExtendedSelection);
  // This form has no category row, so no node becomes current.
  dialog.SelectFormCategory(QStringLiteral("TAssetDetailsFrm"));
  EXPECT_FALSE(dialog.DocumentTV->currentIndex().isValid());
  dialog.SelectFormCategory(QStringLiteral("TCompanyDetailsFrm"));
  ASSERT_TRUE(dialog.DocumentTV->currentIndex().isValid());
  EXPECT_EQ(dialog.NodeID(dialog.DocumentTV->currentIndex()), certificates);
  EXPECT_EQ(dialog.TargetCategoryID(), certificates);
}

} // namespace

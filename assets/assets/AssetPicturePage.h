#pragma once

#include <QImage>
#include <QLabel>
#include <QObject>

class QAction;
class TAssetDetailsFrm;

// A picture drawn as large as it fits, keeping its proportions, centred;
// a text instead when there is one.
class TPictureBox : public QLabel {
  Q_OBJECT
public:
  explicit TPictureBox(QWidget *parent = nullptr);
  void SetPicture(const QImage &picture);
  const QImage &Picture() const { return m_picture; }

Q_SIGNALS:
  void doubleClicked();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  QImage m_picture;
};

// The asset's picture on "Detail 2": shown from the asset row, loaded from
// a file, captured from a camera, turned a quarter or cleared; opened in the
// desktop's viewer with a double-click. A turned picture reaches the row
// only when the asset is saved.
class TAssetPicture : public QObject {
  Q_OBJECT
public:
  explicit TAssetPicture(TAssetDetailsFrm *form);

  TPictureBox *AssetPicture = nullptr;
  // The picture with its buttons, for the page.
  QWidget *Panel = nullptr;
  QAction *ChangeAssetPictureAction = nullptr;
  QAction *CaptureAssetPictureAction = nullptr;
  QAction *RotatePictureAction = nullptr;
  QAction *ClearAssetPictureAction = nullptr;

  // Set by a rotation: Save writes the shown picture into the row.
  bool PictureChanged = false;

  // The picture of the asset row (or a note that it cannot be shown).
  void ShowFromRow();
  // Change, Capture and Clear run through their actions, which need a
  // record being edited.
  void ChangeAssetPictureActionExecute();
  // The picture in file stored in the row (the file's own checks first).
  void LoadPicture(const QString &fileName);
  void CaptureAssetPictureActionExecute();
  // A captured frame stored in the row; a null picture changes nothing.
  void StorePicture(const QImage &picture);
  void ClearAssetPictureActionExecute();
  void RotatePictureActionExecute();
  // Writes the stored picture to "Asset_<key>.jpg" in the temporary folder
  // and opens it; the path, or empty when the asset has no picture.
  QString OpenPicture();

  // A quarter turn anticlockwise: the pixel at row y, column x goes to row
  // width - 1 - x, column y.
  static QImage RotateQuarter(const QImage &picture);

private:
  void editRow();
  void writeShownPicture();

  TAssetDetailsFrm *m_form;
};

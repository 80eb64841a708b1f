/*
 * Shows an asset's picture in a box that scales it, and lets the user replace, capture, turn,
 * clear or open it. A picture from a file or the webcam goes through StorePicture, which writes it
 * to the AssetPicture field as JPEG at once. A turn changes only the box and sets PictureChanged;
 * a save step writes it to the row later, and a cancelled edit brings the stored picture back.
 * ShowFromRow leads from the row to the box and runs when the row is opened, unless an unstored
 * turn has to survive.
 */
#include "AssetPicturePage.h"

#include "ADODataSet.h"
#include "DesktopOpen.h"
#include "DMMain.h"
#include "DlgWebCam.h"
#include "Exceptions.h"
#include "FileIconProvider.h"
#include "FormBuilder.h"
#include "FrmAssetDetails.h"
#include "MessageService.h"
#include "PictureFile.h"
#include "SavePipeline.h"
#include "Utf8.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <cstring>
#include <utility>

using namespace FormBuilder;

// --- the picture box ---------------------------------------------------------------------

TPictureBox::TPictureBox(QWidget *parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  // The picture is painted by hand and never given to QLabel, so the label's size hint does not
  // reflect it; the minimum and the expanding policy give it room.
  setMinimumSize(160, 120);
  setFrameShape(QFrame::StyledPanel);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// A null image empties the box. The text goes too, so an earlier message does not stand over the
// new picture, and update() is needed because QLabel does not know that m_picture changed.
void TPictureBox::SetPicture(const QImage &picture) {
  m_picture = picture;
  setText(QString());
  update();
}

void TPictureBox::paintEvent(QPaintEvent *event) {
  // Without a picture the label paints itself, which is how the message set in ShowFromRow becomes
  // visible.
  if (m_picture.isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect area = contentsRect();
  // Stretched to fit, but never past its proportions.
  const QSize size = m_picture.size().scaled(area.size(), Qt::KeepAspectRatio);
  // Centres the scaled picture. A 400 x 400 picture in a 300 x 200 area at (1, 1) is scaled to 200
  // x 200 and drawn at x = 1 + 50 = 51, y = 1.
  const QRect target(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                     size.width(), size.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, m_picture);
  QLabel::paintEvent(event);
}

void TPictureBox::mouseDoubleClickEvent(QMouseEvent *event) {
  QLabel::mouseDoubleClickEvent(event);
  Q_EMIT doubleClicked();
}

// --- the page's part ---------------------------------------------------------------------

TAssetPicture::TAssetPicture(TAssetDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("AssetPicturePage"));
  AssetPicture = new TPictureBox(form);
  AssetPicture->setObjectName(S("AssetPicture"));
  const auto declare = [form](const char *name, const char *text, const char *hint, std::function<void()> run) {
    return form->DeclareAction({.Name = S(name), .Text = S(text), .Run = std::move(run), .EnabledIn = InEditing,
                                .ToolTip = S(hint), .NeedsRecord = true});
  };
  ChangeAssetPictureAction = declare("ChangeAssetPictureAction", "Change", "Add / Change Picture",
                                     [this] { ChangeAssetPictureActionExecute(); });
  CaptureAssetPictureAction = declare("CaptureAssetPictureAction", "Capture", "Capture Picture",
                                      [this] { CaptureAssetPictureActionExecute(); });
  RotatePictureAction = declare("RotatePictureAction", "Rotate", "Rotate Picture",
                                [this] { RotatePictureActionExecute(); });
  ClearAssetPictureAction = declare("ClearAssetPictureAction", "Clear", "Clear Picture",
                                    [this] { ClearAssetPictureActionExecute(); });
  TPageParts parts = form->Parts();
  Panel = Column{S("Asset Picture"), AssetPicture,
                 Row{parts.Button(ChangeAssetPictureAction, S("ChangeAssetPictureBtn")),
                     parts.Button(CaptureAssetPictureAction, S("CaptureAssetPictureBtn")),
                     parts.Button(RotatePictureAction, S("RotatePictureBtn")),
                     parts.Button(ClearAssetPictureAction, S("ClearAssetPictureBtn")), st}}
              .Page(S("AssetPicturePnl"), form);
  Panel->setMinimumWidth(260);

  // The double-click works in every state.
  connect(AssetPicture, &TPictureBox::doubleClicked, this, [this] { RunGuarded(m_form, [this] { OpenPicture(); }); });
  // The row read again inside an edit (Generate Schedule re-reads it) keeps
  // a turn that is not stored yet.
  ChainEvent(form->AssetSP->AfterOpen, [this](TDataSet &) {
    if (!(PictureChanged && m_form->FormState != fsBrowse && m_form->HasRecord()))
      ShowFromRow();
  });
  form->DeclareFieldChange(form->AssetSP, {S("AssetPicture")}, [this] { ShowFromRow(); });
  // A new edit starts from the picture as stored; an edit cancelled shows
  // it again.
  form->StateRules->Follow([this](int state) {
    // The flag is cleared at every state change, whatever the new state. The row is shown again
    // only if a turn was pending and the form went back to browsing, as after a cancel; after a
    // save the step below has already cleared the flag.
    if (std::exchange(PictureChanged, false) && state == fsBrowse)
      ShowFromRow();
  });
  // Turning does not touch the row, so without this step a save would lose the turn. Several turns
  // in one edit are encoded here only once.
  form->DeclareSaveStep({.Name = S("Store the turned picture"),
                         .Phase = TSavePhase::BeforeValidation,
                         .Run =
                             [this] {
                               if (PictureChanged && m_form->HasRecord() && !AssetPicture->Picture().isNull())
                                 writeShownPicture();
                               PictureChanged = false;
                               return true;
                             }});
}

// Opens the row only from browse, so an edit already under way is carried on.
void TAssetPicture::editRow() {
  if (m_form->AssetSP->State() == TDataSetState::dsBrowse)
    m_form->AssetSP->Edit();
}

void TAssetPicture::writeShownPicture() {
  const QByteArray jpeg = MainDM->ImageToJpegStream(AssetPicture->Picture());
  editRow();
  m_form->AssetSP->FieldByName(u"AssetPicture").SetValue(jpeg);
  m_form->AssetSP->Post();
}

void TAssetPicture::ShowFromRow() {
  // Emptied first, so that the early returns below do not leave another asset's picture standing.
  AssetPicture->SetPicture(QImage());
  if (!m_form->HasRecord())
    return;
  const TField &blob = m_form->AssetSP->FieldByName(u"AssetPicture");
  const QByteArray bytes = blob.IsNull() ? QByteArray() : blob.AsBytes();
  if (bytes.isEmpty())
    return;
  QImage picture;
  if (!picture.loadFromData(bytes, "JPEG") && !picture.loadFromData(bytes, "BMP")) {
    // Said where the picture stands, not in a box at every asset shown.
    AssetPicture->setText(tr("The stored picture is neither a JPEG picture nor a bitmap and can not be shown."));
    return;
  }
  AssetPicture->SetPicture(picture);
}

void TAssetPicture::ChangeAssetPictureActionExecute() {
  QFileDialog openPictureDlg(m_form);
  TNameOnlyIconProvider icons;
  openPictureDlg.setIconProvider(&icons);
  openPictureDlg.setObjectName(S("OpenPictureDlg"));
  openPictureDlg.setAcceptMode(QFileDialog::AcceptOpen);
  openPictureDlg.setFileMode(QFileDialog::ExistingFile);
  // Keeps the user from renaming or deleting files, or making folders, from within the dialog.
  openPictureDlg.setOption(QFileDialog::ReadOnly, true);
  openPictureDlg.setDefaultSuffix(S("bmp"));
  openPictureDlg.setNameFilters({S("Bitmap Files (*.bmp)"), S("JPEG Image File (*.jpg)"),
                                 S("JPEG Image File (*.jpeg)"), S("All (*.bmp *.jpg *.jpeg)")});
  if (openPictureDlg.exec() != QDialog::Accepted || openPictureDlg.selectedFiles().isEmpty())
    return;
  LoadPicture(openPictureDlg.selectedFiles().constFirst());
}

void TAssetPicture::LoadPicture(const QString &fileName) {
  if (!m_form->HasRecord())
    return;
  // Read and checked before the row changes: a file refused leaves the
  // stored picture as it was.
  const QImage picture = LoadPictureFile(fileName);
  StorePicture(picture);
}

void TAssetPicture::StorePicture(const QImage &picture) {
  if (!m_form->HasRecord() || picture.isNull())
    return;
  // Encoded before the row goes into edit, so an exception here leaves the row as it was.
  const QByteArray jpeg = MainDM->ImageToJpegStream(picture);
  editRow();
  m_form->AssetSP->FieldByName(u"AssetPicture").SetValue(jpeg);
  m_form->AssetSP->Post();
  AssetPicture->SetPicture(picture);
  // What is stored now is what shows.
  PictureChanged = false;
}

void TAssetPicture::CaptureAssetPictureActionExecute() {
  TWebCamDlg webCam(m_form);
  if (webCam.exec() != QDialog::Accepted)
    return;
  StorePicture(webCam.CaptureBitmap());
}

void TAssetPicture::ClearAssetPictureActionExecute() {
  if (MessageDlg(tr("Are you sure you would like to remove the picture from this asset?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, m_form) != mrYes)
    return;
  editRow();
  m_form->AssetSP->FieldByName(u"AssetPicture").Clear();
  AssetPicture->SetPicture(QImage());
  // A pending turn belonged to the picture just removed and is dropped with it.
  PictureChanged = false;
}

void TAssetPicture::RotatePictureActionExecute() {
  if (AssetPicture->Picture().isNull())
    return;
  AssetPicture->SetPicture(RotateQuarter(AssetPicture->Picture()));
  PictureChanged = true;
}

// Turns a quarter anticlockwise, so width and height change places: a picture 4 wide and 3 high
// becomes 3 wide and 4 high. The pixel at (x, y) goes to column y of row w - 1 - x, which takes
// the top right pixel (3, 0) to the top left, (0, 0). Transparency is lost in the conversion to
// RGB888.
QImage TAssetPicture::RotateQuarter(const QImage &picture) {
  // Three bytes a pixel, whatever the picture was read as.
  const QImage source = picture.convertToFormat(QImage::Format_RGB888);
  const int w = source.width();
  const int h = source.height();
  QImage turned(h, w, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y) {
    // Rows are reached through their scan lines because QImage pads them to 4 bytes: 3 pixels take
    // 9 bytes but fill 12.
    const uchar *from = source.constScanLine(y);
    for (int x = 0; x < w; ++x)
      std::memcpy(turned.scanLine(w - 1 - x) + 3 * y, from + 3 * x, 3);
  }
  return turned;
}

// Opens the stored picture, not a turn still waiting to be saved. Gives an empty string when there
// is nothing to open, otherwise the path of the file written, and throws when writing or opening
// fails.
QString TAssetPicture::OpenPicture() {
  if (!m_form->HasRecord() || m_form->AssetSP->FieldByName(u"AssetPicture").IsNull())
    return {};
  const QByteArray bytes = m_form->AssetSP->FieldByName(u"AssetPicture").AsBytes();
  if (bytes.isEmpty())
    return {};
  QString folder = MainDM->GetTempFolder();
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  const QString path = folder + QStringLiteral("Asset_%1.jpg").arg(m_form->PrimaryID);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    throw Exception(tr("The picture could not be written to ") + path);
  // Closed before it is handed on, so that buffered bytes are on disk when another program reads
  // the file.
  file.close();
  const QUrl url = QUrl::fromLocalFile(path);
  if (!(MainDM->OpenUrl ? MainDM->OpenUrl(url) : OpenOnDesktop(url)))
    throw Exception(tr("No program was found to open the picture."));
  return path;
}

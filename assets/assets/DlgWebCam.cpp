/*
 * Shows the live picture of a chosen camera and keeps the last frame for the caller. The first
 * showing lists the cameras and starts the first one; from then on frames run from the video sink
 * through frameArrived into the preview, which is the only place a frame is held. Choosing another
 * camera tears the capture down and builds it anew. Capture, Cancel and the destructor all stop
 * the camera, yet the preview keeps its frame, so CaptureBitmap still works after OK.
 */
#include "DlgWebCam.h"

#include "FormActions.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QCamera>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

// --- preview ---------------------------------------------------------------------------

TCameraPreview::TCameraPreview(QWidget *parent) : QWidget(parent) {
  // Qt no longer clears the background for this widget, so paintEvent has to cover every pixel,
  // which its black fill does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(320, 240);
}

void TCameraPreview::SetFrame(const QImage &frame) {
  m_frame = frame;
  update();
}

void TCameraPreview::Clear() {
  m_frame = QImage();
  update();
}

void TCameraPreview::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (m_frame.isNull())
    return;
  // The largest size that fits without distortion, centred on black: a 1280x720 frame in a 640x480
  // widget is drawn at 640x360, 60 pixels from the top.
  const QSize size = m_frame.size().scaled(this->size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, m_frame);
}

// --- dialog -----------------------------------------------------------------------------

TWebCamDlg::TWebCamDlg(QWidget *parent) : TTemplateMenuBaseDlg(parent) {
  setObjectName(S("TWebCamDlg"));
  setWindowTitle(S("Web Cam"));
  TemplateOkBtn->setText(S("Capture"));
  PreviewBox = new TCameraPreview(Body());
  PreviewBox->setObjectName(S("PreviewBox"));
  CameraCmb = new QComboBox(Body());
  CameraCmb->setObjectName(S("CameraCmb"));
  CameraCmb->setMinimumWidth(220);
  auto *caption = new QLabel(S("Cameras"), Body());
  auto *cameras = new QHBoxLayout;
  cameras->addWidget(caption);
  cameras->addWidget(CameraCmb, 1);
  auto *layout = new QVBoxLayout(Body());
  layout->addWidget(PreviewBox, 1);
  layout->addLayout(cameras);
  resize(560, 480);
  // Choosing another camera restarts the picture on it.
  connect(CameraCmb, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (m_started && index >= 0)
      RunGuarded(this, [this, index] { startCamera(index); });
  });
  FormCreate();
}

TWebCamDlg::~TWebCamDlg() { stopCamera(); }

void TWebCamDlg::showEvent(QShowEvent *event) {
  TTemplateMenuBaseDlg::showEvent(event);
  if (m_started)
    return;
  // Set before the timer fires, so a second show event in between can't queue another start.
  m_started = true;
  // Once the dialog shows, so that a message about the cameras stands over it.
  QTimer::singleShot(0, this, [this] { RunGuarded(this, [this] { start(); }); });
}

void TWebCamDlg::start() {
  const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
  CameraCmb->clear();
  if (devices.isEmpty()) {
    MessageDlg(tr("No video device found."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  for (const QCameraDevice &device : devices)
    CameraCmb->addItem(device.description(), device.id());
  CameraCmb->setCurrentIndex(0);
  // Lets the filled list and the dialog be painted before the camera is started.
  QCoreApplication::processEvents();
  startCamera(0);
}

// Finds the camera by its id in a fresh device list, so one unplugged since the listing gives no
// match. The old capture has been stopped by then and the preview keeps its last frame.
void TWebCamDlg::startCamera(int index) {
  stopCamera();
  const QByteArray id = CameraCmb->itemData(index).toByteArray();
  QCameraDevice chosen;
  for (const QCameraDevice &device : QMediaDevices::videoInputs())
    if (device.id() == id)
      chosen = device;
  if (chosen.isNull())
    return;
  m_session = std::make_unique<QMediaCaptureSession>();
  m_camera = std::make_unique<QCamera>(chosen);
  m_sink = new QVideoSink(this);
  connect(m_sink, &QVideoSink::videoFrameChanged, this, &TWebCamDlg::frameArrived);
  m_session->setCamera(m_camera.get());
  m_session->setVideoSink(m_sink);
  connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
    MessageDlg(text, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  });
  m_camera->start();
}

// Takes the capture apart in order: the camera stops, the session lets go of sink and camera, and
// only then are they destroyed. The sink is disconnected at once, since deleteLater keeps it alive
// until the event loop runs again. Each part is tested first, so a second call does nothing.
void TWebCamDlg::stopCamera() {
  if (m_camera)
    m_camera->stop();
  if (m_session) {
    m_session->setVideoSink(nullptr);
    m_session->setCamera(nullptr);
  }
  m_session.reset();
  m_camera.reset();
  if (m_sink) {
    m_sink->disconnect(this);
    m_sink->deleteLater();
    m_sink = nullptr;
  }
}

void TWebCamDlg::frameArrived(const QVideoFrame &frame) {
  // An invalid frame is skipped and the picture before it stays.
  if (frame.isValid())
    PreviewBox->SetFrame(frame.toImage());
}

QImage TWebCamDlg::CaptureBitmap() const { return PreviewBox->Frame(); }

void TWebCamDlg::OkClicked() {
  // The frame shown stays for CaptureBitmap.
  stopCamera();
  accept();
}

void TWebCamDlg::CancelClicked() {
  stopCamera();
  reject();
}

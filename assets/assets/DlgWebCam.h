#pragma once

#include "TemplateFrmMenuBase.h"

#include <QImage>
#include <QWidget>
#include <memory>

class QCamera;
class QComboBox;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// The live picture of the camera dialog: the last frame, drawn to fit.
class TCameraPreview : public QWidget {
  Q_OBJECT
public:
  explicit TCameraPreview(QWidget *parent = nullptr);
  void SetFrame(const QImage &frame);
  void Clear();
  const QImage &Frame() const { return m_frame; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QImage m_frame;
};

// "Web Cam": the live picture of a camera chosen from the cameras there
// are; "Capture" keeps the current frame for the caller (CaptureBitmap).
// Used by the asset form and the petty-cash form for their pictures.
class TWebCamDlg : public TTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TWebCamDlg(QWidget *parent = nullptr);
  ~TWebCamDlg() override;

  TCameraPreview *PreviewBox = nullptr;
  QComboBox *CameraCmb = nullptr;

  // The camera's current frame; a null picture when the camera has shown
  // none yet (or there is no camera).
  QImage CaptureBitmap() const;
  // Whether the cameras have been listed (the dialog's first showing).
  bool Started() const { return m_started; }

protected:
  void showEvent(QShowEvent *event) override;
  void OkClicked() override;
  void CancelClicked() override;

private:
  // First showing only: lists the cameras and starts the first.
  void start();
  void startCamera(int index);
  void stopCamera();
  void frameArrived(const QVideoFrame &frame);

  bool m_started = false;
  std::unique_ptr<QMediaCaptureSession> m_session;
  std::unique_ptr<QCamera> m_camera;
  QVideoSink *m_sink = nullptr;
};

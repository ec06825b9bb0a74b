/*
 * Decodes a picture already shrunk to the box's current size and keeps it in picture_; paintEvent
 * draws it smoothly into the centred rectangle PictureRect computes, so a box resized after
 * loading rescales the stored image rather than decoding again.
 */
#include "presentation/dialog/picture_box.h"

#include <QImageReader>
#include <QPainter>

namespace sw::dialog {

TPictureBox::TPictureBox(QWidget* parent) : QWidget(parent) {}

bool TPictureBox::LoadFromFile(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QSize full = reader.size();
  if (full.isValid() && !full.isEmpty()) {
    // expandedTo keeps the request at least 1x1, so a box not yet laid out (0x0) never asks the
    // reader for an empty size.
    QSize shown = full.scaled(size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // JPEG decodes at a fraction of its size; other readers scale after.
    reader.setScaledSize(shown);
  }
  QImage picture = reader.read();
  if (picture.isNull()) return false;
  SetPicture(picture);
  return true;
}

QRect TPictureBox::PictureRect() const {
  if (picture_.isNull()) return {};
  QSize shown = picture_.size().scaled(size(), Qt::KeepAspectRatio);
  // Centres the fitted size: a 400x200 picture in a 182x110 box is scaled to 182x91 and placed at
  // (0, 9).
  return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void TPictureBox::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(PictureRect(), picture_);
}

}  // namespace sw::dialog

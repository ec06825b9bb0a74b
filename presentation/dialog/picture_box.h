// TPictureBox: shows one picture scaled to fit the box, keeping its
// proportions, centred. Files are decoded at the size they are shown at, so
// a huge picture never needs its full size in memory.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace sw::dialog {

class TPictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit TPictureBox(QWidget* parent = nullptr);

  // Decodes `path` at the box's size; false (the picture unchanged) when it
  // cannot be read.
  bool LoadFromFile(const QString& path);
  void SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
  }
  void Clear() { SetPicture(QImage()); }
  const QImage& Picture() const { return picture_; }
  // Where the picture is drawn inside the box.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace sw::dialog

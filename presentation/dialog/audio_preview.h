// TAudioPreview: the soundtrack preview: a play and a stop button over Qt
// Multimedia, and a line that shows the player's error. The player is made
// when the first file is opened, so a dialog that never previews a sound
// never starts the media framework.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <memory>

class QMediaPlayer;
class QAudioOutput;

namespace sw::dialog {

class TAudioPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TAudioPreview(QWidget* parent = nullptr);
  ~TAudioPreview() override;

  // Opens `path` in the player. A file the player cannot open shows its
  // error beside the buttons and disables play.
  void Open(const QString& path);
  const QString& FileName() const { return file_name_; }
  QString ErrorText() const { return status_->text(); }
  QPushButton* PlayButton() const { return play_; }
  QPushButton* StopButton() const { return stop_; }
  QMediaPlayer* Player() const { return player_.get(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void UpdateButtons();

  QPushButton* play_;
  QPushButton* stop_;
  QLabel* status_;
  QString file_name_;
  bool failed_ = false;
  std::unique_ptr<QAudioOutput> output_;
  std::unique_ptr<QMediaPlayer> player_;
};

}  // namespace sw::dialog

/*
 * Builds the soundtrack preview's player only on the first Open, then keeps the buttons in step
 * with three things: whether the widget is enabled, whether a player exists, and whether the
 * current file failed. The player's error signal sets the failure and shows its text. Each later
 * Open clears that failure, so a new file gets a fresh try.
 */
#include "presentation/dialog/audio_preview.h"

#include <QAudioOutput>
#include <QEvent>
#include <QMediaPlayer>
#include <QUrl>

namespace sw::dialog {

TAudioPreview::TAudioPreview(QWidget* parent)
    : QWidget(parent),
      play_(new QPushButton(QStringLiteral("Play"), this)),
      stop_(new QPushButton(QStringLiteral("Stop"), this)),
      status_(new QLabel(this)) {
  play_->setObjectName(QStringLiteral("btPlay"));
  stop_->setObjectName(QStringLiteral("btStop"));
  status_->setObjectName(QStringLiteral("lbPlayerError"));
  status_->setWordWrap(true);
  connect(play_, &QPushButton::clicked, this, [this] {
    if (player_) player_->play();
  });
  connect(stop_, &QPushButton::clicked, this, [this] {
    if (player_) player_->stop();
  });
  UpdateButtons();
}

TAudioPreview::~TAudioPreview() {
  if (player_) player_->stop();
}

void TAudioPreview::Open(const QString& path) {
  // The output and player are made once. The error connection is therefore also made only once, so
  // each error is handled a single time however often Open runs.
  if (!player_) {
    output_ = std::make_unique<QAudioOutput>();
    player_ = std::make_unique<QMediaPlayer>();
    player_->setAudioOutput(output_.get());
    connect(player_.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
      if (error == QMediaPlayer::NoError) return;
      failed_ = true;
      status_->setText(text.isEmpty() ? QStringLiteral("The player cannot open this file.") : text);
      UpdateButtons();
    });
  }
  // Stopping before the source changes ends the old file's playback. Clearing the failure
  // re-enables the buttons until the new source reports its own error.
  player_->stop();
  failed_ = false;
  status_->clear();
  file_name_ = path;
  player_->setSource(QUrl::fromLocalFile(path));
  UpdateButtons();
}

void TAudioPreview::UpdateButtons() {
  // Before the first Open there is no player, so both buttons stay disabled.
  bool usable = isEnabled() && player_ && !failed_;
  play_->setEnabled(usable);
  stop_->setEnabled(usable);
}

void TAudioPreview::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) UpdateButtons();
}

void TAudioPreview::resizeEvent(QResizeEvent*) {
  play_->setGeometry(0, 0, 60, 24);
  stop_->setGeometry(64, 0, 60, 24);
  status_->setGeometry(130, 0, width() - 130, height());
}

}  // namespace sw::dialog

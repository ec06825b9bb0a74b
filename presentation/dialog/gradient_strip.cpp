#include "presentation/dialog/gradient_strip.h"

#include <QPainter>

namespace sw::dialog {

TGradientStrip::TGradientStrip(QWidget* parent) : QWidget(parent) {}

void TGradientStrip::SetStartColor(const QColor& color) {
  start_ = color;
  update();
}

void TGradientStrip::SetEndColor(const QColor& color) {
  end_ = color;
  update();
}

void TGradientStrip::paintEvent(QPaintEvent*) {
  // Row by row, so the first and the last rows hold the two colours exactly.
  QPainter painter(this);
  const int rows = height();
  for (int y = 0; y < rows; ++y) {
    double t = rows > 1 ? static_cast<double>(y) / (rows - 1) : 0.0;
    auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
    QColor c(mix(start_.red(), end_.red()), mix(start_.green(), end_.green()), mix(start_.blue(), end_.blue()));
    painter.fillRect(0, y, width(), 1, c);
  }
}

}  // namespace sw::dialog

/*
 * Pairs a line edit with a browse button. The platform filter string is converted once, at
 * construction, into Qt name filters. Browse opens an existing-file dialog in the current name's
 * folder, writes the choice into the field and signals Finished. Typing and SetFileName signal
 * Changed through the field's textChanged.
 */
#include "presentation/dialog/file_name_edit.h"

#include <QFileDialog>
#include <QFileInfo>

namespace sw::dialog {

TFileNameEdit::TFileNameEdit(const QString& filter, QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      browse_(new QToolButton(this)),
      filters_(NameFiltersOf(filter)) {
  browse_->setText(QStringLiteral("..."));
  browse_->setToolTip(QStringLiteral("Browse"));
  setFocusProxy(edit_);
  connect(edit_, &QLineEdit::textChanged, this, &TFileNameEdit::Changed);
  connect(edit_, &QLineEdit::editingFinished, this, &TFileNameEdit::Finished);
  connect(browse_, &QToolButton::clicked, this, &TFileNameEdit::Browse);
}

QStringList TFileNameEdit::NameFiltersOf(const QString& filter) {
  // Captions and patterns alternate; each pattern list becomes both letter
  // cases of every extension, as the platform's dialogs match either.
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList result;
  // Parts are read in caption/pattern pairs, so a trailing caption with no pattern list is
  // dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i];
    // A caption that already names its patterns in brackets keeps them.
    qsizetype bracket = caption.indexOf(QLatin1Char('('));
    // "Images (*.bmp)" keeps only "Images"; a bracket at position 0 leaves the caption whole.
    if (bracket > 0) caption = caption.left(bracket).trimmed();
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      QString trimmed = p.trimmed();
      // "*.EMF; *.wmf" becomes "*.emf *.EMF *.wmf *.WMF", with repeated variants skipped.
      for (const QString& variant : {trimmed.toLower(), trimmed.toUpper()})
        if (!patterns.contains(variant)) patterns << variant;
    }
    result << caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return result;
}

void TFileNameEdit::resizeEvent(QResizeEvent*) {
  // The button is square, as wide as the widget is high, with a 2-pixel gap before it.
  int button = height();
  edit_->setGeometry(0, 0, width() - button - 2, height());
  browse_->setGeometry(width() - button, 0, button, height());
}

void TFileNameEdit::Browse() {
  QFileDialog dialog(window());
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(filters_);
  QFileInfo current(FileName());
  // An empty name leaves the dialog in its own default directory.
  if (!FileName().isEmpty()) dialog.setDirectory(current.absolutePath());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // setText raises Changed via textChanged but not editingFinished, hence the explicit Finished.
  edit_->setText(dialog.selectedFiles().first());
  emit Finished();
}

}  // namespace sw::dialog

// TFileNameEdit: a one-line file name field with a browse button that opens
// a file dialog. The name is kept as typed or chosen (no quotes added).
// Filters are given in the platform's "Caption|*.EXT;*.EXT|..." form; the
// dialog matches their extensions in any letter case.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

namespace sw::dialog {

class TFileNameEdit : public QWidget {
  Q_OBJECT

 public:
  TFileNameEdit(const QString& filter, QWidget* parent = nullptr);

  QString FileName() const { return edit_->text(); }
  void SetFileName(const QString& name) { edit_->setText(name); }
  QLineEdit* Edit() const { return edit_; }
  QToolButton* BrowseButton() const { return browse_; }
  // The filters the browse dialog offers, in Qt's "Caption (*.a *.A)" form.
  const QStringList& NameFilters() const { return filters_; }
  // Converts a "Caption|*.EXT;*.EXT|..." filter into Qt's name filters.
  static QStringList NameFiltersOf(const QString& filter);

 signals:
  // The text changed (every keystroke, and SetFileName).
  void Changed();
  // Editing finished: Enter, the focus left the field, or a browse choice.
  void Finished();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Browse();

  QLineEdit* edit_;
  QToolButton* browse_;
  QStringList filters_;
};

}  // namespace sw::dialog

/*
 * Shows the wizard's messages and yes/no questions as modal Qt message boxes on the given parent.
 * The texts are converted from UTF-8, and their CR LF breaks are turned into LF.
 */
#include "qt_prompts.h"

#include <QMessageBox>
#include <QString>

namespace sw::wizard {

namespace {

// The texts carry CR LF line breaks; a Qt label breaks lines at LF.
QString Text(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

void TQtPrompts::ShowMessage(const std::string& text, const std::string& caption, TMessageIcon icon) {
  // Error maps to Critical and Warning to Warning; any other icon shows as Information.
  const QMessageBox::Icon qtIcon = icon == TMessageIcon::Error     ? QMessageBox::Critical
                                   : icon == TMessageIcon::Warning ? QMessageBox::Warning
                                                                   : QMessageBox::Information;
  QMessageBox box(qtIcon, Text(caption), Text(text), QMessageBox::Ok, parent_);
  // Plain text, so a path or message that contains markup is shown as written.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool TQtPrompts::AskYesNo(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Warning, Text(caption), Text(text), QMessageBox::Yes | QMessageBox::No, parent_);
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace sw::wizard

/*
 * Opens things on the Linux desktop by starting xdg-open detached. Before a movie is opened,
 * xdg-mime is asked whether a default application for Flash movies exists. A web page is opened
 * through a page server started on the page's folder, so the browser gets an HTTP address rather
 * than a file. Showing a file asks the file manager over the session D-Bus and falls back to
 * opening the file's folder.
 */
#include "desktop_open.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>

#include "wizard/webpage/detached_server.h"
#include "wizard/webpage/page_text.h"

namespace sw::wizard {
namespace fs = std::filesystem;

const char* const kNoMovieApplicationText =
    "No application on this computer is set up to play Flash movies (.swf).\r\n"
    "Check \"Generate HTML page with movie\" to play the movie in the web browser.";
const char* const kNoMovieApplicationCaption = "Open generated movie";

namespace {

// File names are bytes; Qt's text is Unicode. Local 8-bit is the
// file-name encoding Qt itself uses for them.
QString FromPath(const std::string& path) { return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())); }

}  // namespace

bool ShellOpen(const std::string& pathOrUrl) {
  return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{FromPath(pathOrUrl)});
}

bool HasMovieApplication() {
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              QStringList{QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("application/vnd.adobe.flash.movie")});
  // A query still running after 30 seconds is killed and reaped, and counts as no application.
  if (!query.waitForFinished(30000)) {
    query.kill();
    query.waitForFinished();
    return false;
  }
  // An application counts only when xdg-mime exits normally with code 0 and prints a non-empty
  // name.
  return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
         !query.readAllStandardOutput().trimmed().isEmpty();
}

bool OpenMovie(const std::string& moviePath, TUserPrompts& prompts) {
  if (!HasMovieApplication()) {
    prompts.ShowMessage(kNoMovieApplicationText, kNoMovieApplicationCaption, TMessageIcon::Warning);
    return false;
  }
  return ShellOpen(moviePath);
}

bool OpenWebPage(const std::string& pagePath, int idleSeconds) {
  // Made absolute so the parent folder is known even for a bare file name; the server serves that
  // folder, and the URL names just the file.
  const fs::path page = fs::absolute(pagePath);
  const TDetachedServer server = StartDetachedPageServer(page.parent_path().string(), idleSeconds);
  return ShellOpen(server.Url(page.filename().string()));
}

void ShowInExplorer(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  const fs::path file = fs::absolute(path).lexically_normal();
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  const std::string uri = FileUri(file.string());
  // ShowItems takes a list of file URIs and a startup id, which is left empty here.
  call << QStringList{QString::fromLatin1(uri.data(), static_cast<qsizetype>(uri.size()))} << QString();
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    // Waits up to 10 seconds for the answer; an error reply, or no bus at all, falls through to
    // opening the folder.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ReplyMessage) return;
  }
  ShellOpen(file.parent_path().string());
}

}  // namespace sw::wizard

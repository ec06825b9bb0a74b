// The plugin's entry point: a QApplication for processes without one, the
// display checks that keep Qt from ending the process, the parent window,
// and one modal run of TfrmSWFOpt.
#include "presentation/dialog/options_dialog_plugin.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "presentation/dialog/swf_options_form.h"
#include "presentation/options/emf2swf_options.h"

namespace sw::dialog {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Qt ends the process when its platform plugin cannot start (an X server
// that does not answer, a missing Wayland plugin). Check first. True when
// only Wayland is there: Qt would try X11 unless told.
bool CheckPlatform() {
  std::string message = NoDisplayMessage();
  if (!message.empty()) throw std::runtime_error(message);
  std::string platform = Env("QT_QPA_PLATFORM");
  const bool x11 = platform == "xcb" || (platform.empty() && !Env("DISPLAY").empty());
  if (x11) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error)
      throw std::runtime_error("The options dialog cannot be shown: the X display \"" + Env("DISPLAY") +
                               "\" cannot be opened");
    return false;
  }
  if (platform.empty() || platform.rfind("wayland", 0) == 0) {
    QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    if (plugins.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
      throw std::runtime_error("The options dialog cannot be shown: Qt has no Wayland platform plugin here");
  }
  return platform.empty();
}

QApplication* Application() {
  QCoreApplication* existing = QCoreApplication::instance();
  if (existing) {
    auto* app = qobject_cast<QApplication*>(existing);
    if (!app)
      throw std::runtime_error(
          "The options dialog cannot be shown: this process has a QCoreApplication, not a QApplication");
    if (app->thread() != QThread::currentThread())
      throw std::runtime_error(
          "The options dialog cannot be shown on this thread: the process's QApplication runs on another thread");
    return app;
  }
  const bool wayland_only = CheckPlatform();
  // Kept for the life of the process: Qt cannot be started twice.
  static char name[] = "slidewright";
  static char option[] = "-platform";
  static char wayland[] = "wayland";
  static char* argv[] = {name, option, wayland, nullptr};
  static int argc = wayland_only ? 3 : 1;
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

// The foreign window of `id` when the X server knows it, else nothing.
std::unique_ptr<QWindow> ParentWindow(uint32_t id) {
  if (id == 0 || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return nullptr;
  xcb_connection_t* connection = x11->connection();
  xcb_generic_error_t* error = nullptr;
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), &error);
  const bool exists = reply != nullptr && error == nullptr;
  std::free(reply);
  std::free(error);
  if (!exists) return nullptr;
  return std::unique_ptr<QWindow>(QWindow::fromWinId(id));
}

int Show(SwOptionsDialogRequest& request) {
  Application();
  TfrmSWFOpt form;
  std::unique_ptr<QWindow> parent = ParentWindow(request.parent_window);
  if (parent) {
    form.winId();  // a native window to make transient
    form.windowHandle()->setTransientParent(parent.get());
  }
  form.SetOptions(request.options);
  form.LoadFromOptions();
  if (QScreen* screen = form.screen()) {
    QRect area = screen->availableGeometry();
    form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
  }
  if (form.exec() != QDialog::Accepted) return 0;
  if (request.options->SWFButtonFile().empty() && request.builtin_template)
    request.options->SetSWFButtonFile(request.builtin_template);
  form.SaveToOptions();
  return 1;
}

}  // namespace
}  // namespace sw::dialog

extern "C" __attribute__((visibility("default"))) int sw_options_dialog_show_v1(SwOptionsDialogRequest* request) {
  if (!request || request->size != sizeof(SwOptionsDialogRequest) || !request->options) return -1;
  request->error[0] = '\0';
  try {
    return sw::dialog::Show(*request);
  } catch (const std::exception& e) {
    std::snprintf(request->error, sizeof request->error, "%s", e.what());
  } catch (...) {
    std::snprintf(request->error, sizeof request->error, "The options dialog failed");
  }
  return -1;
}

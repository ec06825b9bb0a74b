// Time from a ShowOptionsDialog call to the dialog's first paint, through
// the automation boundary, with a folder of 200 templates (each with its
// .jpg preview), on Qt's offscreen platform. "Cold" is the first call of
// the process: it loads the dialog plugin and makes the QApplication (Qt's
// libraries are mapped, as this program links them to watch the paint);
// "warm" is every later call. The dialog is closed as soon as it painted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/automation/activation.h"
#include "platform/automation/late_bound.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_painted;
bool g_seen = false;

// Notes the first paint of a dialog's widget and closes the dialog.
class TPaintWatch : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && !g_seen) {
      auto* widget = qobject_cast<QWidget*>(object);
      auto* dialog = widget ? qobject_cast<QDialog*>(widget->window()) : nullptr;
      if (dialog) {
        g_painted = Clock::now();
        g_seen = true;
        QTimer::singleShot(0, dialog, &QDialog::reject);
      }
    }
    return false;
  }
};

void WatchPaints() {
  static TPaintWatch watch;
  QCoreApplication::instance()->installEventFilter(&watch);
}

class TSetUp {
 public:
  TSetUp() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    folder_ = std::filesystem::temp_directory_path() / ("sw-bench-dialog-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    setenv("SLIDEWRIGHT_REGISTRY", (folder_ / "user.reg").c_str(), 1);
    QImage preview(182, 110, QImage::Format_RGB32);
    preview.fill(Qt::darkCyan);
    for (int i = 0; i < 200; ++i) {
      std::string name = (folder_ / ("Template " + std::to_string(i))).string();
      std::ofstream(name + ".swf") << "FWS";
      preview.save(QString::fromStdString(name + ".jpg"));
    }
    sw::automation::RegisterServerLibrary(SW_SLIDEWRIGHT_LIBRARY);
    presentation_ = sw::automation::TLateBound::Create("Slidewright.Presentation");
    sw::automation::TLateBound options(presentation_.Get("Options"));
    options.Put("UseRegistry", sw::automation::Variant::Bool(false));
    options.Put("NavigationTemplatesFolder", sw::automation::Variant::FromUtf8(folder_.string()));
    qAddPreRoutine(WatchPaints);  // runs when the plugin makes the QApplication
  }
  ~TSetUp() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Seconds from the call to the first paint.
  double ShowOnce() {
    g_seen = false;
    Clock::time_point start = Clock::now();
    presentation_.Call("ShowOptionsDialog", {sw::automation::Variant(0)});
    return g_seen ? std::chrono::duration<double>(g_painted - start).count() : -1.0;
  }

 private:
  std::filesystem::path folder_;
  sw::automation::TLateBound presentation_;
};

TSetUp& SetUp() {
  static TSetUp setup;
  return setup;
}

void BM_FirstPaintCold(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(SetUp().ShowOnce());
}
void BM_FirstPaintWarm(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(SetUp().ShowOnce());
}

}  // namespace

// Cold runs first and once: it is the process's first call.
BENCHMARK(BM_FirstPaintCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaintWarm)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

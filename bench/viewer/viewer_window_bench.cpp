// The viewer window on the largest result set: a load that shows the Details page, scrolling to
// its end, and a sort by each column header (goals: under 1 s, under 100 ms, under 100 ms).
#include "big_result_set.h"
#include "viewer/ui/result_grid_view.h"
#include "viewer/ui/viewer_window.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "viewer_window_bench";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: Qt's input devices must outlive every test's windows, and
    // tearing the application down in the exit handlers crashes inside Qt.
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct Shown {
    viewer::ViewerSession model;
    std::unique_ptr<viewer::ui::ViewerWindow> window;
};

Shown& Loaded()
{
    static Shown s = [] {
        Shown r;
        r.model.Options.SetFileNames(viewer_bench::ResultSet());
        r.window = std::make_unique<viewer::ui::ViewerWindow>(r.model);
        r.window->QuietMessages = true;
        r.window->resize(1000, 700);
        r.window->show();
        r.window->StartViewing({});
        QApplication::processEvents();
        return r;
    }();
    return s;
}

void BM_LoadAndShowDetails(benchmark::State& state)
{
    App();
    viewer_bench::ResultSet();
    for (auto _ : state) {
        viewer::ViewerSession model;
        model.Options.SetFileNames(viewer_bench::ResultSet());
        viewer::ui::ViewerWindow window(model);
        window.QuietMessages = true;
        window.resize(1000, 700);
        window.show();
        window.StartViewing({});
        window.Grid(viewer::kPageDetails)->viewport()->repaint();
        benchmark::DoNotOptimize(model.Run.MethodCount);
    }
}
BENCHMARK(BM_LoadAndShowDetails)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollDetailsToEnd(benchmark::State& state)
{
    App();
    Shown& s = Loaded();
    auto* grid = s.window->Grid(viewer::kPageDetails);
    for (auto _ : state) {
        grid->scrollToTop();
        grid->viewport()->repaint();
        grid->scrollToBottom();
        grid->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollDetailsToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortByHeader(benchmark::State& state)
{
    App();
    Shown& s = Loaded();
    auto* grid = s.window->Grid(viewer::kPageDetails);
    const int column = int(state.range(0));
    for (auto _ : state) {
        s.window->HeaderClicked(column);
        grid->viewport()->repaint();
    }
}
BENCHMARK(BM_SortByHeader)->DenseRange(1, 14)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

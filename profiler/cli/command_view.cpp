// "profiler view RESULT.txt": the viewer window for one result set, as "Load and View" opens it;
// with --screenshots DIR the windows are drawn offscreen into PNG files instead. Also the PDF
// report of "profiler report --pdf".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "platform/file_system.h"
#include "platform/message_sink.h"
#include "platform/named_mutex.h"
#include "common/language.h"
#include "common/settings.h"
#include "viewer/viewer_session.h"
#include "viewer/ui/report_printer.h"
#include "viewer/ui/screenshots.h"
#include "viewer/ui/viewer_application.h"
#include "viewer/ui/viewer_window.h"

namespace {

const char* const kUsage =
    "usage: profiler view RESULT.txt [--cycles | --units auto|us|ms|s] [--exclude-below 1|10|100|1000]\n"
    "           [--compare HISTORY.hst] [--language NAME] [--screenshots DIR]\n"
    "\n"
    "Opens the viewer window for the first run of a result set (RESULT.txt with its .tx2, .tx3\n"
    "and .nev beside it), as the main window's \"Load and View\" does.\n"
    "\n"
    "  --cycles           times in CPU cycles\n"
    "  --units U          auto (default), or fixed us, ms, s\n"
    "  --exclude-below N  leave out methods whose average runtime is below N microseconds\n"
    "  --compare FILE     compare with a history file (faster/slower marks, change sorts)\n"
    "  --language NAME    ENGLISH, DEUTSCH or another NAME.LAN beside the program\n"
    "  --screenshots DIR  draw every page, the call graph, the critical path, the trees, the\n"
    "                     history pop-up and printed pages into DIR as PNG files (no display\n"
    "                     needed) and end\n";

int Usage(const char* problem)
{
    std::fprintf(stderr, "profiler view: %s\n%s", problem, kUsage);
    return 2;
}

} // namespace

int RunViewCommand(int argc, char** argv)
{
    std::string result, units, compare, language, screenshots;
    bool cycles = false;
    double excludeBelow = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--cycles") {
            cycles = true;
        } else if (a == "--units") {
            if (!(v = value()) || (std::strcmp(v, "auto") && std::strcmp(v, "us") && std::strcmp(v, "ms") && std::strcmp(v, "s")))
                return Usage("--units takes auto, us, ms or s");
            units = v;
        } else if (a == "--exclude-below") {
            if (!(v = value()) || (std::strcmp(v, "1") && std::strcmp(v, "10") && std::strcmp(v, "100") && std::strcmp(v, "1000")))
                return Usage("--exclude-below takes 1, 10, 100 or 1000");
            excludeBelow = std::atof(v);
        } else if (a == "--compare") {
            if (!(v = value()))
                return Usage("--compare needs a history file");
            compare = v;
        } else if (a == "--language") {
            if (!(v = value()))
                return Usage("--language needs a name");
            language = v;
        } else if (a == "--screenshots") {
            if (!(v = value()))
                return Usage("--screenshots needs a directory");
            screenshots = v;
        } else if (!a.empty() && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else if (result.empty()) {
            result = a;
        } else {
            return Usage("only one result file");
        }
    }
    if (result.empty())
        return Usage("no result file");
    if (cycles && !units.empty())
        return Usage("--cycles and --units exclude each other");

    const std::string lang = language.empty() ? common::ReadCfgString("LANGUAGE", "ENGLISH") : language;
    common::SetLanguage(lang);
    int qtArgc = 1;
    auto app = viewer::ui::MakeViewerApplication(qtArgc, argv, !screenshots.empty());

    viewer::ViewerSession m;
    m.Options.SetFileNames(result);
    m.Options.German = viewer::IsGermanNumberFormat(lang);
    m.Options.TimeUnitMode = units == "us" ? viewer::kUnitsUs : units == "ms" ? viewer::kUnitsMs : units == "s" ? viewer::kUnitsS : viewer::kUnitsAuto;
    if (!compare.empty()) {
        m.Options.HistoryFileName = compare;
        m.Options.CompareHistory = platform::FileExists(compare);
    }
    viewer::ui::ViewerWindow window(m);
    window.QuietMessages = !screenshots.empty();
    // The testee may still be writing its result files; it holds this mutex meanwhile.
    platform::NamedMutex interlock;
    if (!interlock.Acquire("StopTempograf", 3000)) {
        platform::ShowMessage("Testee still storing results,\ntry later !");
        return 1;
    }
    viewer::ui::ViewStart start;
    start.CyclesMode = cycles;
    start.ExcludeBelowUs = excludeBelow;
    window.show();
    const int32_t loaded = window.StartViewing(start);
    interlock.Release();
    if (loaded < 0) {
        for (const std::string& text : window.ShownMessages)
            std::fprintf(stderr, "profiler view: %s\n", text.c_str());
        return 1;
    }
    if (!screenshots.empty()) {
        const QString prefix = m.Options.German ? QStringLiteral("de-") : QString();
        const QStringList files = viewer::ui::WriteViewerScreenshots(window, QString::fromStdString(screenshots), prefix);
        for (const QString& f : files)
            std::printf("%s\n", f.toLocal8Bit().constData());
        return files.isEmpty() ? 1 : 0;
    }
    return app->exec();
}

std::string ReportPdfBytes(const viewer::ViewerSession& m, int page, bool fullColour)
{
    static char name[] = "profiler";
    static char* args[] = {name, nullptr};
    int argc = 1;
    auto app = viewer::ui::MakeViewerApplication(argc, args, true);
    const QByteArray pdf = viewer::ui::ReportPdf(m, page, fullColour);
    return std::string(pdf.constData(), size_t(pdf.size()));
}

// "profiler view RESULT.txt": the viewer window for one result set, as "Load and View" opens it;
// with --screenshots DIR the windows are drawn offscreen into PNG files instead. Also the PDF
// report of "profiler report --pdf".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/args/argument_reader.h"
#include "cli/commands.h"
#include "cli/view_arguments.h"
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

// Describes the options taken by TakeViewOption as well as --screenshots, which the loop below
// handles itself.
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
    "  --screenshots DIR  draw every page, the call graph, the critical path, the flame graph\n"
    "                     (with a .cct), the trees, the history pop-up and printed pages into\n"
    "                     DIR as PNG files (no display needed) and end\n";

// Binds the command name and usage text, so that each early exit in RunViewCommand only has to
// supply the problem.
int Usage(const std::string& problem) { return cli::UsageError("view", problem, kUsage); }

} // namespace

// Runs in two modes that share everything up to the loaded window: with --screenshots it writes
// pictures and returns, otherwise it enters the event loop. The window keeps working on the
// session m, so m is declared first and destroyed after it.
int RunViewCommand(int argc, char** argv)
{
    std::string result, screenshots;
    ViewArguments view;
    cli::ArgumentReader r(argc, argv, cli::OptionWords::AnyDash);
    while (r.Next()) {
        if (r.Help()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // The view options get the first look at each argument; what they do not take is tested
        // for --screenshots, then for an unknown option, then as the result file.
        if (TakeViewOption(r, view))
            continue;
        if (r.Valued("screenshots")) {
            if (const std::optional<std::string> dir = r.Value("--screenshots needs a directory"))
                screenshots = *dir;
        } else if (r.IsOption()) {
            r.Fail("unknown option " + r.Arg());
        } else if (result.empty()) {
            result = r.Arg();
        } else {
            r.Fail("only one result file");
        }
    }
    if (r.Failed())
        return Usage(r.Error());
    if (result.empty())
        return Usage("no result file");
    // Combinations are judged only once each option has been read without error, so a faulty value
    // is reported before a conflict.
    if (const std::string conflict = ViewArgumentsConflict(view); !conflict.empty())
        return Usage(conflict);
    const std::string& units = view.units;
    const std::string& compare = view.compare;
    const std::string& language = view.language;

    // --language wins over the stored LANGUAGE setting, and ENGLISH applies when neither is given.
    // The resolved name also decides the number format and the prefix of the picture files below.
    const std::string lang = language.empty() ? common::ReadCfgString("LANGUAGE", "ENGLISH") : language;
    common::SetLanguage(lang);
    // Qt is told of one argument, so it does not try to interpret the command's own options.
    // QApplication refers to the count for as long as it lives, hence a variable declared ahead of
    // app.
    int qtArgc = 1;
    auto app = viewer::ui::MakeViewerApplication(qtArgc, argv, !screenshots.empty());

    viewer::ViewerSession m;
    m.Options.SetFileNames(result);
    m.Options.German = viewer::IsGermanNumberFormat(lang);
    // Anything but the three fixed units, "auto" included, ends in kUnitsAuto; "ms", for example,
    // passes the first test and gives kUnitsMs.
    m.Options.TimeUnitMode = units == "us"   ? viewer::kUnitsUs
                             : units == "ms" ? viewer::kUnitsMs
                             : units == "s"  ? viewer::kUnitsS
                                             : viewer::kUnitsAuto;
    // The file name is stored in either case, but comparison is switched on only when the history
    // file exists.
    if (!compare.empty()) {
        m.Options.HistoryFileName = compare;
        m.Options.CompareHistory = platform::FileExists(compare);
    }
    viewer::ui::ViewerWindow window(m);
    // In a screenshot run no one is there to dismiss a message box.
    window.QuietMessages = !screenshots.empty();
    // The testee may still be writing its result files; it holds this mutex meanwhile.
    platform::NamedMutex interlock;
    // Taken before StartViewing reads the files, so that a half-written result set is not loaded.
    // When the wait runs out, the command gives up with exit code 1.
    if (!interlock.Acquire("StopTempograf", 3000)) {
        platform::ShowMessage("Testee still storing results,\ntry later !");
        return 1;
    }
    viewer::ui::ViewStart start;
    start.CyclesMode = view.cycles;
    start.ExcludeBelowUs = view.excludeBelow;
    window.show();
    const int32_t loaded = window.StartViewing(start);
    // Released right after loading and before the result is examined, so that neither the error
    // path nor an open window keeps the measured program waiting.
    interlock.Release();
    // A negative value means that loading failed; the window's collected messages are repeated on
    // stderr, where a headless caller can see them.
    if (loaded < 0) {
        for (const std::string& text : window.ShownMessages)
            std::fprintf(stderr, "profiler view: %s\n", text.c_str());
        return 1;
    }
    if (!screenshots.empty()) {
        const QString prefix = viewer::ui::LanguagePrefix(m.Options.German);
        const QStringList files = viewer::ui::WriteViewerScreenshots(window, QString::fromStdString(screenshots), prefix);
        for (const QString& f : files)
            std::printf("%s\n", f.toLocal8Bit().constData());
        // An empty list means that no picture was written, which counts as failure.
        return files.isEmpty() ? 1 : 0;
    }
    return app->exec();
}

// Builds an offscreen application for the duration of the call, since Qt needs one to draw. Qt
// allows one application object at a time, so the caller must not have another alive.
std::string ReportPdfBytes(const viewer::ViewerSession& m, int page, bool fullColour)
{
    // Qt keeps using argv after construction, so the array and its string are static; it needs
    // writable characters and a closing null pointer.
    static char name[] = "profiler";
    static char* args[] = {name, nullptr};
    int argc = 1;
    auto app = viewer::ui::MakeViewerApplication(argc, args, true);
    const QByteArray pdf = viewer::ui::ReportPdf(m, page, fullColour);
    // The size is passed explicitly because PDF data may contain zero bytes, at which a plain C
    // string conversion would stop.
    return std::string(pdf.constData(), size_t(pdf.size()));
}

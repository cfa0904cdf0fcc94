// "profiler screenshots DIR [--language NAME] [--project PROJECT]": every window offscreen, one
// PNG per window and state, drawn with the shipped font at 96 DPI. Settings go to a scratch
// store, so the user's registry and profiler.cfi stay untouched.
#include "cli/args/argument_reader.h"
#include "cli/commands.h"

#include "platform/environment.h"
#include "platform/named_mutex.h"
#include "platform/user_runtime_dir.h"
#include "common/language.h"
#include "common/settings.h"
#include "shell/ui/message_box.h"
#include "shell/ui/program.h"
#include "shell/ui/screenshots.h"

#include <QApplication>
#include <QPalette>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Each subsystem's windows; a new ui/ folder adds its page function here.
const ui::ScreenshotPages kPages[] = {
    ui::ShellScreenshots,
    ui::ViewerScreenshots,
};

// Printed to stdout for a help request and handed to the usage error otherwise, so the ranges
// stated here have to agree with the checks in the argument loop.
const char* const kUsage =
    "usage: profiler screenshots DIR [--language NAME] [--project PROJECT] [--result RESULT.txt]\n"
    "                            [--scale FACTOR] [--palette light|dark]\n\n"
    "Renders every window of the profiler offscreen, in each state worth showing, to DIR as one\n"
    "PNG per window and state (main-profiling.png, log-after-run.png, notice-backup.png, ...;\n"
    "in German de-main-profiling.png, ...).\n"
    "  --language NAME   ENGLISH (default), DEUTSCH or the name of another .LAN file\n"
    "  --project FILE    the program file shown (default: a small sample project, always written\n"
    "                    to /tmp/tempograf-screenshots-UID/Sample so that the pictures do not\n"
    "                    vary; a given project is instrumented for the log picture)\n"
    "  --result FILE     also the viewer over this result file's first run: every page\n"
    "                    (viewer-details.png, ...), call-graph.png, critical-path.png,\n"
    "                    flame-graph.png, flame-graph-search.png and\n"
    "                    report-flame-graph.png (with a .cct),\n"
    "                    browser.png, never-called.png, history-popup.png and printed pages\n"
    "                    (report-details.png, report-max-rt-g.png)\n"
    "  --scale FACTOR    the windows as on a screen of 1366 x 768 at this scale factor (default 1;\n"
    "                    2 renders them on 2732 x 1536 pixels, as QT_SCALE_FACTOR=2 shows them)\n"
    "  --palette NAME    light (default) or dark: the colours of a dark desktop theme\n";

// The sample project's directory: one fixed, owner-only place, so that its path reads the same in
// the pictures of every run; runs at the same time take turns. The scratch directory when that
// place cannot be used.
std::string SampleDirectory(platform::NamedMutex& turn, const std::string& scratch)
{
    // The user id in the name gives each user a separate directory: id 1000 gets
    // /tmp/tempograf-screenshots-1000, with the project in its Sample subdirectory.
    const std::string dir = "/tmp/tempograf-screenshots-" + std::to_string(::getuid());
    // The lock is asked for first, and the short-circuit leaves the shared directory untouched
    // when the turn was not obtained. If either step fails, the sample goes to the scratch
    // directory, whose path differs between runs.
    if (!turn.Acquire("TempografScreenshots", 10 * 60 * 1000) || !platform::PrepareUserRuntimeDirectory(dir))
        return scratch + "/Sample";
    // With an error_code, remove_all reports a problem through ec instead of throwing. On a first
    // run there is nothing to remove, which does not count as an error.
    std::error_code ec;
    std::filesystem::remove_all(dir + "/Sample", ec); // the files of the last run's instrumentation
    return dir + "/Sample";
}

} // namespace

// All arguments are read and checked before any Qt object exists, so a usage error ends the
// command without side effects. After that the order matters: look, application, font, scratch
// settings, language, sample project, pages.
int RunScreenshotsCommand(int argc, char** argv)
{
    std::string dir, language = "ENGLISH", project, result, paletteName = "light";
    double scale = 1;
    cli::ArgumentReader r(argc, argv, cli::OptionWords::AnyDash);
    while (r.Next()) {
        if (r.Help()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (r.Valued("language") || r.Valued("project") || r.Valued("result")) {
            // The reference lets one branch serve three options: the name read picks the string to
            // overwrite, and a missing value leaves the default in place.
            std::string& target = r.Name() == "language" ? language : r.Name() == "project" ? project : result;
            if (const std::optional<std::string> v = r.Value("unexpected argument '" + r.Arg() + "'"))
                target = *v;
        } else if (r.Valued("scale")) {
            // Number gets only the lower bound, so the upper one is tested separately below. With
            // "--scale 5" the 5 is stored and then refused, and the command ends at the Failed
            // test before the scale is used.
            if (const std::optional<double> v = r.Number(0.5, "", "--scale wants a factor from 0.5 to 4"))
                scale = *v;
            if (scale > 4)
                r.Fail("--scale wants a factor from 0.5 to 4");
        } else if (r.Valued("palette")) {
            if (const std::optional<std::string> v = r.Choice({"light", "dark"}, "", "--palette is light or dark"))
                paletteName = *v;
        } else if (!r.IsOption() && !r.Arg().empty() && dir.empty()) {
            // The first non-empty plain argument becomes the directory. A second one, or an empty
            // one, falls through to the error branch.
            dir = r.Arg();
        } else {
            r.Fail("unexpected argument '" + r.Arg() + "'");
        }
    }
    // Tested before the missing directory, so a mistyped option is reported as itself and not as
    // "no directory given".
    if (r.Failed())
        return cli::UsageError("screenshots", r.Error(), kUsage);
    if (dir.empty())
        return cli::UsageError("screenshots", "no directory given", kUsage);

    // Has to come before the QApplication, because Qt settles its platform and scale factor while
    // that object is being constructed.
    ui::PrepareFixedLook(scale);
    QApplication app(argc, argv);
    const std::string programDir = platform::ExecutableDirectory();
    // A missing font is only a warning: the pictures are still drawn, and the exit code does not
    // reflect it.
    if (!ui::ApplyFixedFont(programDir + "/fonts"))
        std::fprintf(stderr, "profiler screenshots: font not found in %s/fonts\n", programDir.c_str());
    if (paletteName == "dark")
        QApplication::setPalette(ui::DarkPalette());
    // Holds the redirected settings and, as a fallback, the sample project. QTemporaryDir deletes
    // the directory when it is destroyed, so it has to live until all pages are drawn.
    QTemporaryDir scratch;
    const std::string work = scratch.path().toStdString();
    // Both stores are redirected before the language is set and the first page is drawn; moved
    // further down, earlier accesses would reach the user's own settings. The language directory
    // likewise precedes SetLanguage, which needs it to find a .LAN file.
    common::SetRegistryPath(work + "/registry.reg");
    common::SetCfgPath(work + "/profiler.cfi");
    common::SetLanguageDirectory(programDir);
    common::SetLanguage(language);
    // Nobody can click in an offscreen run, so message boxes are answered at once: kOk when the
    // buttons value is 1, kYes for other values.
    ui::SetMessageBoxHandler([](const QString&, int buttons) { return buttons == 1 ? ui::kOk : ui::kYes; });
    // Declared here and not inside SampleDirectory, so that the lock outlasts that call and covers
    // the sample while the pages are drawn from it.
    platform::NamedMutex turn;
    if (project.empty())
        project = ui::WriteSampleProject(SampleDirectory(turn, work));

    ui::Screenshots shots(QString::fromStdString(dir), language, project, programDir);
    shots.SetResult(result);
    // The page functions share one Screenshots object, which gathers the written names and the
    // failure count across them.
    for (ui::ScreenshotPages pages : kPages)
        pages(shots);
    for (const QString& f : shots.Written())
        std::printf("%s\n", f.toLocal8Bit().constData());
    // A single failed picture makes the exit code 1, although the pictures that were written have
    // been listed above.
    return shots.Failures() == 0 ? 0 : 1;
}

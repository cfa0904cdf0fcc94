// "profiler screenshots DIR": every window of the product rendered offscreen in each state worth
// showing, one PNG each, named window-state.png (de-window-state.png in German). Each subsystem's ui/ folder
// contributes a page function; the command calls them in turn (profiler/cli/command_screenshots.cpp lists them).
#pragma once

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace ui {

class Screenshots {
public:
    // project: a program file to show; "" = a small sample project written into a scratch copy.
    Screenshots(const QString& dir, const std::string& language, const std::string& project,
                const std::string& programDir);

    // Renders the window (shown offscreen, events processed) to DIR/name.png.
    bool Take(QWidget& window, const QString& name);
    const std::string& Project() const { return project_; }
    const std::string& ProgramDir() const { return programDir_; }
    const std::string& Language() const { return language_; }
    const std::vector<QString>& Written() const { return written_; }
    // A result file whose run the viewer's pictures show ("" = no viewer pictures).
    void SetResult(const std::string& resultFile) { result_ = resultFile; }
    const std::string& Result() const { return result_; }
    const QString& Dir() const { return dir_; }
    // Before each file name: "de-" for German pictures.
    const QString& Prefix() const { return prefix_; }
    // A picture drawn elsewhere: counted as written, or as a failure when empty.
    void Add(const QString& path);
    int Failures() const { return failures_; }

private:
    QString dir_;
    QString prefix_;
    std::string language_;
    std::string project_;
    std::string programDir_;
    std::string result_;
    std::vector<QString> written_;
    int failures_ = 0;
};

// A page function: renders its windows through the Screenshots object.
using ScreenshotPages = void (*)(Screenshots& shots);

// The shell's windows: main window per tab, log after a run, each notice.
void ShellScreenshots(Screenshots& shots);

// The viewer's windows over the result file: every page, call graph, critical path, trees,
// history pop-up and printed pages.
void ViewerScreenshots(Screenshots& shots);

// Writes the sample project (a program and a unit) into dir; returns its program file.
std::string WriteSampleProject(const std::string& dir);

} // namespace ui

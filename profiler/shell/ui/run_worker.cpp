/*
 * Carries one instrumenter run on its own thread and turns the run's plain callbacks into Qt
 * signals. The constructor stores input and language texts on the creating thread; run() then uses
 * them on the worker.
 */
#include "shell/ui/run_worker.h"

#include "common/language.h"

namespace ui {

RunWorker::RunWorker(instrumenter::RunInput input, const std::atomic<bool>* abort, QObject* parent)
    : QThread(parent), input_(std::move(input)), abort_(abort), texts_(common::CurrentLanguageTexts())
{
}

void RunWorker::run()
{
    instrumenter::RunCallbacks cb;
    cb.log = [this](const std::string& line) { emit logLine(QString::fromStdString(line)); };
    cb.status = [this](const std::string& text) { emit statusText(QString::fromStdString(text)); };
    cb.progress = [this](int done, int total, const std::string& file) {
        emit progress(done, total, QString::fromStdString(file));
    };
    cb.notice = [this](const std::string& text) { emit notice(QString::fromStdString(text)); };
    // Polled by the run; a null pointer means that it cannot be aborted.
    cb.abortRequested = [this] { return abort_ && abort_->load(); };
    // The run's messages come from the main texts of the language it started with.
    cb.text = [texts = texts_](const std::string& key, const std::string& english) {
        return texts->Text("MainForm", key, english);
    };
    // Lines gathered with the project are sent first, so they precede the run's own in the log.
    for (const std::string& line : input_.project.logLines)
        emit logLine(QString::fromStdString(line));
    report_ = instrumenter::RunInstrumentation(input_, cb);
}

} // namespace ui

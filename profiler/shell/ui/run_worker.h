// Runs an instrumentation, post-mortem or cleaning run on a worker thread. Log lines, status,
// progress and notices reach the window as queued signals; the abort request is read through a
// flag the window owns.
#pragma once

#include "instrumenter/instrumentation_run.h"
#include "common/language.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>

namespace ui {

class RunWorker : public QThread {
    Q_OBJECT
public:
    RunWorker(instrumenter::RunInput input, const std::atomic<bool>* abort, QObject* parent = nullptr);
    const instrumenter::RunReport& Report() const { return report_; } // after finished()
    instrumenter::RunMode Mode() const { return input_.mode; }

signals:
    void logLine(const QString& line);
    void statusText(const QString& text);
    void progress(int done, int total, const QString& file);
    void notice(const QString& text);

protected:
    void run() override;

private:
    instrumenter::RunInput input_;
    const std::atomic<bool>* abort_;
    std::shared_ptr<const common::LanguageTexts> texts_; // taken on the window's thread
    instrumenter::RunReport report_;
};

} // namespace ui

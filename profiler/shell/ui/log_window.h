// The profiling log: the run's lines as they come, with Abort while a run goes on, Close after it,
// Copy (every line with CR LF to the clipboard), Save to a text file and Clear.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>

class QListWidget;
class QPushButton;

namespace ui {

class LogWindow : public QDialog {
    Q_OBJECT
public:
    explicit LogWindow(QWidget* parent = nullptr);

    void Add(const QString& line); // enables Abort, disables Close
    void RunStarted();             // enables Abort, disables Close
    void RunFinished();            // disables Abort, enables Close
    // A run goes on and was not aborted: the window cannot be closed (close box, Esc) meanwhile.
    bool RunGoingOn() const;
    void ClearLog();
    QString Text() const; // every line followed by CR LF
    bool SaveTo(const QString& path) const;
    int LineCount() const;
    QString Line(int row) const;

    // The abort request read by the run: set by Abort, cleared when the window is shown, on Close
    // and at the start of each run.
    bool AbortRequested() const { return abort_.load(); }
    const std::atomic<bool>* AbortFlag() const { return &abort_; }
    void ClearAbort() { abort_ = false; }
    void Relabel();

public slots:
    void Abort();
    void Copy();
    void Save();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QListWidget* list_;
    QPushButton* abortBut_;
    QPushButton* closeBut_;
    QPushButton* copyBut_;
    QPushButton* saveBut_;
    QPushButton* clearBut_;
    std::atomic<bool> abort_{false};
};

} // namespace ui

// The viewer window: ten result pages over the core's grids, the run comment and the buttons of
// the upper bar, run navigation and the status line below, and on the Details page the search
// edits, the browser and change-sort buttons, the legend and the hint and Details check boxes.
// The rules live in the core (loading, sorting, searching, run navigation); this class binds them
// to widgets and opens the satellite windows.
#pragma once

#include "viewer/details_search.h"
#include "viewer/run_navigation.h"
#include "viewer/ui/source_opener.h"
#include "viewer/viewer_session.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace viewer::ui {

class BarChartWidget;
class CallGraphWindow;
class FlameGraphWindow;
class HistoryPopup;
class LegendItem;
class ResultGridView;
class TreeWindow;

struct ViewStart {
    bool CyclesMode = false;
    double OtherIndex = 0;
    double LocalIndex = 0;
    double EmulatedMHz = 0;
    double ExcludeBelowUs = 0;
};

class ViewerWindow : public QWidget {
    Q_OBJECT
public:
    explicit ViewerWindow(ViewerSession& m, QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // One "Load and View" of the model's result file: the first run; messages of the load are
    // shown (or, with `quiet`, left in the model). Returns the load's result.
    int32_t StartViewing(const ViewStart& start, bool quiet = false);
    // Every page, label and button from the model (after a load, navigation or sort).
    void Refresh();
    void ApplyTexts();

    // Run navigation (the buttons and Enter in the run edit).
    void PreviousRun();
    void NextRun();
    void TypedRun(int run);

    // Actions as the buttons and clicks start them.
    void HeaderClicked(int column);
    void ChangeSort(bool child);
    void Search(int column, QLineEdit* edit, SearchKey key);
    void RowClicked(ResultGridView* grid, int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void ShowBrowser();
    void ShowNeverCalled();
    // The flame graph of the run's calling contexts, or the message why there is none.
    void ShowFlameGraph();
    void SetDetailsPages(bool shown);
    void SetMinMax(bool own, bool shown);
    void SaveHistoryAs();
    void ExportCsv();
    void PrintReport(bool fullColour);

    ViewerSession& Model() { return m_; }
    ResultGridView* Grid(int page) { return grids_[size_t(page)]; }
    BarChartWidget* Chart(int chart) { return charts_[size_t(chart)]; }
    QTabWidget* Pages() { return pages_; }
    QLineEdit* SearchEdit(int column) { return search_[size_t(column - kColUnit)]; }
    QPushButton* PreviousButton() { return prev_; }
    QPushButton* NextButton() { return next_; }
    QLineEdit* RunEdit() { return runEdit_; }
    QCheckBox* DetailsBox() { return detBut_; }
    QCheckBox* MinMaxBox() { return minMax_; }
    CallGraphWindow* CallGraph() { return callGraph_; }
    FlameGraphWindow* FlameWindow() { return flame_; }
    QPushButton* FlameButton() { return flameBut_; }
    HistoryPopup* History() { return history_; }
    TreeWindow* Browser() { return browser_; }
    TreeWindow* NeverCalled() { return never_; }
    QLabel* StatusPanel() { return status_; }
    void SetSourceOpener(SourceOpener opener);
    // Where messages go instead of a plain box (the main window's message routine).
    void SetMessageSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
    // Messages that would have been shown in a box (tests and headless runs).
    bool QuietMessages = false;
    std::vector<std::string> ShownMessages;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* BuildPage(int page);
    // The bars above and below the pages, and what their controls do.
    QWidget* BuildTopBar();
    QWidget* BuildBottomBar(const QFont& font);
    void ConnectControls();
    QWidget* BuildDetailsPanel();
    void AfterNavigation(int32_t result);
    void RefillOpenTrees();
    void ShowSortIndicator();
    void ShowMessage(const std::string& text);
    void ShowCallGraphOf(const std::string& unit, const std::string& cls, const std::string& method);
    void HideSatellites();
    void SetHints(bool on);
    // An existing file is replaced only after the user's Yes; `replace` tells the writer.
    bool ReplaceConfirmed(const std::string& name, bool& replace);

    ViewerSession& m_;
    RunButtons buttons_;
    GridViewport viewport_;
    std::array<ResultGridView*, kPageCount> grids_{};
    std::array<BarChartWidget*, kChartCount> charts_{};
    std::array<QLabel*, kPageCount> labels_{};
    std::array<QLabel*, kPageCount> chartCaptions_{};
    std::array<QLineEdit*, 3> search_{};
    std::vector<LegendItem*> changeLegend_;
    LegendItem* percentLegend_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QPushButton* printCS_ = nullptr;
    QPushButton* printFC_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* notCalled_ = nullptr;
    QPushButton* flameBut_ = nullptr;
    QCheckBox* minMax_ = nullptr;
    QLabel* runComment_ = nullptr;
    QPushButton* prev_ = nullptr;
    QLineEdit* runEdit_ = nullptr;
    QLabel* runLab_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* histBut_ = nullptr;
    QCheckBox* minMaxChild_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* treeBut_ = nullptr;
    QPushButton* sortMax_ = nullptr;
    QPushButton* sortMaxChild_ = nullptr;
    QCheckBox* hintBox_ = nullptr;
    QCheckBox* detBut_ = nullptr;
    CallGraphWindow* callGraph_ = nullptr;
    FlameGraphWindow* flame_ = nullptr;
    HistoryPopup* history_ = nullptr;
    TreeWindow* browser_ = nullptr;
    TreeWindow* never_ = nullptr;
    SourceOpener opener_;
    std::function<void(const std::string&)> sink_;
    bool cacheNoticeShown_ = false;
    bool showingIndicator_ = false;
};

} // namespace viewer::ui

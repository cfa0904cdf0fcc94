// The viewer controls of the main window's "View results" tab without a window: the runtime
// threshold, the unit choice (cycles, automatic or fixed time units), the emulation inputs and the
// history file to compare with, what each click does to them and to the stored settings, and the
// checks that turn them into one "Load and View" request.
#pragma once

#include <string>

namespace shell {

// One "Load and View" as the viewer receives it.
struct ViewRequest {
    std::string resultFile;
    std::string historyFile;
    bool compareHistory = false;
    bool cyclesMode = false;
    int timeUnitMode = 0;  // 0 automatic, 1 µs, 2 ms, 3 s
    double otherIndex = 0; // the emulated computer's speed index
    double localIndex = 0; // this computer's (registry LOCALINDEX)
    double emulatedMHz = 0;
    double excludeBelowUs = 0; // 0 = no threshold
};

enum class UnitChoice { Cycles, Time, FixedTime };

class ViewTabState {
public:
    // The stored settings: VIEWTIME chooses cycles or time units, HISTPATH and EVALHIST the
    // history comparison (checked only while the file exists).
    void StartUp();

    // Events.
    void UnitChosen(UnitChoice choice);
    void FixedUnitChosen(int index); // 0 µs, 1 ms, 2 s
    void ExcludeToggled(bool on) { exclude_ = on; }
    void ThresholdChosen(int index) { threshold_ = index; } // 0 1 µs, 1 10 µs, 2 100 µs, 3 1 ms
    void EmulationToggled(bool on);
    void OtherIndexEdited(const std::string& text) { otherIndexText_ = text; }
    void SpeedEdited(const std::string& text) { speedText_ = text; }
    void HistoryChosen(const std::string& path); // the "History file" dialog's OK
    void HistoryEdited(const std::string& text);
    void CompareToggled(bool on);
    // The main window's project is `programFile` (at start-up and after every change). A history
    // file belongs to the project it was chosen for: another project starts without one, so that
    // its runs are not compared with another program's methods.
    void ProjectSelected(const std::string& programFile);

    // Queries.
    UnitChoice Units() const { return units_; }
    bool TimeUnits() const { return units_ == UnitChoice::Time; } // VIEWTIME on closing
    bool FixedUnitsEnabled() const { return units_ == UnitChoice::FixedTime; }
    int FixedUnit() const { return fixedUnit_; }
    bool Exclude() const { return exclude_; }
    int Threshold() const { return threshold_; }
    bool Emulation() const { return emulation_; }
    const std::string& OtherIndexText() const { return otherIndexText_; }
    const std::string& SpeedText() const { return speedText_; }
    const std::string& HistoryText() const { return historyText_; }
    bool Compare() const { return compare_; }
    bool CompareEnabled() const { return compareEnabled_; }

    // The request of "Load and View" for resultFile. Returns "" when it may start, otherwise the
    // message to show (empty result file: the status text) and nothing is loaded.
    std::string MakeRequest(const std::string& resultFile, ViewRequest& request) const;
    // 0 automatic, 1..3 fixed µs, ms, s.
    int TimeUnitMode() const;

private:
    UnitChoice units_ = UnitChoice::Time;
    int fixedUnit_ = 0;
    bool exclude_ = false;
    int threshold_ = 0;
    bool emulation_ = false;
    std::string otherIndexText_ = "0";
    std::string speedText_ = "0";
    std::string historyText_;
    bool compare_ = false;
    bool compareEnabled_ = false;
    std::string project_;        // the main window's project
    std::string historyProject_; // the project the history file was chosen for (HISTPROJECT)
};

} // namespace shell

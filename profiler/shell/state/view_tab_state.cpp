/*
 * Keeps the choices of the results tab and turns them into one checked load request. StartUp reads
 * them from the settings store, and the event methods change them, some writing the new value back
 * at once. History comparison and emulation exclude each other: turning one on turns the other
 * off. ProjectSelected ties the history file to a project, so it needs the path that StartUp has
 * read. MakeRequest only reads this state and returns either an error text or an empty string.
 */
#include "shell/state/view_tab_state.h"

#include "platform/file_system.h"
#include "common/language.h"
#include "common/settings.h"

#include <charconv>

namespace shell {
using namespace common; // the options, settings and texts this window state is built on
namespace {

// A floating number typed by the user: blanks around it allowed, a decimal comma read as a point
// (a German user types one); anything else is not a number.
bool ParseNumber(std::string text, double& value)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    for (char& c : text) {
        if (c == ',')
            c = '.';
    }
    // from_chars accepts a minus but no plus, so a leading plus is stepped over. The text cannot
    // be empty here, which makes text[0] valid.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    const auto res = std::from_chars(begin, text.data() + text.size(), value);
    // The whole text must be used up: " 2,5 " becomes "2.5" and passes, while "12 MHz" stops after
    // the 12 and is refused.
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

constexpr double kThresholdsUs[] = {1.0, 10.0, 100.0, 1000.0};

} // namespace

void ViewTabState::StartUp()
{
    units_ = ReadRegInt("VIEWTIME", 1) == 1 ? UnitChoice::Time : UnitChoice::Cycles;
    fixedUnit_ = 0;
    historyText_ = ReadRegString("HISTPATH", "");
    // A stored path whose file is gone stays visible in the field, but comparing is disabled.
    compareEnabled_ = !historyText_.empty() && platform::FileExists(historyText_);
    compare_ = compareEnabled_ && ReadRegString("EVALHIST", "0") == "1";
    historyProject_ = ReadRegString("HISTPROJECT", "");
}

void ViewTabState::ProjectSelected(const std::string& programFile)
{
    project_ = programFile;
    // Nothing changes without a history or without a project, or when the history already belongs
    // to this project.
    if (historyText_.empty() || programFile.empty() || programFile == historyProject_)
        return;
    if (historyProject_.empty()) {
        // A history chosen before projects were remembered with it: it stays with this one.
        historyProject_ = programFile;
        WriteRegString("HISTPROJECT", programFile);
        return;
    }
    // The stored values are cleared along with the members, otherwise the next StartUp would bring
    // the other project's history back.
    historyText_.clear();
    historyProject_.clear();
    compareEnabled_ = false;
    compare_ = false;
    WriteRegString("HISTPATH", "");
    WriteRegString("HISTPROJECT", "");
    WriteRegString("EVALHIST", "0");
}

void ViewTabState::UnitChosen(UnitChoice choice) { units_ = choice; }

void ViewTabState::FixedUnitChosen(int index)
{
    if (index >= 0 && index <= 2)
        fixedUnit_ = index;
}

// Fixed index 1 (ms) gives mode 2; cycles and automatic time both give 0, and cyclesMode tells
// them apart.
int ViewTabState::TimeUnitMode() const { return units_ == UnitChoice::FixedTime ? fixedUnit_ + 1 : 0; }

void ViewTabState::EmulationToggled(bool on)
{
    // Emulated times cannot be compared with a history of measured ones.
    emulation_ = on;
    if (on)
        compare_ = false;
}

void ViewTabState::HistoryChosen(const std::string& path)
{
    historyText_ = path;
    historyProject_ = project_;
    compareEnabled_ = true;
    compare_ = true;
    emulation_ = false;
    WriteRegString("HISTPATH", path);
    WriteRegString("HISTPROJECT", project_);
    WriteRegString("EVALHIST", "1");
}

void ViewTabState::HistoryEdited(const std::string& text)
{
    historyText_ = text;
    // An existing file enables comparing but leaves the tick as it was, whereas HistoryChosen also
    // sets it.
    if (!text.empty() && platform::FileExists(text)) {
        compareEnabled_ = true;
        historyProject_ = project_;
        WriteRegString("HISTPATH", text);
        WriteRegString("HISTPROJECT", project_);
        return;
    }
    compareEnabled_ = false;
    compare_ = false;
    WriteRegString("HISTPATH", "");
    WriteRegString("EVALHIST", "0");
}

void ViewTabState::CompareToggled(bool on)
{
    if (!compareEnabled_)
        return;
    compare_ = on;
    if (on)
        emulation_ = false;
    WriteRegString("EVALHIST", on ? "1" : "0");
}

std::string ViewTabState::MakeRequest(const std::string& resultFile, ViewRequest& request) const
{
    request = ViewRequest();
    if (resultFile.empty())
        return LangText("StatusBar12", "No resultfile selected");
    // From here on a refused request is already partly filled, so it may be used only when the
    // returned text is empty.
    request.resultFile = resultFile;
    request.historyFile = historyText_;
    request.compareHistory = !historyText_.empty() && compare_;
    if (emulation_) {
        if (!ParseNumber(otherIndexText_, request.otherIndex) || request.otherIndex < 0)
            return LangText("MsgBox22", "Wrong value for OTHER computers speed index");
        if (!ParseNumber(speedText_, request.emulatedMHz) || request.emulatedMHz < 60)
            return LangText("MsgBox23", "Wrong value for Speed");
        request.localIndex = ReadRegInt("LOCALINDEX", 0);
    }
    request.cyclesMode = units_ == UnitChoice::Cycles;
    request.timeUnitMode = TimeUnitMode();
    // ThresholdChosen stores its index unchecked, so the range is tested before the table is read;
    // index 2 gives 100 µs.
    if (exclude_ && threshold_ >= 0 && threshold_ <= 3)
        request.excludeBelowUs = kThresholdsUs[threshold_];
    return {};
}

} // namespace shell

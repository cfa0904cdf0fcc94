/*
 * Resets method records for reuse and builds the text key that orders them by unit, class and
 * method, ignoring ASCII case.
 */
#include "viewer/method_record.h"

#include "platform/ascii_text.h"

namespace viewer {

void ResetRecord(MethodRecord& r)
{
    r.SortKey.clear();
    r.Unit.clear();
    r.Class.clear();
    r.Method.clear();
    r.Measured = false;
    ClearFigures(r);
    r.Position = r.AvgChange = r.AvgChangeChild = 0;
    r.GroupSum = 0;
    // Just the counts are reset; the entries in Callers and Callees keep their old values here.
    r.CalleeCount = r.CallerCount = 0;
    r.Calls = r.RTSum = r.RTSumChild = 0;
    r.HistCalls = r.HistRTSum = r.HistRTSumChild = 0;
    r.ChangeMark = r.ChangeMarkChild = 2;
    r.InHistory = r.StartPoint = r.Recursive = 0;
    r.ProcNumber = 0;
}

void ClearFigures(MethodRecord& r)
{
    r.Percent = r.PercentChild = 0;
    r.Own = r.Child = Runtimes();
}

std::string UpperCase(const std::string& text) { return platform::AsciiUpperCase(text); }

std::string MakeSortKey(const std::string& unit, const std::string& cls, const std::string& method)
{
    std::string key = UpperCase(unit);
    // Padding makes a short unit sort before a longer one that starts with it, whatever the class.
    // "Main" gets 36 spaces, so its class starts at offset 40. Longer names are not cut.
    if (key.size() < 40)
        key.resize(40, ' ');
    key += UpperCase(cls);
    if (key.size() < 80)
        key.resize(80, ' ');
    key += UpperCase(method);
    return key;
}

} // namespace viewer

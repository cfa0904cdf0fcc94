/*
 * Reads, searches and rewrites an existing procedure list, and builds the new one while a run
 * numbers its bodies. Opening the writer loads the old list for its activation marks before the
 * file is deleted; entries then gather in memory until Close stores them. Each new entry looks up
 * its mark in the old table by unit, class and name. Writing an entry does not move the number
 * counter: the caller does that with AdvanceNumber or ReleaseOpenNumber, and without it the next
 * entry would get the same number.
 */
#include "instrumenter/procedure_list.h"

#include "formats/procedure_list.h"
#include "formats/result_files.h"
#include "formats/result_line.h"
#include "instrumenter/scanner.h"
#include "platform/utf8_line_file.h"
#include "platform/clock.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

namespace instrumenter {

namespace {

constexpr std::size_t kUnitWidth = 40;
constexpr std::size_t kUnitClassWidth = 80;

std::string NoClass() { return formats::kNoClass; }

// "Main", "TForm" and "Show" give MAIN filled to column 40, TFORM filled to column 80, then SHOW.
// A longer field is not cut but pushes the rest along, so different entries can end up with the
// same key.
std::string BuildKey(const std::string& unit, const std::string& klass, const std::string& name)
{
    std::string key = unit;
    if (key.size() < kUnitWidth)
        key.resize(kUnitWidth, ' ');
    key += klass;
    if (key.size() < kUnitClassWidth)
        key.resize(kUnitClassWidth, ' ');
    key += name;
    UpperCaseInPlace(key);
    return key;
}

// The class field as compared: without its trailing dot, "---" when empty.
std::string ComparedClass(std::string_view klass)
{
    if (!klass.empty() && klass.back() == '.')
        klass.remove_suffix(1);
    return klass.empty() ? NoClass() : std::string(klass);
}

// Skips a leading "+" and surrounding blanks, then wants the whole rest to be a number that fits
// an int: "+12" gives 12, while "12x" and "" fail. After a failure value must not be used, since
// the digits in front of the bad character may already be stored in it.
bool ParseNumber(std::string_view text, int& value)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Splits "unit-class.name" the way the reader does: unit before the first "-", class up to the
// first "." after it ("---" when none), name after it.
void SplitQualified(const std::string& qualified, std::string& unit, std::string& klass, std::string& name)
{
    // "Main-TForm.Show(Inner)" gives Main, TForm and Show(Inner); "Main-Show" gives Main, "---"
    // and Show. Without a dash the whole text is the unit and the name is empty.
    const std::size_t dash = qualified.find('-');
    unit = qualified.substr(0, dash);
    const std::string rest = dash == std::string::npos ? std::string() : qualified.substr(dash + 1);
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos) {
        klass = NoClass();
        name = rest;
    } else {
        klass = rest.substr(0, dot);
        name = rest.substr(dot + 1);
    }
}

} // namespace

// --- run stamp ---

RunStamp RunStamp::FromMillisecondsSinceMidnight(std::uint32_t ms)
{
    RunStamp s;
    // Dividing before doubling is what makes the value even: 10,000,000 ms give 2500 and then
    // 5000. The last millisecond of a day gives 43198, so the result fits 16 bits.
    s.value = static_cast<std::uint16_t>((ms / 4000u) * 2u);
    return s;
}

std::string RunStamp::Hex() const
{
    char buf[16];
    // A value of 5000 is hexadecimal 1388 and gives "$13880000".
    std::snprintf(buf, sizeof buf, "$%02X%02X0000", (value >> 8) & 0xFF, value & 0xFF);
    return buf;
}

std::string RunStamp::Decimal() const { return std::to_string(value); }

const RunStamp& ProgramRunStamp()
{
    // A function-local static is set up once, even with several threads, so every later call
    // returns the same stamp.
    static const RunStamp stamp = [] {
        const platform::LocalTime t = platform::GetLocalTime();
        const auto ms = static_cast<std::uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond);
        return RunStamp::FromMillisecondsSinceMidnight(ms);
    }();
    return stamp;
}

std::string RunStampHex() { return ProgramRunStamp().Hex(); }
std::string RunStampDecimal() { return ProgramRunStamp().Decimal(); }

// --- the table ---

bool ProcedureTable::IsActivating(std::string_view unit, std::string_view klass, std::string_view name) const
{
    const std::string u = UpperCase(unit);
    const std::string c = UpperCase(ComparedClass(klass));
    const std::string n = UpperCase(name);
    const std::string key = BuildKey(u, c, n);
    // The binary search relies on records being sorted by key, as ParseProcedureList leaves them;
    // code that changes the keys or adds records must restore that order.
    auto it = std::lower_bound(records.begin(), records.end(), key,
                               [](const SortEintrag& r, const std::string& k) { return r.key < k; });
    for (; it != records.end() && it->key == key; ++it) {
        // The fields are compared again one by one because overlong names can share a key. Among
        // duplicates one marked record is enough.
        if (it->activating && UpperCase(it->unit) == u && UpperCase(it->klass) == c && UpperCase(it->name) == n)
            return true;
    }
    return false;
}

int ParseProcedureList(std::string_view bytes, ProcedureTable& table)
{
    table.records.clear();
    table.header.clear();
    platform::Utf8LineFile in = platform::Utf8LineFile::FromBytes(bytes);
    int position = 0;
    while (!in.AtEnd() && table.records.size() < static_cast<std::size_t>(kMaxTableRecords)) {
        const std::string line = in.ReadLine();
        if (line.empty())
            continue;
        const std::size_t comma = line.find(formats::kNumberEnd);
        int number = 0;
        // One line without a comma or with an unreadable number rejects the whole list, so that no
        // caller works with half a table.
        if (comma == std::string::npos || !ParseNumber(std::string_view(line).substr(0, comma), number)) {
            table.records.clear();
            table.header.clear();
            return -1;
        }
        if (number == 1) { // the header's message-processing routine
            table.header = line;
            continue;
        }
        const std::size_t semicolon = line.find(formats::kPlaceSeparator, comma + 1);
        if (semicolon == std::string::npos) {
            table.records.clear();
            table.header.clear();
            return -1;
        }
        const std::string qualified = line.substr(comma + 1, semicolon - comma - 1);
        SortEintrag r;
        // The place keeps its leading separator, so TableLine can append it unchanged.
        r.place = line.substr(semicolon);
        SplitQualified(qualified, r.unit, r.klass, r.name);
        r.key = BuildKey(r.unit, r.klass, r.name);
        r.position = position++;
        r.number = number;
        // The mark is read from the first character of the line, which ParseNumber has skipped.
        r.activating = line.front() == formats::kActivatingMarker;
        table.records.push_back(std::move(r));
    }
    // The stable sort keeps entries with equal keys in file order.
    if (table.records.size() > 1)
        std::stable_sort(table.records.begin(), table.records.end(),
                         [](const SortEintrag& a, const SortEintrag& b) { return a.key < b.key; });
    return static_cast<int>(table.records.size());
}

int ReadProcedureList(const std::string& path, ProcedureTable& table)
{
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        table.records.clear();
        table.header.clear();
        return -1;
    }
    return ParseProcedureList(bytes, table);
}

std::string TableLine(const SortEintrag& r)
{
    std::string qualified = r.unit + formats::kUnitEnd;
    // "---" only stands for a missing class in the table and must not reach the file; leaving it
    // out turns the record back into "Main-Show".
    if (r.klass != NoClass())
        qualified += r.klass + formats::kClassEnd;
    qualified += r.name;
    return formats::ProcedureLineHead(r.activating, r.number, qualified) + r.place;
}

bool WriteProcedureListFromTable(const std::string& path, const ProcedureTable& table)
{
    // Pointers are sorted instead of the records, so the table keeps the key order that
    // IsActivating needs. Records with equal numbers follow each other in key order.
    std::vector<const SortEintrag*> byNumber;
    byNumber.reserve(table.records.size());
    for (const SortEintrag& r : table.records)
        byNumber.push_back(&r);
    std::stable_sort(byNumber.begin(), byNumber.end(),
                     [](const SortEintrag* a, const SortEintrag* b) { return a->number < b->number; });
    platform::Utf8LineFile out(path, false, true);
    if (!table.header.empty())
        out.WriteLine(table.header);
    for (const SortEintrag* r : byNumber)
        out.WriteLine(TableLine(*r));
    return out.Close();
}

std::string ProcedureListPath(const std::string& exeDir)
{
    // An empty directory gives the bare file name, which is then relative to the current
    // directory.
    if (exeDir.empty())
        return formats::kProcedureListName;
    return exeDir.back() == '/' ? exeDir + formats::kProcedureListName : exeDir + "/" + formats::kProcedureListName;
}

std::string HeaderLine(ClassLibrary library, const std::string& outputDir)
{
    // Both arrays are indexed by the value of ClassLibrary, so their order and length must follow
    // that enumeration. Index 1 with the directory "out/" gives
    // "1,ChronintC-Application.Process/HandleMessages;out/ChronintC.pas;431".
    static constexpr const char* kSuffix[] = {"", "C", "F"};
    static constexpr const char* kLine[] = {"305", "431", "227"};
    const int k = static_cast<int>(library);
    std::string dir = outputDir;
    if (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    return std::string("1,Chronint") + kSuffix[k] + "-Application.Process/HandleMessages;" + dir + "/" + "Chronint" +
           kSuffix[k] + ".pas;" + kLine[k];
}

// --- the writer ---

bool ProcedureList::Open(const Options& options, RunLog& log)
{
    // All state of an earlier run is reset here, so one object can serve several runs. open_
    // becomes true only at the very end; after a failure Close therefore returns false and writes
    // nothing.
    options_ = options;
    open_ = false;
    text_.clear();
    entries_ = 0;
    libraryPhase_ = false;
    savedUpward_ = 0;
    activationRequests_.clear();
    closedTopLevel_.clear();
    counter_ = options.mode == ListMode::Profiling ? kFirstProfilingNumber : kFirstPostMortemNumber;
    counterWritten_ = false;
    path_ = ProcedureListPath(options.exeDir);
    leftOut_.clear();
    leftOutCount_ = 0;
    std::string listed;
    if (!options.leftOutList.empty() && platform::ReadWholeFile(options.leftOutList, listed))
        leftOut_ = ParseDeactivationList(listed);

    // Has to come before the removal below, which deletes the file that holds the marks.
    ReadProcedureList(path_, previous_); // marks survive; a missing or broken list gives none
    bool creatable = platform::DirectoryExists(options.exeDir);
    if (creatable) {
        // The result is ignored because there may be no old file; the write that follows decides
        // whether the list can be stored.
        std::remove(path_.c_str());
        // Prove now that the list can be stored there, so that a run does not instrument for nothing.
        creatable = platform::WriteWholeFile(path_, "");
    }
    if (!creatable) {
        log.Error(log.Text("Logform14", "Directory does not exist:") + " " + options.exeDir);
        if (!options.outputDir.empty() && options.outputDir != options.exeDir)
            log.Add("   (" + options.outputDir + ")");
        return false;
    }
    if (options.mode == ListMode::Profiling)
        AppendLine(HeaderLine(options.library, options.outputDir));
    open_ = true;
    return true;
}

bool ProcedureList::Close()
{
    if (!open_)
        return false;
    // Cleared before writing, so that a second Close returns false instead of storing again. Until
    // this write the file on disk is the empty one made by Open.
    open_ = false;
    return platform::WriteWholeFile(path_, text_);
}

void ProcedureList::AppendLine(std::string_view line)
{
    text_.append(line);
    text_.append("\r\n");
}

void ProcedureList::ReleaseOpenNumber()
{
    // Does nothing when AdvanceNumber has already run for the last entry. If entry 7 was written
    // and its body never closed, the counter moves to 8.
    if (counterWritten_)
        AdvanceNumber();
}

void ProcedureList::AdvanceNumber()
{
    counterWritten_ = false;
    if (libraryPhase_)
        --counter_;
    else
        ++counter_;
}

void ProcedureList::EnterLibraryPhase()
{
    // A second call must not get through: it would save a downward number as the upward limit and
    // start again at the top.
    if (libraryPhase_)
        return;
    libraryPhase_ = true;
    savedUpward_ = counter_;
    counter_ = kFirstLibraryNumber;
    counterWritten_ = false;
}

bool ProcedureList::NumberLimitReached() const
{
    // With 500 saved as the upward value, the library phase can use 63999 down to 501 and stops at
    // 500. Outside that phase 63999 is still usable and 64000 is the limit.
    if (libraryPhase_)
        return savedUpward_ >= counter_;
    return counter_ > kMaxRoutineNumber;
}

bool ProcedureList::WasActivating(const std::string& qualified) const
{
    if (previous_.records.empty())
        return false;
    // The new name is split by the same function as the names of the old list, so a class with
    // several dots is divided alike on both sides.
    std::string unit, klass, name;
    SplitQualified(qualified, unit, klass, name);
    return previous_.IsActivating(unit, klass, name);
}

// Levels are kept as a set: repeated requests for one level before its next entry count once.
void ProcedureList::RequestActivation(int level) { activationRequests_.insert(level); }

void ProcedureList::AddClosedTopLevel(const std::string& upperName) { ++closedTopLevel_[upperName]; }

// Overload suffixes are counted per file, so the first routine of a name in the next file again
// gets none.
void ProcedureList::StartFile() { closedTopLevel_.clear(); }

ProcedureList::EntryResult ProcedureList::WriteEntry(const std::string& unit, const std::string& klass,
                                                     const std::vector<std::string>& names, int level,
                                                     const std::string& file, int line, bool force)
{
    EntryResult r;
    r.isMethod = !klass.empty();
    const int number = counter_;
    std::string outermost = names.empty() ? std::string() : names.front();
    if (outermost.empty())
        outermost = "??? " + std::to_string(number) + " ???";
    // Set before the decision to measure, so the caller has it for unmeasured bodies too. It
    // carries no overload suffix; AddClosedTopLevel must be given this same string, or the count
    // looked up below stays at zero.
    r.upperName = UpperCase(unit + "-" + klass + outermost);
    // A local routine that is not measured returns before it takes a number or uses up an
    // activation request.
    r.measured = force || level <= 0 || options_.measureLocalRoutines;
    if (!r.measured)
        return r;
    r.number = number;

    std::string name = outermost;
    const auto closed = closedTopLevel_.find(r.upperName);
    const int earlier = closed == closedTopLevel_.end() ? 0 : closed->second;
    // The first routine of a name gets no suffix. After two closed ones of the same name, the
    // third becomes "Show#3".
    if (earlier > 0)
        name += "#" + std::to_string(earlier + 1);
    // Names Show, Inner and Deep with level 2 give "Show(Inner-Deep)". The second loop condition
    // keeps a level beyond the list of names from reading past its end.
    if (level > 0) {
        name += '(';
        for (int k = 1; k <= level && k < static_cast<int>(names.size()); ++k) {
            if (k > 1)
                name += '-';
            name += names[static_cast<std::size_t>(k)];
        }
        name += ')';
    }

    // Names as the runtime registers them, so that the runtime's list finds them again; an
    // explicitly marked section (force) is always measured.
    if (!force && !leftOut_.empty() && leftOut_.count(unit + "-" + klass + name) > 0) {
        r.measured = false;
        r.leftOut = true;
        // counter_ has not moved, so the number goes to the next measured body and the list gets
        // no gap.
        r.number = -1;
        ++leftOutCount_;
        return r;
    }

    // Erasing both tests for the request and uses it up, so it marks one entry only. The old list
    // is asked only when there was no request, and with the full name, so each overload keeps its
    // own mark.
    bool activating = activationRequests_.erase(level) > 0;
    if (!activating)
        activating = WasActivating(unit + "-" + klass + name);

    AppendLine(formats::ProcedureLineHead(activating, number, unit + formats::kUnitEnd + klass + name) +
               formats::ProcedurePlace(file, line));
    // The counter stays on this number while the body is open; the flag tells ReleaseOpenNumber
    // that it is taken.
    counterWritten_ = true;
    ++entries_;
    return r;
}

int ProcedureList::WriteSectionEntry(const std::string& unit, std::string_view section, const std::string& file, int line)
{
    const int number = counter_;
    const std::string name(section);
    // Sections count as level 0, so they use up a request made outside any routine. The
    // deactivation list is not asked here.
    bool activating = activationRequests_.erase(0) > 0;
    if (!activating)
        activating = WasActivating(unit + "-" + name);
    AppendLine(formats::ProcedureLineHead(activating, number, unit + formats::kUnitEnd + name) +
               formats::ProcedurePlace(file, line));
    counterWritten_ = true;
    ++entries_;
    return number;
}

std::unordered_set<std::string> ParseDeactivationList(std::string_view bytes)
{
    std::unordered_set<std::string> names;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        // A last line without a line feed is taken whole, because substr accepts npos as a length.
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() >= 2)
            names.emplace(line);
    }
    return names;
}

} // namespace instrumenter

/*
 * Keeps the state behind choosing the methods that start the measurement. Loading reads the
 * procedure table and derives the unit names and the marked rows from it; a tree click sets the
 * pending selection, which adding turns into a row. Deleting clears marks in the table at once,
 * while added rows get theirs only on saving, which then writes the whole table back. A failed
 * load leaves an error text that blocks adding and saving until the next load or clear.
 */
#include "shell/state/activation_editor.h"

#include "platform/ascii_text.h"

namespace shell {

const char* const kActivationNotSavedQuestion = "You did not save! Do you really want to close?";
const char* const kActivationNoMethodsQuestion = "You did not define activating methods! Do you really want to close?";
const char* const kActivationWriteError = "Error at writing file PROFLST.ASC";

namespace {

constexpr const char* kNoClass = "---";

using platform::AsciiUpperCase;

bool SameNoCase(const std::string& a, const std::string& b) { return AsciiUpperCase(a) == AsciiUpperCase(b); }

// Makes an empty class equal to "---", so both spellings mean a routine outside any class.
std::string ClassOrNone(const std::string& klass) { return klass.empty() ? kNoClass : klass; }

} // namespace

bool ActivationEditor::Load(const std::string& path, int barWidth, const std::function<void(int, int)>& progress)
{
    // Starts from nothing, so a failed load cannot leave rows or a selection of the previous file
    // behind.
    Clear();
    path_ = path;
    if (instrumenter::ReadProcedureList(path, table_) < 0) {
        error_ = {"Error at file access:", path};
        return false;
    }
    const int total = int(table_.records.size());
    // Wide enough a bar moves once per entry; a longer list moves it once per pixel.
    const int step = total > barWidth - 2 ? total / (barWidth - 2 > 0 ? barWidth - 2 : 1) + 1 : 1;
    std::string lastUnit;
    for (int i = 0; i < total; ++i) {
        const instrumenter::SortEintrag& r = table_.records[std::size_t(i)];
        const std::string upper = AsciiUpperCase(r.unit);
        // Only neighbours are compared, which relies on a unit's entries being consecutive. The
        // empty test lets a first unit with an empty name through, since lastUnit starts out empty
        // as well.
        if (units_.empty() || upper != lastUnit)
            units_.push_back(r.unit);
        lastUnit = upper;
        // The list has room for 32 methods; further marks stay in the file as they are.
        const ActivationRow row{r.unit, r.klass, r.name};
        if (r.activating && int(rows_.size()) < kMaxRows && !Listed(row))
            rows_.push_back(row);
        // With 1000 entries and a bar of 202, step is 1000 / 200 + 1 = 6, so every sixth entry
        // reports, and the last one too. The default width 0 makes step larger than total, which
        // leaves only the final call.
        if (progress && ((i + 1) % step == 0 || i + 1 == total))
            progress(i + 1, total);
    }
    return true;
}

void ActivationEditor::Clear()
{
    path_.clear();
    table_ = {};
    units_.clear();
    rows_.clear();
    error_.clear();
    selection_ = {};
    selectionComplete_ = false;
    selectedRow_ = 0;
    dirty_ = false;
}

std::vector<ActivationTreeChild> ActivationEditor::Expand(const std::string& unit) const
{
    std::vector<ActivationTreeChild> children;
    const std::string upper = AsciiUpperCase(unit);
    bool inRun = false;
    std::string lastClass;
    ActivationTreeChild* current = nullptr;
    for (const instrumenter::SortEintrag& r : table_.records) {
        if (AsciiUpperCase(r.unit) != upper) {
            if (inRun)
                break; // the unit's entries are consecutive
            continue;
        }
        const std::string klass = AsciiUpperCase(r.klass);
        // A new node starts when the class changes, ignoring case. current points into children
        // and would dangle if the vector grew, so it is renewed after each class node and is null
        // while plain routines are appended.
        if (!inRun || klass != lastClass) {
            current = nullptr;
            if (r.klass != kNoClass) {
                children.push_back({r.klass, true, {}});
                current = &children.back();
            }
        }
        inRun = true;
        lastClass = klass;
        if (current)
            current->methods.push_back(r.name);
        else
            children.push_back({r.name, false, {}});
    }
    return children;
}

std::string ActivationEditor::Cell(int row, int column) const
{
    if (row < 1 || column < 0 || column > 3)
        return {};
    // After a failed load column 1 shows the error lines from row 1 on, and all other cells are
    // empty.
    if (!error_.empty())
        return column == 1 && row <= int(error_.size()) ? error_[std::size_t(row - 1)] : std::string();
    if (row > int(rows_.size()))
        return {};
    const ActivationRow& r = rows_[std::size_t(row - 1)];
    switch (column) {
    case 0: return row == selectedRow_ ? ">>" : " ";
    case 1: return r.unit;
    case 2: return r.klass;
    default: return r.method;
    }
}

bool ActivationEditor::SelectTree(const std::vector<std::string>& path, bool hasChildren)
{
    // Cleared first, so clicking a unit or class node also disables adding the method chosen
    // before.
    selectionComplete_ = false;
    // A class node has two path parts as well; only its children tell it from a plain routine.
    if (path.size() == 2 && !hasChildren) { // a routine outside any class
        selection_ = {AsciiUpperCase(path[0]), kNoClass, path[1]};
        selectionComplete_ = true;
    } else if (path.size() == 3) {
        selection_ = {path[0], path[1], path[2]};
        selectionComplete_ = true;
    }
    return selectionComplete_; // unit and class nodes cannot be selected
}

void ActivationEditor::SelectRow(int row) { selectedRow_ = row >= 1 && row <= int(rows_.size()) ? row : 0; }

bool ActivationEditor::AddEnabled() const
{
    return error_.empty() && !path_.empty() && selectionComplete_ && int(rows_.size()) < kMaxRows && !Listed(selection_);
}

bool ActivationEditor::Listed(const ActivationRow& row) const
{
    for (const ActivationRow& r : rows_) {
        if (SameNoCase(r.unit, row.unit) && SameNoCase(ClassOrNone(r.klass), ClassOrNone(row.klass)) &&
            SameNoCase(r.method, row.method))
            return true;
    }
    return false;
}

// Sets or clears the mark on every record that matches without regard to case, not just the first.
void ActivationEditor::SetMark(const ActivationRow& row, bool on)
{
    const std::string unit = AsciiUpperCase(row.unit);
    const std::string klass = AsciiUpperCase(ClassOrNone(row.klass));
    const std::string method = AsciiUpperCase(row.method);
    for (instrumenter::SortEintrag& r : table_.records) {
        if (AsciiUpperCase(r.unit) == unit && AsciiUpperCase(r.klass) == klass && AsciiUpperCase(r.name) == method)
            r.activating = on;
    }
}

void ActivationEditor::Add()
{
    if (!AddEnabled())
        return;
    // The table is not marked yet. The selection stays, but it is now listed, so AddEnabled turns
    // false until another method is chosen.
    rows_.push_back(selection_);
    selectedRow_ = 0;
    dirty_ = true;
}

// The row must be in 1..count; it is not checked here. The mark has to be cleared now, because
// saving only sets marks and would otherwise write the deleted method back as activating.
void ActivationEditor::DeleteRow(int row)
{
    SetMark(rows_[std::size_t(row - 1)], false);
    rows_.erase(rows_.begin() + (row - 1));
    selectedRow_ = 0;
    dirty_ = true;
}

void ActivationEditor::Delete()
{
    if (DeleteEnabled())
        DeleteRow(selectedRow_);
}

void ActivationEditor::DeleteAll()
{
    // Going backwards keeps the numbers of the remaining rows valid while rows are erased.
    for (int row = int(rows_.size()); row >= 1; --row)
        DeleteRow(row);
}

bool ActivationEditor::Save()
{
    if (!error_.empty() || path_.empty())
        return false; // nothing was read: never overwrite the file with an empty table
    dirty_ = false;
    selectedRow_ = 0;
    // Only adds marks, so methods that were marked in the file but found no room in the list keep
    // theirs.
    for (const ActivationRow& r : rows_)
        SetMark(r, true);
    return instrumenter::WriteProcedureListFromTable(path_, table_);
}

ActivationEditor::CloseQuestion ActivationEditor::AskOnClose() const
{
    // An empty list takes precedence, even when there are unsaved deletions.
    if (rows_.empty())
        return CloseQuestion::NoMethods;
    return dirty_ ? CloseQuestion::Unsaved : CloseQuestion::None;
}

} // namespace shell

/*
 * Keeps the two lists behind the excluded-directories window and moves entries between them. Open
 * fills both from texts separated by semicolons, Copy and Delete carry the selected entry across,
 * and Text joins the right list again. A move sorts the receiving list and selects the entry
 * there. added_ and removed_ gather what happened until PrepareSave turns them into a question.
 * Rows emptied by EditExcluded stay until the next Compact, so PrepareSave has to run before Text.
 */
#include "shell/state/exclusion_editor.h"

#include "formats/shell_sort.h"
#include "platform/ascii_text.h"

#include <algorithm>

namespace shell {

const char* const kExclusionCleanQuestion = "For this action the sources have to be cleaned before !!!\n"
                                            "             After that re-profiling is necessary.\n"
                                            "             Do you want to clean the sources ?";
const char* const kExclusionReprofileMessage = "This action requires reprofiling !!!";

namespace {

// Empty parts are dropped, so "a;;b;" gives "a" and "b" and an empty text gives no parts; blanks
// are kept.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t semi = text.find(';', start);
        const std::string part = text.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        if (!part.empty())
            parts.push_back(part);
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }
    return parts;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return platform::AsciiUpperCase(a) == platform::AsciiUpperCase(b);
}

bool Contains(const std::vector<std::string>& list, const std::string& text, bool ignoreCase)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& e) { return ignoreCase ? SameIgnoringCase(e, text) : e == text; });
}

void SortByUpperCase(std::vector<std::string>& list)
{
    // ShellSort gets a greater-than test here; std::sort with the same test would sort descending.
    formats::ShellSort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return platform::AsciiUpperCase(a) > platform::AsciiUpperCase(b);
    });
}

std::string WithoutTrailingSlashes(std::string s)
{
    // A lone "/" is kept, so the root directory does not turn into an empty text.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace

void ExclusionEditor::Open(const std::string& projectDir, const std::string& exclusionText, const std::string& searchPath)
{
    projectDir_ = WithoutTrailingSlashes(projectDir);
    left_.clear();
    right_.clear();
    added_ = removed_ = false;
    // The right list has to be filled first, because the left one leaves out what is excluded
    // already: with "/a;/b" excluded, the search path "/b;/c;/C" offers only "/c".
    for (const std::string& e : Split(exclusionText)) {
        if (SameIgnoringCase(e, projectDir_) || Contains(right_, e, true))
            continue;
        right_.push_back(e);
    }
    SortRight();
    for (const std::string& e : Split(searchPath)) {
        if (SameIgnoringCase(e, projectDir_) || Contains(left_, e, true) || Contains(right_, e, true))
            continue;
        left_.push_back(e);
    }
    SortLeft();
    leftRow_ = left_.empty() ? -1 : 0;
    rightRow_ = -1;
}

void ExclusionEditor::SortLeft() { SortByUpperCase(left_); }
void ExclusionEditor::SortRight() { SortByUpperCase(right_); }

bool ExclusionEditor::InRight(const std::string& text, bool ignoreCase) const
{
    return Contains(right_, text, ignoreCase);
}

void ExclusionEditor::SelectLeft(int row) { leftRow_ = row >= 0 && row < int(left_.size()) ? row : -1; }
void ExclusionEditor::SelectRight(int row) { rightRow_ = row >= 0 && row < int(right_.size()) ? row : -1; }

bool ExclusionEditor::CopyEnabled() const
{
    // An in-place edit can give a right row the same text as a left one; copying is off then. The
    // comparison is exact, unlike the one in Open.
    return leftRow_ >= 0 && leftRow_ < int(left_.size()) && !InRight(left_[std::size_t(leftRow_)], false);
}

bool ExclusionEditor::Compact()
{
    const std::size_t before = right_.size();
    right_.erase(std::remove(right_.begin(), right_.end(), std::string()), right_.end());
    if (right_.size() < before) {
        // An emptied row counts as a removal, so PrepareSave asks for reprofiling. The right
        // selection is dropped only when it now lies past the end.
        removed_ = true;
        if (rightRow_ >= int(right_.size()))
            rightRow_ = -1;
        return false;
    }
    return true;
}

void ExclusionEditor::Copy(bool includeSubdirectories)
{
    Compact();
    if (leftRow_ < 0 || leftRow_ >= int(left_.size()))
        return;
    const std::string text = left_[std::size_t(leftRow_)];
    added_ = true;
    if (InRight(text, false))
        return;
    const std::string entry = includeSubdirectories ? text + "/*" : text;
    right_.push_back(entry);
    left_.erase(left_.begin() + leftRow_);
    // The selection goes to the row above the one taken out, or stays at 0: row 3 becomes 2.
    leftRow_ = left_.empty() ? -1 : std::max(0, leftRow_ - 1);
    SortRight();
    // Sorting has moved the new entry, so its row is looked up again; it was just added and is
    // sure to be found.
    rightRow_ = int(std::find(right_.begin(), right_.end(), entry) - right_.begin());
}

void ExclusionEditor::Delete()
{
    // A cell emptied in place is compacted away first; this press then deletes nothing.
    if (!Compact())
        return;
    if (!DeleteEnabled())
        return;
    removed_ = true;
    std::string text = right_[std::size_t(rightRow_)];
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "/*") == 0)
        text.resize(text.size() - 2);
    right_.erase(right_.begin() + rightRow_);
    rightRow_ = right_.empty() ? -1 : std::max(0, rightRow_ - 1);
    // The left list may hold the directory already; it is then not added twice, and the lookup
    // below selects the existing row.
    if (!Contains(left_, text, false))
        left_.push_back(text);
    SortLeft();
    leftRow_ = int(std::find(left_.begin(), left_.end(), text) - left_.begin());
}

void ExclusionEditor::DeleteAll()
{
    Compact();
    while (!right_.empty()) {
        // Delete needs a valid row: with no selection it would return without removing anything
        // and this loop would not end.
        rightRow_ = int(right_.size()) - 1;
        Delete();
    }
    rightRow_ = -1;
}

// Stores the text without sorting, so the row numbers stay as the window shows them; an empty text
// is dropped by the next Compact.
void ExclusionEditor::EditExcluded(int row, const std::string& text)
{
    if (row >= 0 && row < int(right_.size()))
        right_[std::size_t(row)] = text;
}

ExclusionEditor::SaveQuestion ExclusionEditor::PrepareSave()
{
    Compact();
    // An addition outranks a removal, and each call clears one flag only. After a copy and a
    // delete the first call gives Clean, a second one Reprofile, a third None.
    if (added_) {
        added_ = false;
        return SaveQuestion::Clean;
    }
    if (removed_) {
        removed_ = false;
        return SaveQuestion::Reprofile;
    }
    return SaveQuestion::None;
}

std::string ExclusionEditor::Text() const
{
    std::string text;
    for (const std::string& e : right_)
        text += (text.empty() ? "" : ";") + e;
    return text;
}

} // namespace shell

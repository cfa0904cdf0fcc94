// The excluded-directories window's lists and rules without a window: the left list offers the
// search path's directories, the right list holds the excluded ones (an entry ending in "/*"
// includes its subdirectories). The project directory is never offered or stored; both lists
// sort by their upper-cased text.
#pragma once

#include <string>
#include <vector>

namespace shell {

class ExclusionEditor {
public:
    enum class SaveQuestion {
        None,      // save at once
        Clean,     // an entry was added: "clean the sources first?" (Yes / No / Cancel)
        Reprofile, // only entries removed: "This action requires reprofiling !!!"
    };

    // Fills both lists: the right from the exclusion text, the left from the search path.
    void Open(const std::string& projectDir, const std::string& exclusionText, const std::string& searchPath);

    const std::vector<std::string>& Excludable() const { return left_; }
    const std::vector<std::string>& Excluded() const { return right_; }
    int LeftSelection() const { return leftRow_; }   // -1: none
    int RightSelection() const { return rightRow_; } // -1: none

    void SelectLeft(int row);
    void SelectRight(int row);
    bool CopyEnabled() const;
    bool DeleteEnabled() const { return rightRow_ >= 0 && rightRow_ < int(right_.size()); }
    bool DeleteAllEnabled() const { return !right_.empty(); }

    void Copy(bool includeSubdirectories); // left selection to the right list
    void Delete();                         // right selection back to the left list
    void DeleteAll();
    void EditExcluded(int row, const std::string& text); // a cell edited in place

    // Save+Close: compacts, then names the question to ask (and forgets it was due).
    SaveQuestion PrepareSave();
    std::string Text() const; // the entries joined with ";"

private:
    bool Compact(); // drops emptied right rows; false when the count fell (an action is skipped)
    bool InRight(const std::string& text, bool ignoreCase) const;
    void SortLeft();
    void SortRight();

    std::string projectDir_;
    std::vector<std::string> left_;
    std::vector<std::string> right_;
    int leftRow_ = -1;
    int rightRow_ = -1;
    bool added_ = false;
    bool removed_ = false;
};

// The question texts of Save+Close.
extern const char* const kExclusionCleanQuestion;
extern const char* const kExclusionReprofileMessage;

} // namespace shell

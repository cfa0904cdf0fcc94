// The activating-methods window's tree, list and rules without a window. The tree offers the
// instrumented units, classes and methods of a procedure list (proflst.asc); the list holds the
// methods that start the measurement (at most 32); saving writes their marks back to the file.
#pragma once

#include "instrumenter/procedure_list.h"

#include <functional>
#include <string>
#include <vector>

namespace shell {

struct ActivationRow {
    std::string unit;
    std::string klass; // "---" for a routine outside any class
    std::string method;
};

// A child of a unit node: a class node with its methods, or a method outside any class.
struct ActivationTreeChild {
    std::string text;
    bool isClass = false;
    std::vector<std::string> methods;
};

class ActivationEditor {
public:
    static constexpr int kMaxRows = 32;
    enum class CloseQuestion {
        None,      // close at once
        Unsaved,   // "You did not save! Do you really want to close?"
        NoMethods, // "You did not define activating methods! Do you really want to close?"
    };

    // Reads the list: the unit nodes and the marked methods. False when the file cannot be read
    // (the list then shows the error and the path, and nothing can be added). progress(done, total)
    // is called as the entries are taken, about once per pixel of a bar barWidth pixels wide.
    bool Load(const std::string& path, int barWidth = 0, const std::function<void(int, int)>& progress = {});
    // The window was hidden: tree, list and table are emptied.
    void Clear();

    const std::string& Path() const { return path_; }
    const std::vector<std::string>& Units() const { return units_; }
    // The children of the unit node with this text, in table order.
    std::vector<ActivationTreeChild> Expand(const std::string& unit) const;
    const std::vector<ActivationRow>& Rows() const { return rows_; }
    // The list's cell: row 0 the headings, rows 1..32 the entries; column 0 the marker.
    std::string Cell(int row, int column) const;

    // A tree node was clicked: its texts from the unit down, and whether it has children. Unit
    // and class nodes are refused (false).
    bool SelectTree(const std::vector<std::string>& path, bool hasChildren);
    // A list cell was clicked: rows 1..count select, anything else clears the selection.
    void SelectRow(int row);
    int SelectedRow() const { return selectedRow_; } // 0: none

    bool AddEnabled() const;
    bool DeleteEnabled() const { return selectedRow_ > 0; }
    bool DeleteAllEnabled() const { return !rows_.empty(); }
    bool SaveEnabled() const { return dirty_; }

    void Add();
    void Delete();    // the selected row; its mark is cleared in the table
    void DeleteAll(); // every row, from the last to the first
    // Marks every listed method and writes the file back. False when writing failed.
    bool Save();
    CloseQuestion AskOnClose() const;

private:
    bool Listed(const ActivationRow& row) const;
    void SetMark(const ActivationRow& row, bool on);
    void DeleteRow(int row);

    std::string path_;
    std::string header_; // the file's line for routine 1, kept when writing back
    instrumenter::ProcedureTable table_;
    std::vector<std::string> units_;
    std::vector<ActivationRow> rows_;
    std::vector<std::string> error_; // list rows 1.. when the file could not be read
    ActivationRow selection_;
    bool selectionComplete_ = false;
    int selectedRow_ = 0;
    bool dirty_ = false;
};

extern const char* const kActivationNotSavedQuestion;
extern const char* const kActivationNoMethodsQuestion;
extern const char* const kActivationWriteError;

} // namespace shell

// The excluded-directories window: the search path's directories on the left, the excluded ones
// on the right (editable in place), over shell::ExclusionEditor.
#pragma once

#include "shell/state/exclusion_editor.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace ui {

class ExclusionWindow : public QDialog {
    Q_OBJECT
public:
    explicit ExclusionWindow(QWidget* parent = nullptr);

    // Refills both lists from the main window's current fields and shows the window.
    void Open(const std::string& projectDir, const std::string& exclusionText, const std::string& searchPath);
    shell::ExclusionEditor& Editor() { return editor_; }
    void Relabel();

    void CopyClicked();
    void DeleteClicked();
    void DeleteAllClicked();
    void SaveClicked();

signals:
    // Save+Close: clean first when asked (the main window's cleaning run), then store the text.
    void saved(const QString& exclusionText, bool cleanFirst);

private:
    void Fill();

    shell::ExclusionEditor editor_;
    QListWidget* left_;
    QListWidget* right_;
    QPushButton* copyBut_;
    QPushButton* delBut_;
    QPushButton* delAllBut_;
    QCheckBox* subdirs_;
    bool filling_ = false;
};

} // namespace ui

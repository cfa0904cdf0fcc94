/*
 * Builds the tab's controls and keeps them in step with state_, which holds the values and decides
 * what is enabled. User input goes from a control's signal to a state_ method; where that can
 * affect other controls, Refresh then copies the whole state back into the widgets. Setting
 * widgets from code fires toggled signals as well, so Refresh raises refreshing_ and the toggled
 * handlers ignore what arrives meanwhile. The constructor only creates and connects; the controls
 * show the state's values once StartUp, ProjectSelected or another caller has run Refresh.
 */
#include "shell/ui/view_tab.h"

#include "shell/ui/texts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

// Creates a check box whose name is both its object name and its language key, so Relabel can
// translate it. The tab is the parent and deletes it.
QCheckBox* ViewTab::Box(const char* name, const char* english)
{
    auto* box = new QCheckBox(this);
    SetText(box, name, QString::fromUtf8(english));
    return box;
}

// Runtime threshold.
QLayout* ViewTab::BuildThresholdRow()
{
    auto* excludeRow = new QHBoxLayout;
    exclude_ = Box("CheckExclude", "Exclude methods with runtimes less than");
    excludeRow->addWidget(exclude_);
    const char* const names[] = {"RadioBut1us", "RadioBut10us", "RadioBut100us", "RadioBut1ms"};
    const char* const texts[] = {"1 µs", "10 µs", "100µs", "1 ms"};
    for (int i = 0; i < 4; ++i) {
        // These four buttons share the tab as parent, which makes Qt treat them as one exclusive
        // group. The unit buttons have units_ as parent and so form a separate group.
        thresholds_[size_t(i)] = new QRadioButton(this);
        SetText(thresholds_[size_t(i)], names[i], QString::fromUtf8(texts[i]));
        excludeRow->addWidget(thresholds_[size_t(i)]);
        connect(thresholds_[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change fires toggled twice, once for the button going off and once for the one
            // going on. Going from "1 µs" to "1 ms", button 0 reports false and is ignored, then
            // button 3 reports true and ThresholdChosen(3) runs.
            if (on && !refreshing_)
                state_.ThresholdChosen(i);
        });
    }
    excludeRow->addStretch();
    connect(exclude_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_)
            state_.ExcludeToggled(on);
    });
    return excludeRow;
}

// Result units: three boxes acting as one choice, the fixed units beside them.
QLayout* ViewTab::BuildUnitRow()
{
    auto* unitRow = new QHBoxLayout;
    auto* unitBoxes = new QVBoxLayout;
    cycles_ = Box("VCycleBut", "View results in cycles");
    time_ = Box("VTimeBut", "View results in µs, ms, s, ...");
    fixed_ = Box("FTimeBut", "View results in fixed units");
    unitBoxes->addWidget(cycles_);
    unitBoxes->addWidget(time_);
    unitBoxes->addWidget(fixed_);
    unitRow->addLayout(unitBoxes);
    units_ = new QGroupBox(this);
    // The group box is named ResUnits, but its caption is looked up under the key ResUnitsLab.
    SetText(units_, "ResUnits", "Result units", "ResUnitsLab");
    auto* unitLayout = new QHBoxLayout(units_);
    const char* const unitTexts[] = {"µs", "ms", "sec"};
    for (int i = 0; i < 3; ++i) {
        // The unit signs are set directly instead of through SetText, so Relabel leaves them as
        // they are.
        auto* b = new QRadioButton(QString::fromUtf8(unitTexts[i]), units_);
        b->setObjectName(QStringLiteral("ResUnits%1").arg(i));
        unitButtons_[size_t(i)] = b;
        unitLayout->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [this, i](bool on) {
            // The index is the position in unitTexts: 0 for µs, 1 for ms, 2 for sec. Refresh uses
            // the same numbering to pick the button.
            if (on && !refreshing_)
                state_.FixedUnitChosen(i);
        });
    }
    unitRow->addWidget(units_);
    unitRow->addStretch();
    const std::pair<QCheckBox*, shell::UnitChoice> choices[] = {{cycles_, shell::UnitChoice::Cycles},
                                                                {time_, shell::UnitChoice::Time},
                                                                {fixed_, shell::UnitChoice::FixedTime}};
    for (const auto& [box, choice] : choices) {
        // Clicking the chosen box again keeps it chosen: one of the three always is.
        connect(box, &QCheckBox::clicked, this, [this, choice = choice] {
            if (refreshing_)
                return;
            state_.UnitChosen(choice);
            Refresh();
        });
    }
    return unitRow;
}

// Emulation of another computer.
QLayout* ViewTab::BuildEmulationRows()
{
    emulate_ = Box("EmuCheck", "Emulate another computer");
    SetHint(emulate_, "EmuCheck", {"Recalculate measurement results for a PC", "with speed index and MHz below"});
    auto* emuRow = new QGridLayout;
    corrLab_ = new QLabel(this);
    SetText(corrLab_, "CorrLab", "Its speed index:");
    corrCon_ = new QLineEdit(this);
    // The edit fields get an object name but no language text: their content belongs to the user,
    // and only a hint is translated.
    corrCon_->setObjectName(QStringLiteral("CorrCon"));
    SetHint(corrCon_, "CorrCon", {"You get this index by starting", "taktmess on the PC", "you want to emulate"});
    speedLab_ = new QLabel(this);
    SetText(speedLab_, "SpeedLab", "Its Speed (MHz):");
    speed_ = new QLineEdit(this);
    speed_->setObjectName(QStringLiteral("Speed"));
    auto* reduLab = new QLabel(this);
    SetText(reduLab, "ReduLab", "( With reduced accuracy ! )");
    emuRow->addWidget(emulate_, 0, 0, 1, 2);
    emuRow->addWidget(reduLab, 0, 2);
    emuRow->addWidget(corrLab_, 1, 0);
    emuRow->addWidget(corrCon_, 1, 1);
    emuRow->addWidget(speedLab_, 2, 0);
    emuRow->addWidget(speed_, 2, 1);
    // Column 3 holds no widget; it takes up the spare width so that the fields stay at the left.
    emuRow->setColumnStretch(3, 1);
    connect(emulate_, &QCheckBox::toggled, this, [this](bool on) {
        if (refreshing_)
            return;
        state_.EmulationToggled(on);
        // The index and speed fields are enabled only while emulation is on, so they have to
        // follow the box at once.
        Refresh();
    });
    // textEdited reports typing but not setText, so the edit fields need no refreshing_ check when
    // Refresh fills them.
    connect(corrCon_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.OtherIndexEdited(t.toStdString()); });
    connect(speed_, &QLineEdit::textEdited, this, [this](const QString& t) { state_.SpeedEdited(t.toStdString()); });
    return emuRow;
}

// History comparison.
QLayout* ViewTab::BuildHistoryRow()
{
    auto* histRow = new QHBoxLayout;
    compare_ = Box("DoHist", "Compare with history");
    selectHistory_ = new QPushButton(this);
    SetText(selectHistory_, "SelHistBut", "History file");
    history_ = new QLineEdit(this);
    history_->setObjectName(QStringLiteral("LabHistory"));
    histRow->addWidget(compare_);
    histRow->addWidget(selectHistory_);
    histRow->addWidget(history_, 1);
    connect(compare_, &QCheckBox::toggled, this, [this](bool on) {
        if (refreshing_)
            return;
        state_.CompareToggled(on);
        Refresh();
    });
    connect(history_, &QLineEdit::textEdited, this, [this](const QString& t) {
        state_.HistoryEdited(t.toStdString());
        // The state derives from the file name whether comparing is possible, so the box beside
        // the field is updated while the user types.
        Refresh();
    });
    // The tab does not know the directory the dialog should start in. It only passes the request
    // on; SelectHistory gets the directory as an argument.
    connect(selectHistory_, &QPushButton::clicked, this, &ViewTab::historyDialogRequested);
    return histRow;
}

ViewTab::ViewTab(QWidget* parent) : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* optLab = new QLabel(this);
    SetText(optLab, "ViewOptLab", "Options:");
    l->addWidget(optLab);
    l->addLayout(BuildThresholdRow());
    l->addLayout(BuildUnitRow());
    l->addLayout(BuildEmulationRows());
    l->addLayout(BuildHistoryRow());
}

void ViewTab::StartUp()
{
    state_.StartUp();
    Refresh();
}

void ViewTab::ProjectSelected(const std::string& programFile)
{
    state_.ProjectSelected(programFile);
    Refresh();
}

void ViewTab::SelectHistory(const QString& startDir)
{
    const QString file = QFileDialog::getOpenFileName(this, Tr("HistDia2", "Select history file"), startDir,
                                                      Tr("HistDia1", "History files") + QStringLiteral(" (*.hst)"));
    // Cancelling the dialog gives an empty name, and the history chosen before stays.
    if (file.isEmpty())
        return;
    state_.HistoryChosen(file.toStdString());
    Refresh();
}

void ViewTab::Refresh()
{
    refreshing_ = true;
    exclude_->setChecked(state_.Exclude());
    // Threshold() must lie in 0..3 and FixedUnit() in 0..2, as both index the button arrays
    // directly. Checking one button clears the others of its group.
    thresholds_[size_t(state_.Threshold())]->setChecked(true);
    cycles_->setChecked(state_.Units() == shell::UnitChoice::Cycles);
    time_->setChecked(state_.Units() == shell::UnitChoice::Time);
    fixed_->setChecked(state_.Units() == shell::UnitChoice::FixedTime);
    units_->setEnabled(state_.FixedUnitsEnabled());
    unitButtons_[size_t(state_.FixedUnit())]->setChecked(true);
    emulate_->setChecked(state_.Emulation());
    for (QWidget* w : {static_cast<QWidget*>(corrLab_), static_cast<QWidget*>(corrCon_),
                       static_cast<QWidget*>(speedLab_), static_cast<QWidget*>(speed_)})
        w->setEnabled(state_.Emulation());
    // Text is written only when it differs, because setText moves the cursor to the end and would
    // disturb someone typing in the middle of the field.
    if (corrCon_->text().toStdString() != state_.OtherIndexText())
        corrCon_->setText(QString::fromStdString(state_.OtherIndexText()));
    if (speed_->text().toStdString() != state_.SpeedText())
        speed_->setText(QString::fromStdString(state_.SpeedText()));
    compare_->setEnabled(state_.CompareEnabled());
    compare_->setChecked(state_.Compare());
    if (history_->text().toStdString() != state_.HistoryText())
        history_->setText(QString::fromStdString(state_.HistoryText()));
    // Cleared last: a setChecked after this point would be taken for user input and sent back to
    // the state.
    refreshing_ = false;
}

} // namespace ui

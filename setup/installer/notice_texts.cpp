/*
 * Builds the caption and lines of setup's small forms, looking each text up by key with the
 * English given here as the default. Form makes the line keys from a prefix and a running number,
 * so a line's place in its list is part of its key. The public functions choose the keys and the
 * English lines; CompletionForm also takes a line out afterwards. Nothing is kept between calls,
 * so each call looks its texts up again.
 */
#include "installer/notice_texts.h"

namespace setup {
namespace {

// Each line by key prefix + its number, the English line as default.
FormText Form(const char* captionKey, const char* caption, const char* prefix, std::initializer_list<const char*> english)
{
    // The caption has a whole key of its own, such as "DoneForm", and takes no part in the
    // numbering.
    FormText f{SetupText(captionKey, caption), {}};
    // Counts from 1 and also moves on for empty lines. In the first steps the blank line is number
    // 16, so the text after it has the key StepsLine17 and not StepsLine16.
    int n = 1;
    // Inserting or removing a line in the middle of a list changes the keys of all lines after it,
    // and translations stored under the old numbers would then show on the wrong lines.
    for (const char* line : english) {
        // An empty line is no text to translate (and has no key).
        const std::string key = std::string(prefix) + std::to_string(n++);
        f.lines.push_back(*line ? SetupText(key.c_str(), line) : std::string());
    }
    return f;
}

} // namespace

// The notice alone selects the form; the text does not tell which IDE or path failed.
FormText NoticeForm(Notice notice)
{
    switch (notice) {
    case Notice::NoToolsEntry:
        // Each string is one form line, even where two share a source line: "4. For Working dir
        // enter" is NoToolsLine10 and "5. For Parameters enter" is NoToolsLine11. The x values
        // listed at the end are setup's own IDE numbers, so Delphi 2007 is entered as /D11.
        return Form("NoToolsForm", "SetUp: No tools entry", "NoToolsLine",
                    {"Entry into tools menu not possible !", "Why ?",
                     "You need to have sufficient rights to write into the registry.",
                     "You need to install Delphi under the current user or install Tempograf",
                     "under the same user as you installed Delphi.",
                     "You can install Tempograf manually into the Tools menu by:",
                     "1. In Delphi click               Tools / Configure Tools / Add",
                     "2. For Title enter:              Tempograf",
                     "3. For Program enter:       installation directory of Tempograf\\Profiler.exe",
                     "4. For Working dir enter:  installation directory of Tempograf\\", "5. For Parameters enter",
                     "- for Delphi 5 - 2005 :       $SAVEALL $EXENAME /Dx",
                     "- for Delphi 2006 - 2010 :  $SAVEALL $PROJECT /Dx",
                     "x=5 for Delphi 5, x=6 for Delphi 6, x=7 for Delphi 7, x=9 for Delphi 2005,",
                     "x=10 for Delphi 2006, x=11 for Delphi 2007, x=12 for Delphi 2009,", "x=13 for Delphi 2010"});
    case Notice::NoNavigation:
        return Form(
            "NoNavForm", "SetUp: No navigation interface", "NoNavLine",
            {"Navigation interface can not be installed", "Why ?",
             "For the navigation interface for Delphi 5..7 this key should exist:",
             "HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\x.0\\Known Packages",
             "or for Delphi 2005 / 2006 :", "HKEY_CURRENT_USER\\Software\\Borland\\BDS\\x.0\\Known IDE Assemblies",
             "or for Delphi 2007 :", "HKEY_CURRENT_USER\\Software\\Borland\\BDS\\x.0\\Known IDE Packages",
             "or for Delphi 2009 / 2010 :", "HKEY_CURRENT_USER\\Software\\Codegear\\BDS\\x.0\\Known IDE Packages",
             "or for Delphi XE / XE2 / XE3 :", "HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\x.0\\Known IDE Packages",
             "Also you should have sufficient rights to write into the registry.",
             "You should install Delphi under the current user or install Tempograf under the",
             "same user as you installed Delphi.",
             "Also Delphi should be ended so that the navigation interface can be overwritten.", "See also Setup log."});
    case Notice::NoStartMenu:
        // The folder is shown as a general rule and not as the path resolved for this user. The
        // path in brackets is the one that applies when XDG_DATA_HOME is not set.
        return Form("NoStartForm", "Setup: No applications menu entry", "NoStartLine",
                    {"Entry into the applications menu not possible !", "Why ?",
                     "For an entry into the applications menu this folder should be writable:",
                     "$XDG_DATA_HOME/applications (~/.local/share/applications)"});
    }
    // Reached only by a value outside the enumeration, since each notice has its case; the form
    // then has no caption and no lines.
    return {};
}

// Takes no argument, so the text is the same whether the profiler, Lazarus or both are running.
FormText StartNoteForm()
{
    return Form("StartNoteForm", "Tempograf Setup", "StartNoteLine",
                {"Before using this program :", "Lazarus and any old version of", "Tempograf have to be ended !",
                 "It is not necessary to uninstall old", "versions of Tempograf before !!!"});
}

FormText CompletionForm(bool errors)
{
    // The error line is always built and taken out later. Leaving it out of the list would move
    // the update hint from DoneLine3 to DoneLine2 in a run without errors.
    FormText f = Form("DoneForm", "Tempograf Setup", "DoneLine",
                      {"The setup of Tempograf is complete now.", "Errors occured.",
                       "If you are updating from a version less than", "25.6", "re-profile your sources, please !"});
    // Removes by position, so the error line has to stay second in the list above. Without errors
    // the form has four lines, else five.
    if (!errors)
        f.lines.erase(f.lines.begin() + 1);
    return f;
}

// The step numbers are part of the texts and differ from the key numbers: step 1 is StepsLine4,
// step 10 is StepsLine19. A step that runs over several lines has a key for each of them.
FormText FirstStepsForm()
{
    // The demo as it is built and run here: a console program, fpc or Lazarus, no Delphi.
    return Form("StepsForm", "Tempograf - First Steps", "StepsLine",
                {"Together with Tempograf a demo application is installed. It is used to",
                 "show how to profile. ",
                 "The demo ProfileMe (directory PROFILE-ME) sorts numbers with four algorithms.",
                 "1. Build this console program once with fpc: fpc -Mdelphi ProfileMe.dpr",
                 "    Build it without optimization (no -O switch).",
                 "    NO OPTIMIZATION !!!",
                 "2. Start the profiler from the applications menu (or Lazarus's Tools menu).",
                 "3. Select the test app and instrument it.",
                 "4. Define the compiler symbol PROFILE (fpc -dPROFILE, in Lazarus: project options).",
                 "5. Build the test app again.",
                 "6. Start the test app in a terminal: ./ProfileMe bubble 2000",
                 "7. The test app ends when the numbers are sorted.",
                 "8. Select the tab 'View results' in Tempograf and the text file in the directory ",
                 "    PROFILE-ME, click 'Load and view'.",
                 "9. Now you should see the measurement results.",
                 "",
                 "Optionally you can now:",
                 "",
                 "10. Save the results as history.",
                 "11. Start the test app again with its faster comparison:",
                 "      ./ProfileMe bubble 2000 --fast",
                 "12. After ending the test app, start Tempograf again.",
                 "13. Before loading the measurement results again, check the box",
                 "      'Compare with history' and set the history file which you created",
                 "      the previous run.",
                 "14. Load the measurement results again. ",
                 "15. By keepin the 'Ctrl key' pressed and 'clicking the left mousebutton'",
                 "      when pointing to a measurement result, a small window opens and ",
                 "      shows the results from history.",
                 "",
                 "If you profile your own program now, you should save all source files",
                 "before.",
                 "",
                 "This is only a very short description, it doesn't replace the documentation."});
}

} // namespace setup

/*
 * Swaps user-visible texts that speak of Delphi for wordings that suit Free Pascal and Lazarus
 * projects. One constant table pairs an original text with its replacement, each under its own
 * key, within a named section. A lookup goes by section and original key, then the project kind
 * picks one side of the pair. ProjectKey joins both steps for one-line texts and passes a text
 * without a replacement through unchanged.
 */
#include "common/replaced_texts.h"

namespace common {

// The table lives until the program ends and is constant, so references and pointers into it stay
// valid after the call.
const std::vector<ReplacedText>& ReplacedTexts()
{
    using P = TextPlace;
    // Built on the first call. Section and original key together must be unique: "AllDPRBut"
    // occurs in MainForm and in MainHints, and "Lab5" in AppStForm and in MultiForm. The two sides
    // may differ in their number of lines, as with PermOptBut (five against three), but each needs
    // at least one because ProjectKey takes the first.
    static const std::vector<ReplacedText> texts = {
        // The main window's fields, their hints and the notice below them.
        {"MainForm", P::Text, {"ExeLabel", {"EXE-/DLL-output directory:"}}, {"ExeLabelFpc", {"Output directory:"}}},
        {"MainForm",
         P::Text,
         {"PathLabel", {"DPR-dir.+units search path:"}},
         {"PathLabelFpc", {"Program dir.+units search path:"}}},
        {"MainForm",
         P::Text,
         {"LabHi1", {"Files in Delphi directories (except"}},
         {"LabHiFpc1", {"Files of Free Pascal and of the"}}},
        {"MainForm",
         P::Text,
         {"LabHi2", {"samples) and in the Windows directory"}},
         {"LabHiFpc2", {"Lazarus packages (LCL, LazUtils ...)"}}},
        {"MainForm",
         P::Text,
         {"AllDPRBut", {"Program + DLL's / Mult. DLL's"}},
         {"AllDPRButFpc", {"Program + libraries / Mult. libraries"}}},
        {"MainHints",
         P::Hint,
         {"ExeAusgabe", {"Output directory for Delphi and", "Tempograf (from project file)"}},
         {"ExeAusgabeFpc", {"Output directory for fpc and Tempograf", "(project file, else the program's directory)"}}},
        {"MainHints",
         P::Hint,
         {"Suchpfad", {"DPR-directory + Search path (from project file)"}},
         {"SuchpfadFpc", {"Program directory + units search path (fpc -Fu)"}}},
        {"MainHints",
         P::Hint,
         {"Libpfad", {"Library path (from Delphi environment options)", "- exclusive Delphi directories"}},
         {"LibpfadFpc", {"Library path (Delphi's environment options):", "empty for Free Pascal and Lazarus projects"}}},
        {"MainHints",
         P::Hint,
         {"AllDPRBut", {"Check to profile a program + n DLL'S", "or to profile more then 1 DLL"}},
         {"AllDPRButFpc", {"Check to profile a program + n libraries", "or to profile more than 1 library"}}},
        {"MainHints",
         P::Hint,
         {"PermOptBut",
          {"Permits Delphi code optimization.", "Warning:", "Reduced measurement accuracy !!!",
           "Also it could cause compiling problem", "with some Delphi versions."}},
         {"PermOptButFpc", {"Permits code optimization by fpc (-O).", "Warning:", "Reduced measurement accuracy !!!"}}},
        {"MainForm",
         P::Text,
         {"NoExeDir", {"Exe output directory does not exist !!!"}},
         {"NoExeDirFpc", {"Output directory does not exist !!!"}}},
        // The run's log and status line.
        {"MainForm",
         P::Text,
         {"ExeAusgabe1", {"Output directory for Delphi and"}},
         {"ExeAusgabeFpc1", {"Output directory for fpc and Tempograf"}}},
        {"MainForm",
         P::Text,
         {"ExeAusgabe2", {"Tempograf (from project file)"}},
         {"ExeAusgabeFpc2", {"(project file, else the program's directory)"}}},
        {"MainForm",
         P::Text,
         {"Logform16", {"Not yet processed files named in the Uses-statement of the DPR-file:"}},
         {"Logform16Fpc", {"Not yet processed files named in the Uses-statement of the program file:"}}},
        {"MainForm",
         P::Text,
         {"StatusBar5", {"DPR file without Uses-Statement:"}},
         {"StatusBar5Fpc", {"Program file without Uses-Statement:"}}},
        // The notices.
        {"AppStForm",
         P::Text,
         {"Lab5", {"started from outside the IDE (e.g. by double click with the"}},
         {"LabFpc5", {"started from outside the IDE (e.g. from a shell or by double click"}}},
        {"AppStForm", P::Text, {"Lab6", {"explorer)."}}, {"LabFpc6", {"in the file manager)."}}},
        {"MultiForm",
         P::Text,
         {"Lab3", {"profile the program + all DLL's whose DPR-"}},
         {"LabFpc3", {"profile the program + all libraries whose LPR- or DPR-"}}},
        {"MultiForm",
         P::Text,
         {"Lab5", {"b) If you selected a DLL as project, you will"}},
         {"LabFpc5", {"b) If you selected a library as project, you will"}}},
        {"MultiForm",
         P::Text,
         {"Lab6", {"profile the DLL + all DLL's whose DPR-files"}},
         {"LabFpc6", {"profile the library + all libraries whose LPR-/DPR-files"}}},
        {"MultiForm",
         P::Text,
         {"Lab11", {"Also the output directories of all executables (EXE + DLL)"}},
         {"LabFpc11", {"Also the output directories of all programs and libraries"}}},
        {"LibForm",
         P::Text,
         {"Lab9", {"(See also user guide chapter A6.1)"}},
         {"LabFpc9", {"(A Free Pascal or Lazarus project has no library path of its own)"}}},
        {"LibForm",
         P::Text,
         {"Lab10", {"Before changing the Delphi library path and before disabling"}},
         {"LabFpc10", {"Before changing the project's paths and before disabling"}}},
    };
    return texts;
}

// Returns a reference into text, so text must outlive the result; passing a temporary would leave
// it dangling.
const KeyedText& ChosenText(const ReplacedText& text, bool freePascal)
{
    return freePascal ? text.freePascal : text.original;
}

// Searches by the original key alone: "ExeLabel" is found in MainForm, "ExeLabelFpc" is not. The
// place (text or hint) is not compared, so if two entries shared section and key, the first would
// win. Null means that the text is the same for both kinds of project.
const ReplacedText* FindReplacedText(const std::string& section, const std::string& key)
{
    for (const ReplacedText& t : ReplacedTexts()) {
        if (section == t.section && key == t.original.key)
            return &t;
    }
    return nullptr;
}

// With true, AppStForm and "Lab6" give "LabFpc6" and "in the file manager)."; with false they give
// "Lab6" and "explorer).". Once an entry exists, the english argument is ignored for both kinds of
// project, so a changed wording has to be entered in the table as well. Section and key must not
// be null, as they are turned into std::string.
KeyedLine ProjectKey(const char* section, const char* key, const char* english, bool freePascal)
{
    const ReplacedText* t = FindReplacedText(section, key);
    if (!t)
        return {key, english};
    const KeyedText& chosen = ChosenText(*t, freePascal);
    // Further lines are dropped, so a hint of several lines has to be fetched through
    // FindReplacedText and ChosenText instead.
    return {chosen.key, chosen.lines.front()};
}

} // namespace common

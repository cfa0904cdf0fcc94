/*
 * Keeps the notices in one constant table and builds their visible texts from it in the current
 * language. Each text function finds the entry by kind, switches the shared language section to
 * the entry's own, looks the keys up with the English text as default and lets a scope object put
 * the old section back. The table itself is never translated, so a change of language shows at the
 * next call. Because the section is shared state without a lock, these functions belong on the
 * user-interface thread.
 */
#include "common/notice_texts.h"

namespace common {
namespace {

const std::vector<NoticeText>& Notices()
{
    // The position of a line is its key: the first is Lab1, the second Lab2. A check box uses the
    // number after the last line, as in IdeStart with six lines and Lab7, Cache with twelve and
    // Lab13, or TimeStamp with ten and Lab11. Adding a line to one of these would make it share
    // the check box's key, so that key and the language files have to move along. The first entry
    // also serves as the fallback of NoticeTextOf.
    static const std::vector<NoticeText> notices = {
        {NoticeKind::Backup,
         "SaveForm",
         "Warning",
         CaptionStyle::Window,
         "#000080",
         {"Tempograf will now insert statements for", "runtime measurement into the source",
          "code (project directory and search path).", "It is strongly recommended to back up",
          "the source code before profiling.", "Did you back up the source code ?"},
         nullptr,
         nullptr},
        {NoticeKind::IdeStart,
         "AppStForm",
         "Tempograf - Hint",
         CaptionStyle::IdeStartNotice,
         "#008080",
         {"Attention !!!", "Now the application has to be fully recompiled (Build).",
          "If the profiled application is started by the IDE, the measured",
          "times are not as correct as they are when the application is",
          "started from outside the IDE (e.g. by double click with the", "explorer)."},
         "Lab7",
         "Dont show this message anymore"},
        {NoticeKind::MultipleProjects,
         "MultiForm",
         "Mutliple projects",
         CaptionStyle::Window,
         "#008080",
         {"Checking this button means:", "a) If you selected a program as project, you will",
          "profile the program + all DLL's whose DPR-", "files are in the directory of the selected project !",
          "b) If you selected a DLL as project, you will", "profile the DLL + all DLL's whose DPR-files",
          "are in the directory of the selected project !", "In both cases the units search path of the selected project",
          "needs to contain the search path of the other implicitely",
          "selected projects. If not so, the results are not complete.",
          "Also the output directories of all executables (EXE + DLL)", "need to be identical !!!",
          "To measure these projects simultaneously, they all need", "to be built with the defined symbol PROFILE.",
          "To exclude one of these projects, it has to be built without", "the defined symbol PROFILE."},
         nullptr,
         nullptr},
        {NoticeKind::Library,
         "LibForm",
         "Warning",
         CaptionStyle::Window,
         "#800000",
         {"Caution !!!", "If you activate this function, profiler statements are inserted",
          "into user libraries. This might effect other projects too !!!",
          "Before changing to an unprofiled project, you should", "CLEAN THE SOURCES !",
          "This option needs to be activated in all projects or in none !!!",
          "If directories of the library path are excluded, they need to", "be excluded in all projects !!!",
          "(See also user guide chapter A6.1)", "Before changing the Delphi library path and before disabling",
          "this option, the sources also need to be cleaned."},
         nullptr,
         nullptr},
        {NoticeKind::Packages,
         "ImpForm",
         "Important Hint",
         CaptionStyle::Window,
         "#000080",
         {"Attention: ", "If after instrumentation you get an error message when compiling:",
          "File ChronintPack.drf not found", "Ignore this message and use the Build command once more",
          "and the message disappears."},
         nullptr,
         nullptr},
        {NoticeKind::Cache,
         "CacheForm",
         "Hint",
         CaptionStyle::Window,
         "#008080",
         {"Attention !!!", "It  is  not  a  bug  !", "It is not a feature  !", "It  is  reality  !",
          "Don't be confused about the fact, that the maximum runtime differs a",
          "lot from minimum and average time. The reason is that at the first call",
          "call of a function a lot of wait states occure because the instructions",
          "of the function have to  be loaded to the processor cache first.", "---",
          "Another   reason   might  be,   that  the  system  interrupts  the  function",
          "to write back it's I/O-buffers to disk.  Also a screen saver  or  another",
          "background task  might  be the problem."},
         "Lab13",
         "Dont show this message anymore"},
        {NoticeKind::TimeStamp,
         "WarnForm",
         "- Time stamp warning",
         CaptionStyle::TimeStampNotice,
         "#800000",
         {"Caution !!!", "The calls to the profiler API have different timestamps !",
          "This happens, when you instrument your application",
          "from out the IDE and do not let the IDE reload the changed", "source files", "--- OR ---",
          "your application uses a library or package which is also",
          "instrumented. Either the program or the library/package was", "not compiled after the last instrumentation.",
          "This can cause WRONG measurement results !!!"},
         "Lab11",
         "Don't show this message in the future"},
        {NoticeKind::FirstSteps, "StepForm", "First Steps", CaptionStyle::Window, "#008080", {}, nullptr, nullptr},
    };
    return notices;
}

// Looks keys up in the notice's own section, then puts the previous section back.
class InSection {
public:
    // The old section is saved in the initialiser list, before the body overwrites it; the other
    // order would save the new one.
    explicit InSection(const char* section) : saved_(GetLanguageSection()) { SetLanguageSection(section); }
    // Runs on every way out of the scope, an exception included, so later lookups by other windows
    // find their own section again.
    ~InSection() { SetLanguageSection(saved_); }

private:
    std::string saved_;
};

} // namespace

// Returns a reference into the static table, which stays valid until the program ends. A kind
// without an entry gets the first notice, Backup, so callers need no check for a missing result.
const NoticeText& NoticeTextOf(NoticeKind kind)
{
    for (const NoticeText& n : Notices()) {
        if (n.kind == kind)
            return n;
    }
    return Notices().front();
}

// The style decides what goes before the title. In English, Backup gives "Tempograf - Warning";
// TimeStamp brings its own dash and gives "Tempograf - Time stamp warning"; IdeStart holds the
// full caption already and gets nothing added.
std::string NoticeCaption(NoticeKind kind)
{
    const NoticeText& n = NoticeTextOf(kind);
    // Needs a name: an unnamed object would be destroyed at the end of this statement, and the
    // lookup below would run in the previous section.
    InSection in(n.section);
    return FormCaption(LangText("Form", n.title), n.style);
}

// The lines come in table order, one for each English line, so a language file can reword a line
// but not add one. FirstSteps has no lines and gives an empty vector.
std::vector<std::string> NoticeLines(NoticeKind kind)
{
    const NoticeText& n = NoticeTextOf(kind);
    InSection in(n.section);
    std::vector<std::string> lines;
    for (size_t i = 0; i < n.lines.size(); ++i)
        lines.push_back(LangText("Lab" + std::to_string(i + 1), n.lines[i]));
    return lines;
}

std::string NoticeDontShowText(NoticeKind kind)
{
    const NoticeText& n = NoticeTextOf(kind);
    // A notice without a check box has a null key. It returns "" here, before the null pointer
    // could be turned into a string for the lookup.
    if (!n.dontShowKey)
        return {};
    InSection in(n.section);
    return LangText(n.dontShowKey, n.dontShowEnglish);
}

} // namespace common

// The setup program: the install and uninstall pages, or headless "setup install" and
// "setup uninstall" with the same steps, the log on stdout.
#include <cstdio>
#include <cstring>
#include <string>

#include "installer/installation.h"
#include "installer/install_paths.h"
#include "installer/notice_texts.h"
#include "installer/setup_page_state.h"
#include "platform/environment.h"
#include "platform/registry_store.h"
#include "common/language.h"
#include "ui/setup_window.h"

namespace {

// Printed to stdout for a help request and to stderr after a usage error. The defaults it names
// are plain text: RunInstall gets the real ones from DefaultInstallDirectory and
// DefaultExampleDirectory, so a change there needs a change here too.
const char* const kUsage =
    "usage: setup                                  the install / uninstall pages\n"
    "       setup install [--dir DIR] [options]    install without a window\n"
    "       setup uninstall [--dir DIR]            remove what CREATE.LOG in DIR records\n"
    "       setup --screenshots DIR                both pages and the first steps as PNG, English\n"
    "                                              and German\n"
    "\n"
    "install options:\n"
    "  --dir DIR             installation directory (default ~/.local/Tempograf)\n"
    "  --ide N,...           Delphi IDE numbers to register with (5..23 as in the Tools entry's\n"
    "                        /DN; default: every IDE found in the registry store), or none;\n"
    "                        with no IDE the program is installed without IDE entries\n"
    "  --language NAME       ENGLISH or DEUTSCH: the profiler's language and setup's texts\n"
    "  --examples-dir DIR    where PROFILE-ME goes (default ~/Tempograf); --no-examples\n"
    "  --no-tools            no Tools-menu entries in the Delphi IDEs\n"
    "  --no-desktop          no desktop menu entry\n"
    "  --classic             classic colours for the profiler\n"
    "  --lazarus-config DIR  the Lazarus configuration to register with (default ~/.lazarus; made\n"
    "                        as Lazarus's first start makes it when Lazarus is installed but has\n"
    "                        not run yet); --no-lazarus for none\n"
    "  --editor COMMAND      the editor link's command, e.g. \"code -g {file}:{line}\"\n"
    "  --yes                 answer yes when installing into setup's own directory, and go on\n"
    "                        while a profiler or Lazarus runs (else setup stops before it copies)\n"
    "uninstall options:\n"
    "  --dir DIR             the installation directory (default: the program's own directory)\n"
    "  --language NAME       ENGLISH or DEUTSCH: the language of the log\n"
    "\n"
    "Exit code 0 on success, 1 on failure (or errors during the installation), 2 on a usage\n"
    "error. The registry store is $TEMPOGRAF_REGISTRY, else ~/.config/tempograf/registry.reg.\n";

// The log callback for Install and Uninstall. Flushing each line keeps the log current in a pipe
// and in step with the messages on stderr.
void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Turns "5,7" into 5 and 7, while "none" succeeds with an empty list. The loop runs on while from
// equals the size, so a trailing comma as in "7," yields an empty last item and fails, as does an
// empty text. After a failure out may still hold the items before the bad one.
bool ParseIdeList(const std::string& text, std::vector<int>& out)
{
    out.clear();
    if (text == "none")
        return true;
    size_t from = 0;
    while (from <= text.size()) {
        size_t comma = text.find(',', from);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = text.substr(from, comma - from);
        // The order matters: at most three characters, all digits, is settled before std::stoi
        // runs, so it can neither throw nor overflow.
        if (item.empty() || item.size() > 3 || item.find_first_not_of("0123456789") != std::string::npos ||
            !setup::FindSetupIde(std::stoi(item)))
            return false;
        out.push_back(std::stoi(item));
        from = comma + 1;
    }
    return true;
}

// Returns the exit code, so a caller can leave with "return Usage(...)".
int Usage(const std::string& error)
{
    std::fprintf(stderr, "setup: %s\n%s", error.c_str(), kUsage);
    return 2;
}

bool IsHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

int Help()
{
    std::fputs(kUsage, stdout);
    return 0;
}

void UseLanguage(const std::string& name)
{
    common::SetLanguageDirectory(platform::ExecutableDirectory());
    common::SetLanguage(name);
}

// Parses the options into locals, puts them into the state the install page uses, and runs the
// same Install as the window. Returns 2 for a usage error and 1 when the installation stopped or
// had errors.
int RunInstall(int argc, char** argv)
{
    std::string installDir = setup::DefaultInstallDirectory();
    std::string exampleDir = setup::DefaultExampleDirectory();
    std::string lazarusConfig, editor, language = "ENGLISH";
    std::vector<int> ides;
    bool idesGiven = false, yes = false, lazarus = true, examples = true, tools = true, desktop = true, classic = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it. At the end of the
        // line it returns false, so the condition fails and the chain falls through to the usage
        // error: "setup install --dir" is reported as an incomplete option.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        // Branches with an empty body have done their work in the condition, where value() stored
        // the argument.
        if (IsHelp(a)) {
            return Help();
        } else if (a == "--dir" && value(installDir)) {
        } else if (a == "--examples-dir" && value(exampleDir)) {
        } else if (a == "--ide" && value(v)) {
            if (!ParseIdeList(v, ides))
                return Usage("not a list of IDE numbers 5..23: " + v);
            // Tells "--ide none" from no --ide at all; both leave ides empty, but only the latter
            // selects each IDE.
            idesGiven = true;
        } else if (a == "--language" && value(language)) {
        } else if (a == "--lazarus-config" && value(lazarusConfig)) {
        } else if (a == "--editor" && value(editor)) {
        } else if (a == "--no-examples") {
            examples = false;
        } else if (a == "--no-tools") {
            tools = false;
        } else if (a == "--no-desktop") {
            desktop = false;
        } else if (a == "--classic") {
            classic = true;
        } else if (a == "--no-lazarus") {
            lazarus = false;
        } else if (a == "--yes") {
            yes = true;
        } else {
            return Usage("unknown or incomplete option '" + a + "'");
        }
    }
    UseLanguage(language);
    platform::RegistryStore store;
    // The same state as the install page, with the boxes set from the options.
    setup::SetupPageState state;
    // Init comes before the options are applied, because the IDE boxes and Lazarus configurations
    // it finds are what the lines below narrow down.
    state.Init(store, platform::ExecutableDirectory() + "/", lazarusConfig);
    for (setup::IdeBox& b : state.ides) {
        bool wanted = !idesGiven;
        for (int n : ides)
            wanted = wanted || n == b.ide->number;
        // Set for unwanted IDEs too, so that a box Init had checked is cleared when --ide does not
        // name it.
        state.SetIdeChecked(b.ide->number, wanted);
    }
    state.installPath = installDir;
    state.examplePath = exampleDir;
    state.examples = examples;
    state.toolsMenu = tools;
    state.startMenu = desktop;
    state.classic = classic;
    // Asks the language module instead of the option's text, so UseLanguage must have run before.
    state.german = common::IsGerman();
    // Only a directory named on the command line is reported, and only as a warning: the
    // installation goes on without Lazarus.
    if (lazarus && !lazarusConfig.empty() && state.lazarusConfigs.empty())
        std::fprintf(stderr, "setup: no Lazarus configuration (environmentoptions.xml) in %s\n", lazarusConfig.c_str());
    // The options can switch Lazarus off but not on when Init left it off.
    state.lazarus = lazarus && state.lazarus;
    // The options are built from the state as it is now, so changes to the state belong above this
    // line. The two fields below are then set on the result directly.
    setup::InstallOptions o = state.ToInstallOptions();
    o.editorCommand = editor;
    o.delphiOffered = false; // the options name the IDEs: "--ide none" installs without any
    const setup::InstallResult r = setup::Install(
        store, o, Say,
        [&](const std::string& q) {
            // The question goes into the log and --yes answers it; nothing is read from stdin, so
            // a script cannot hang here.
            Say(q);
            return yes;
        },
        [&](const setup::FormText& note) {
            for (const std::string& line : note.lines)
                std::fprintf(stderr, "setup: %s\n", line.c_str());
            return yes;
        });
    // Only the first line of each notice is printed, so a notice form needs at least one line.
    for (setup::Notice n : r.notices)
        std::fprintf(stderr, "setup: %s\n", setup::NoticeForm(n).lines.front().c_str());
    // Not finished means that Install stopped early and the status says why. A finished run can
    // still have the error flag set; both give exit code 1.
    if (!r.finished) {
        std::fprintf(stderr, "setup: %s\n", r.status.c_str());
        return 1;
    }
    if (r.errorFlag) {
        std::fprintf(stderr, "setup: %s\n", setup::SetupText("Errors", "Errors occured.").c_str());
        return 1;
    }
    return 0;
}

// Unlike RunInstall, the default directory is the program's own, since an installed setup removes
// the installation it lies in. Nothing is asked before the removal starts.
int RunUninstall(int argc, char** argv)
{
    std::string dir = platform::ExecutableDirectory();
    std::string language = "ENGLISH";
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (IsHelp(a))
            return Help();
        if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--language" && i + 1 < argc)
            language = argv[++i];
        else
            return Usage("unknown or incomplete option '" + a + "'");
    }
    UseLanguage(language);
    platform::RegistryStore store;
    const setup::UninstallResult r = setup::Uninstall(store, dir, Say);
    if (!r.done) {
        std::fprintf(stderr, "setup: %s\n", r.message.c_str());
        return 1;
    }
    return 0;
}

} // namespace

// Whatever is not a help request or a subcommand goes to the window program, including no argument
// at all and "--screenshots"; that program checks the arguments itself.
int main(int argc, char** argv)
{
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (IsHelp(cmd))
        return Help();
    if (cmd == "install")
        return RunInstall(argc, argv);
    if (cmd == "uninstall")
        return RunUninstall(argc, argv);
    return setup_ui::RunSetupProgram(argc, argv);
}

/*
 * Reads a Lazarus project into build modes, compiler options and required packages, and supplies
 * the helpers that make those raw texts usable. ParseLazarusProject works on text alone, with
 * ReadLazarusProject fetching the .lpi and its .lps session file for it. Option values are stored
 * with their macros unexpanded; callers pass them through ExpandLazarusMacros once target, paths
 * and build mode are known, and split the custom options after that. PackageUnitDirectories
 * returns such macro texts as well, so its results need the same expansion.
 */
#include "project/lazarus_project.h"

#include "platform/ascii_text.h"
#include "platform/file_system.h"
#include "project/xml_elements.h"

#include <cstdlib>

namespace project {

namespace {

// A missing CompilerOptions element gives the struct's default values instead of an error.
LazarusCompilerOptions OptionsOf(const XmlElement* compilerOptions)
{
    LazarusCompilerOptions o;
    if (!compilerOptions)
        return o;
    const XmlElement& c = *compilerOptions;
    o.targetFile = c.Value("Target/Filename");
    o.unitOutputDir = c.Value("SearchPaths/UnitOutputDirectory");
    o.otherUnitFiles = c.Value("SearchPaths/OtherUnitFiles");
    o.includeFiles = c.Value("SearchPaths/IncludeFiles");
    o.srcPath = c.Value("SearchPaths/SrcPath");
    o.libraries = c.Value("SearchPaths/Libraries");
    o.customOptions = c.Value("Other/CustomOptions");
    o.syntaxMode = c.Value("Parsing/SyntaxOptions/SyntaxMode");
    o.targetOS = c.Value("CodeGeneration/TargetOS");
    o.targetCPU = c.Value("CodeGeneration/TargetCPU");
    // A switch is on unless its element says False, in any case; a missing element therefore means
    // on.
    auto flag = [&c](const char* name) {
        const XmlElement* e = c.Find(std::string("Parsing/SyntaxOptions/") + name);
        return !e || platform::AsciiUpperCase(e->Attribute("Value")) != "FALSE";
    };
    o.cStyleOperators = flag("CStyleOperator");
    o.allowLabel = flag("AllowLabel");
    o.ansiStrings = flag("UseAnsiStrings");
    o.cppInline = flag("CPPInline");
    return o;
}

bool IsTrue(const std::string& value) { return platform::AsciiUpperCase(value) == "TRUE"; }

// A missing file reads as empty text, so a project without a session file needs no special
// handling.
std::string ReadText(const std::string& path)
{
    std::string bytes;
    if (platform::FileExists(path))
        platform::ReadWholeFile(path, bytes);
    return bytes;
}

} // namespace

// Ignores case, as the first match wins. The pointer leads into modes, so it holds only while this
// project lives and modes is not changed.
const LazarusBuildMode* LazarusProject::Mode(const std::string& name) const
{
    const std::string upper = platform::AsciiUpperCase(name);
    for (const LazarusBuildMode& m : modes) {
        if (platform::AsciiUpperCase(m.name) == upper)
            return &m;
    }
    return nullptr;
}

LazarusProject ParseLazarusProject(const std::string& lpiText, const std::string& lpsText)
{
    LazarusProject p;
    const std::unique_ptr<XmlElement> root = ParseXml(lpiText);
    // On unparsable text read stays false and modes stays empty, so callers must check read before
    // relying on Mode(activeMode).
    if (!root)
        return p;
    p.read = true;
    const LazarusCompilerOptions topLevel = OptionsOf(root->Child("CompilerOptions"));

    // Build modes are <Item Name=...> (or <Item1>, <Item2>, ... in older files); the default mode
    // uses the top-level compiler options.
    const XmlElement* modes = root->Find("ProjectOptions/BuildModes");
    if (modes) {
        for (const auto& item : modes->children) {
            // Comparing just the first four characters accepts both "Item" and "Item3".
            if (item->name.compare(0, 4, "Item") != 0 || !item->HasAttribute("Name"))
                continue;
            LazarusBuildMode m;
            m.name = item->Attribute("Name");
            m.isDefault = IsTrue(item->Attribute("Default"));
            m.options = m.isDefault ? topLevel : OptionsOf(item->Child("CompilerOptions"));
            p.modes.push_back(std::move(m));
        }
    }
    // Guarantees at least one mode, which the front() call and the final lookup below depend on.
    if (p.modes.empty()) {
        LazarusBuildMode m;
        m.name = "Default";
        m.isDefault = true;
        m.options = topLevel;
        p.modes.push_back(std::move(m));
    }

    if (const XmlElement* packages = root->Find("ProjectOptions/RequiredPackages")) {
        for (const auto& item : packages->children) {
            const std::string name = item->Value("PackageName");
            if (!name.empty())
                p.requiredPackages.push_back(name);
        }
    }

    // The project file's own Active attribute wins; the session file is parsed only when that is
    // empty.
    std::string active = modes ? modes->Attribute("Active") : std::string();
    if (active.empty()) {
        if (const std::unique_ptr<XmlElement> session = ParseXml(lpsText)) {
            if (const XmlElement* e = session->Find("ProjectSession/BuildModes"))
                active = e->Attribute("Active");
        }
    }
    // An active name that matches no mode, or an empty one, falls back to the mode marked as
    // default, else to the first in the file.
    if (!p.Mode(active)) {
        active = p.modes.front().name;
        for (const LazarusBuildMode& m : p.modes) {
            if (m.isDefault) {
                active = m.name;
                break;
            }
        }
    }
    // Stores the name as the mode itself spells it: Active="debug" with a mode "Debug" gives
    // "Debug". The lookup cannot fail, because active was matched or replaced above.
    p.activeMode = p.Mode(active)->name;
    return p;
}

LazarusProject ReadLazarusProject(const std::string& lpiPath)
{
    std::string lpsPath = lpiPath;
    // Swaps the last four characters whatever they are, so "app.lpi" gives "app.lps".
    if (lpsPath.size() > 4)
        lpsPath.replace(lpsPath.size() - 4, 4, ".lps");
    if (!platform::FileExists(lpiPath))
        return {};
    return ParseLazarusProject(ReadText(lpiPath), ReadText(lpsPath));
}

// Makes a single pass from left to right; a replaced value is not scanned again, so macros inside
// it stay as they are. Unknown macros remain in the text and are reported through the callback
// once per occurrence, leaving it to the caller to drop duplicates.
std::string ExpandLazarusMacros(const std::string& text, const LazarusMacros& macros,
                                const std::function<void(const std::string&)>& unknown)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t dollar = text.find('$', i);
        if (dollar == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, dollar - i);
        const bool env = platform::AsciiUpperCase(text.substr(dollar + 1, 4)) == "ENV(";
        // Index of the opening parenthesis: "$(" has it one past the dollar, "$Env(" four past it.
        const std::size_t open = env ? dollar + 4 : dollar + 1;
        const std::size_t close = open < text.size() && text[open] == '(' ? text.find(')', open) : std::string::npos;
        // A dollar that starts no macro, or one whose parenthesis is never closed, is copied alone
        // and scanning goes on right behind it.
        if (close == std::string::npos) {
            out += '$';
            i = dollar + 1;
            continue;
        }
        const std::string name = text.substr(open + 1, close - open - 1);
        std::string value;
        bool known = true;
        if (env) {
            const char* v = std::getenv(name.c_str());
            // An unset and an empty environment variable are both treated as unknown.
            known = v && *v;
            value = known ? v : "";
        } else {
            const std::string upper = platform::AsciiUpperCase(name);
            if (upper == "TARGETCPU")
                value = macros.targetCPU;
            else if (upper == "TARGETOS")
                value = macros.targetOS;
            else if (upper == "PROJPATH")
                value = macros.projPath;
            else if (upper == "PROJOUTDIR")
                value = macros.projOutDir;
            else if (upper == "LAZARUSDIR")
                value = macros.lazarusDir;
            else if (upper == "BUILDMODE")
                value = macros.buildMode;
            else if (upper == "LCLWIDGETTYPE")
                value = "gtk2"; // what lazbuild uses on Linux unless told otherwise
            else
                known = false;
            // A macro without a value counts as unknown. Otherwise "$(LazarusDir)/lcl" would
            // become "/lcl", a wrong but plausible absolute path, when no Lazarus directory was
            // found.
            known = known && !value.empty();
        }
        if (known) {
            out += value;
        } else {
            out.append(text, dollar, close - dollar + 1);
            if (unknown)
                unknown(name);
        }
        i = close + 1;
    }
    return out;
}

// The order is the search order for the units. A package not listed here gives no directories,
// which is not reported as an error.
std::vector<std::string> PackageUnitDirectories(const std::string& package)
{
    const std::string name = platform::AsciiUpperCase(package);
    const std::string target = "$(TargetCPU)-$(TargetOS)";
    const std::string lazUtils = "$(LazarusDir)/components/lazutils/lib/" + target;
    const std::string lclBase = "$(LazarusDir)/lcl/units/" + target;
    if (name == "LCL")
        return {lclBase + "/$(LCLWidgetType)", lclBase, lazUtils, "$(LazarusDir)/packager/units/" + target};
    if (name == "LCLBASE")
        return {lclBase, lazUtils, "$(LazarusDir)/packager/units/" + target};
    if (name == "LAZUTILS")
        return {lazUtils};
    if (name == "FCL")
        return {"$(LazarusDir)/packager/units/" + target};
    return {};
}

// Decided when the profiler is compiled, so this is the processor it was built for, not a query of
// the running machine. Used when the project names no target CPU.
std::string HostTargetCPU()
{
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i386";
#elif defined(__arm__)
    return "arm";
#else
    return "unknown";
#endif
}

std::string HostTargetOS()
{
#if defined(__linux__)
    return "linux";
#elif defined(__FreeBSD__)
    return "freebsd";
#elif defined(__APPLE__)
    return "darwin";
#elif defined(_WIN64)
    return "win64";
#elif defined(_WIN32)
    return "win32";
#else
    return "unknown";
#endif
}

// The directory set in the user's Lazarus configuration comes first, but only if it still exists;
// then the usual system location. An empty result leaves $(LazarusDir) unexpanded.
std::string FindLazarusDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home) {
        if (const std::unique_ptr<XmlElement> env = ReadXmlFile(std::string(home) + "/.lazarus/environmentoptions.xml")) {
            std::string dir = env->Value("EnvironmentOptions/LazarusDirectory");
            if (!dir.empty() && platform::DirectoryExists(dir))
                return dir;
        }
    }
    if (platform::DirectoryExists("/usr/lib/lazarus/default"))
        return "/usr/lib/lazarus/default";
    return {};
}

std::string LazarusVersion(const std::string& lazarusDir)
{
    // ide/version.inc holds the version as a Pascal string, e.g. '2.2.6+dfsg2-2' (a distribution
    // appends its own suffix after '+').
    std::string text;
    if (lazarusDir.empty() || !platform::ReadWholeFile(lazarusDir + "/ide/version.inc", text))
        return {};
    const std::size_t open = text.find('\'');
    // A missing first quote is passed on as npos, so the one check below covers both quotes.
    const std::size_t close = open == std::string::npos ? open : text.find('\'', open + 1);
    if (close == std::string::npos)
        return {};
    std::string version = text.substr(open + 1, close - open - 1);
    // Cuts at the first '+' or space: "2.2.6+dfsg2-2" becomes "2.2.6". Without either, the text is
    // kept whole.
    const std::size_t suffix = version.find_first_of("+ ");
    if (suffix != std::string::npos)
        version.resize(suffix);
    return version;
}

std::string FreePascalIdeText(const ProjectOptions& options)
{
    // Only a project with an .lpi needs the search for a Lazarus installation; other kinds return
    // before touching the disk.
    if (options.optionFileKind != OptionFileKind::Lpi)
        return "Free Pascal";
    const std::string version = LazarusVersion(FindLazarusDirectory());
    return version.empty() ? std::string("Lazarus") : "Lazarus " + version;
}

// Splits at white space outside quotes and removes the quotes themselves, which may start
// mid-argument: -Fu"my dir"/x gives the one argument -Fumy dir/x. Either kind of quote may hold
// the other, and a backslash has no special meaning.
std::vector<std::string> SplitCompilerOptions(const std::string& text)
{
    std::vector<std::string> args;
    std::string current;
    // Tells an empty quoted argument, which is kept, from mere white space between arguments,
    // which adds nothing; testing current for emptiness could not.
    bool inArg = false;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                current += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            inArg = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inArg)
                args.push_back(std::move(current));
            // After the move the string's content is unspecified, so it must be cleared before the
            // next argument is collected.
            current.clear();
            inArg = false;
            continue;
        }
        current += c;
        inArg = true;
    }
    // Takes the last argument, which no white space ends. A quote left open runs to the end of the
    // text, and what was collected is still returned.
    if (inArg)
        args.push_back(std::move(current));
    return args;
}

} // namespace project

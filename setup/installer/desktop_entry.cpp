/*
 * Builds the text of the application-menu entry and recognises it again at removal.
 * AddDesktopEntry writes what DesktopEntryText returns, and StillOwned and Uninstall later ask
 * IsDesktopEntryOf whether a file belongs to the installation. The two functions must therefore
 * agree on the header line and on the X-Tempograf-Install line, character for character.
 */
#include "installer/desktop_entry.h"

#include "platform/file_system.h"

namespace setup {

std::string DesktopExecWord(const std::string& path)
{
    // Quoted with '"', '`', '$' and '\' escaped; then '\' doubled as in every string value, and
    // '%' doubled so it is no field code.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // A second pass, because a reader undoes the string escapes before the quoting: /a$b becomes
    // "/a\$b" first and "/a\\$b" here, and one backslash in the path ends up as four.
    std::string out;
    for (char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

std::string DesktopEntryText(const std::string& installDir, bool german)
{
    std::string s = "[Desktop Entry]\n"
                    "Type=Application\n"
                    "Version=1.0\n"
                    "Name=Tempograf\n";
    s += german ? "GenericName=Profiler für Object Pascal\n"
                  "Comment=Laufzeiten der Methoden von Delphi- und Free-Pascal-Programmen messen\n"
                : "GenericName=Object Pascal Profiler\n"
                  "Comment=Measure the execution times of the routines of Delphi and Free Pascal programs\n";
    s += "Exec=" + DesktopExecWord(installDir + "/profiler") + " %f\n";
    s += "Icon=" + installDir + "/" + kIconFileName + "\n";
    s += "Terminal=false\n"
         "Categories=Development;Profiling;\n"
         "MimeType=text/x-pascal;\n";
    s += "X-Tempograf-Install=" + installDir + "\n";
    return s;
}

bool IsDesktopEntryOf(const std::string& path, const std::string& installDir)
{
    if (platform::FileNameOf(path) != kDesktopFileName)
        return false;
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes))
        return false;
    // The line breaks on both sides make this a whole-line match, so an entry for /opt/T2 is not
    // taken for that of /opt/T.
    return bytes.rfind("[Desktop Entry]\n", 0) == 0 &&
           bytes.find("\nX-Tempograf-Install=" + installDir + "\n") != std::string::npos;
}

} // namespace setup

/*
 * Supplies the fixed shell patterns that Install passes on for copying, one list for the program
 * and one for its example project.
 */
#include "installer/install_files.h"

namespace setup {

const std::vector<std::string>& InstallFilePatterns()
{
    // Built at the first call and shared afterwards, so callers may keep the reference.
    static const std::vector<std::string> patterns = {
        "NEWS.TXT",        "INSTALL.TXT",      "profiler",         "taktmess",
        "GuideTG.pdf",     "GuideTGDE.pdf",    "*.LAN",            "Chronint.pas",
        "Chronintc.pas",   "Chronintf.pas",    "Chronint*.inc",    "ChronintPack.dpk",
        "SpurInterface.pas", "libchronolib.so", "libeichlib.so",   "libsteuerlib.so",
        "tempograf.svg",
    };
    return patterns;
}

const std::vector<std::string>& ExampleFilePatterns()
{
    static const std::vector<std::string> patterns = {"*.dpr", "*.pas", "*.lpr", "*.lpi"};
    return patterns;
}

} // namespace setup

/*
 * Supplies the lists that the installation copies by: fixed name patterns for the program and the
 * example project, and directory pairs for the Windows runtime, worked out from what exists beside
 * setup. Nothing is copied here.
 */
#include "installer/install_files.h"

#include "platform/file_system.h"
#include "project/runtime_target.h"

namespace setup {

const std::vector<std::string>& InstallFilePatterns()
{
    static const std::vector<std::string> patterns = {
        "NEWS.TXT",          "INSTALL.TXT",     "profiler",      "taktmess",
        "GuideTG.pdf",       "GuideTGDE.pdf",   "*.LAN",         "Chronint.pas",
        "Chronintc.pas",     "Chronintf.pas",   "Chronint*.inc", "ChronintPack.dpk",
        "SpurInterface.pas", "libchronolib.so", "libeichlib.so", "libsteuerlib.so",
        "tempograf.svg",
    };
    return patterns;
}

const std::vector<std::string>& ExampleFilePatterns()
{
    static const std::vector<std::string> patterns = {"*.dpr", "*.pas", "*.lpr", "*.lpi"};
    return patterns;
}

std::vector<RuntimeFolder> WindowsRuntimeFolders(const std::string& setupDir, const std::string& installDir)
{
    std::vector<RuntimeFolder> out;
    for (const project::RuntimeTarget t : {project::RuntimeTarget::Win64, project::RuntimeTarget::Win32}) {
        const std::string from = project::RuntimeFilesDirectory(setupDir, t);
        // A target without a directory beside setup is left out, so with neither built the list is
        // empty and the copy step succeeds without doing anything.
        if (platform::DirectoryExists(from))
            out.push_back({from, project::RuntimeFilesDirectory(installDir, t), project::RuntimeFileNames(t)});
    }
    return out;
}

} // namespace setup

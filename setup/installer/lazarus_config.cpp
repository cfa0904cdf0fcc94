/*
 * Makes a configuration directory and writes its first options file, taking the text from the
 * secondary directory when usable and from a built-in empty set otherwise.
 */
#include "installer/lazarus_config.h"

#include <fcntl.h>
#include <unistd.h>

#include "installer/install_paths.h"
#include "installer/lazarus_tools.h"
#include "platform/file_system.h"

namespace setup {

std::string FirstStartEnvironmentOptions(const std::string& secondaryDir)
{
    std::string xml;
    // A file that reads but lacks the opening tag counts as missing, because AddLazarusTool
    // refuses such text.
    if (platform::ReadWholeFile(secondaryDir + "/" + kLazarusOptionsFile, xml) &&
        xml.find("<EnvironmentOptions>") != std::string::npos)
        return xml;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <EnvironmentOptions>\n"
           "  </EnvironmentOptions>\n</CONFIG>\n";
}

bool CreateLazarusConfig(const std::string& dirIn, const std::string& secondaryDir, bool& createdDirectory)
{
    std::string dir = dirIn;
    // Must be tested before NormaliseAndCreate, after which the directory exists either way.
    createdDirectory = !platform::DirectoryExists(dir);
    if (!NormaliseAndCreate(dir))
        return false;
    const std::string xml = FirstStartEnvironmentOptions(secondaryDir);
    // Never over a file that appeared meanwhile (Lazarus started): that one is the user's.
    const int fd = ::open((dir + "/" + kLazarusOptionsFile).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // A short write counts as failure, and close runs in both cases.
    const bool ok = ::write(fd, xml.data(), xml.size()) == ssize_t(xml.size());
    return ::close(fd) == 0 && ok;
}

} // namespace setup

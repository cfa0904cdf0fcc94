/*
 * Maps a Delphi number to its table row and derives from a row the registry keys, the link-package
 * file name and the directories setup works with. The registry layout itself comes from the
 * project library's IDE functions, which are given the row's group and version. ReadIdeRoot yields
 * the root directory that IdeSubdirectory then searches.
 */
#include "installer/setup_ide_table.h"

#include "platform/file_system.h"
#include "platform/registry_store.h"
#include "project/ide_install.h"
#include "project/ide_table.h"

namespace setup {

// The columns are separate numberings: Delphi XE5 is number 18 with version 12.0, XE6 is 19 with
// 14.0, so neither follows from the other. The array size has to be raised with each row added,
// here and in the header.
const std::array<SetupIde, 18> SetupIdeTable = {{
    {"D5But", "Delphi 5", 5, 0, "5.0", "50", "5", false},
    {"D6But", "Delphi 6", 6, 0, "6.0", "60", "6", false},
    {"D7But", "Delphi 7", 7, 0, "7.0", "70", "7", false},
    {"D9But", "Delphi 2005", 9, 1, "3.0", "90", "2005", true},
    {"D10But", "Delphi 2006", 10, 1, "4.0", "10", "2006", true},
    {"D11But", "Delphi 2007", 11, 1, "5.0", "11", "2007", false},
    {"D12But", "Delphi 2009", 12, 2, "6.0", "12", "2009", false},
    {"D13But", "Delphi 2010", 13, 2, "7.0", "13", "2010", false},
    {"D14But", "Delphi XE", 14, 3, "8.0", "14", "XE", false},
    {"D15But", "Delphi XE2", 15, 3, "9.0", "15", "XE2", false},
    {"D16But", "Delphi XE3", 16, 3, "10.0", "16", "XE3", false},
    {"D17But", "Delphi XE4", 17, 3, "11.0", "17", "XE4", false},
    {"D18But", "Delphi XE5", 18, 3, "12.0", "18", "XE5", false},
    {"D19But", "Delphi XE6", 19, 3, "14.0", "19", "XE6", false},
    {"D20But", "Delphi XE7", 20, 3, "15.0", "20", "XE7", false},
    {"D21But", "Delphi XE8", 21, 3, "16.0", "21", "XE8", false},
    {"D22But", "Delphi 10 Seattle", 22, 3, "17.0", "22", "10", false},
    {"D23But", "Delphi 10.1 Berlin", 23, 3, "18.0", "23", "10.1", false},
}};

// The pointer leads into the static table and stays valid for the whole run. A number without a
// row, such as 8, gives null, so callers test before using it.
const SetupIde* FindSetupIde(int number)
{
    for (const SetupIde& ide : SetupIdeTable) {
        if (ide.number == number)
            return &ide;
    }
    return nullptr;
}

std::string UserIdeKey(const SetupIde& ide)
{
    return "HKEY_CURRENT_USER\\" + project::IdeRegistryKey(ide.group, ide.version);
}

std::string RootIdeKey(const SetupIde& ide)
{
    return std::string(project::IdeKeyIsMachineWide(ide.group) ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") +
           project::IdeRegistryKey(ide.group, ide.version);
}

std::string LinkPackageFile(const SetupIde& ide)
{
    return std::string("Navlink") + ide.suffix + (ide.assemblies ? ".dll" : ".bpl");
}

std::string ReadIdeRoot(const platform::RegistryStore& store, const SetupIde& ide)
{
    return project::ReadRootDirectory(store, RootIdeKey(ide));
}

std::string IdeSubdirectory(const std::string& root, const char* name)
{
    const std::string found = platform::FindPathCaseInsensitive(root, name);
    return found.empty() ? root + "/" + name : found;
}

} // namespace setup

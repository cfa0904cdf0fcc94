// A small Delphi XE2+ project file for tests: the program file it names, the configuration
// Debug, the default platform ("Win32" or "Win64"), PROFILE defined and no output directory (the
// project directory is the output directory).
#pragma once

#include <string>

namespace tempograf_test {

inline std::string DprojText(const std::string& mainSource, const std::string& platform)
{
    return "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
           "\t<PropertyGroup>\r\n"
           "\t\t<MainSource>" +
           mainSource +
           "</MainSource>\r\n"
           "\t\t<Config Condition=\"'$(Config)'==''\">Debug</Config>\r\n"
           "\t\t<Platform Condition=\"'$(Platform)'==''\">" +
           platform +
           "</Platform>\r\n"
           "\t</PropertyGroup>\r\n"
           "\t<PropertyGroup Condition=\"'$(Base)'!=''\">\r\n"
           "\t\t<DCC_Define>PROFILE;$(DCC_Define)</DCC_Define>\r\n"
           "\t</PropertyGroup>\r\n"
           "</Project>\r\n";
}

} // namespace tempograf_test

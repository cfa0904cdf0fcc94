// Values of a .bdsproj file (Delphi 2005..2007 era): <Section> blocks holding lines such as
// <Compiler Name="A">8</Compiler>, read line by line.
#pragma once

#include <string>

#include "project/option_file_lines.h"

namespace project {

// The value of the first line carrying Name="name" (exact case) inside a <section> block, the
// block ending at a line that begins with </section>. Empty values are passed over. Empty when
// nothing was found.
std::string ReadBdsValue(const OptionFileLines& file, const std::string& section, const std::string& name);

// ReadBdsValue as a number (leading digits); the default when empty.
int ReadBdsInt(const OptionFileLines& file, const std::string& section, const std::string& name, int defaultValue);

} // namespace project

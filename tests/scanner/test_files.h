// Scratch directories and file helpers for the scanner tests.
#pragma once

#include "support/test_support.h"

namespace scanner_test {

using tempograf_test::Exists;
using tempograf_test::ReadFile;
using tempograf_test::TempDir;
using tempograf_test::WriteFile;

} // namespace scanner_test

#pragma once

#include <string>

namespace ombrix {

// The project's version ("0.8.0"), from the build's project version.
const char* OmbrixVersion();

// The git commit the program was built from ("1a2b3c4d5e6f", "-dirty" added
// when tracked files differed from it); empty when built outside a checkout.
const char* OmbrixCommit();

// What --version prints after the program's name: "0.8.0 (commit 1a2b3c4d5e6f)",
// or "0.8.0" without a commit.
std::string OmbrixVersionText();

}  // namespace ombrix

#pragma once

namespace ombrix {

// The project's version ("0.8.0"), from the build's project version.
const char* OmbrixVersion();

}  // namespace ombrix

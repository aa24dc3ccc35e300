/*
 * Returns the version strings that are fixed as macros at build time.
 */
#include "base/version.h"

#include "ombrix_commit.h"

namespace ombrix {

const char* OmbrixVersion() {
    return OMBRIX_VERSION;
}

const char* OmbrixCommit() {
    return OMBRIX_GIT_COMMIT;
}

std::string OmbrixVersionText() {
    return OMBRIX_VERSION_TEXT;
}

}  // namespace ombrix

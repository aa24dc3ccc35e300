#include "base/version.h"

namespace ombrix {

const char* OmbrixVersion() { return OMBRIX_VERSION; }

}  // namespace ombrix

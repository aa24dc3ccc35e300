#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/settings/settings.h"

namespace ombrix {

// The file as it is now, typed from line: its full name, size and
// modification time. Nothing when it cannot be looked at.
std::optional<ResumePoint> ResumePointOf(const std::string& file, std::uint64_t line);

enum class ResumeFile { Same, Changed, Gone };

// Whether the file is still the one that stopped (same size and modification time).
ResumeFile LookAtResumeFile(const ResumePoint& point);

// The offer on the message line: "TinyGalaxy.bas stopped at line 120: RESUME
// types from there", or that the file changed or is gone.
void ReportResumeOffer(const ResumePoint& point, ResumeFile file);

// The file name without its folder.
std::string BaseNameOf(const std::string& file);

}  // namespace ombrix

/*
 * Maps dialogue stages to names and back through one table, so both directions agree.
 */
#include "irdevice/sim_options.h"

namespace ombrix::irsim {
namespace {

struct StageRow {
    Stage stage;
    const char* name;
};

constexpr StageRow kStages[] = {
    {Stage::None, "none"},       {Stage::Handshake, "handshake"}, {Stage::Model, "model"},
    {Stage::Version, "version"}, {Stage::Frames, "frames"},       {Stage::Close, "close"},
};

}  // namespace

const char* StageName(Stage stage) {
    for (const StageRow& row : kStages) {
        if (row.stage == stage) return row.name;
    }
    return "";
}

// "none" is accepted too and yields Stage::None; for an unknown name *stage is left untouched.
bool StageFromName(const std::string& name, Stage* stage) {
    for (const StageRow& row : kStages) {
        if (name == row.name) {
            *stage = row.stage;
            return true;
        }
    }
    return false;
}

}  // namespace ombrix::irsim

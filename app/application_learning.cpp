// Application: learn mode, which names the keys and pad buttons pressed (and
// what they give) in place of sending them, and maps one on request.
#include <cstdio>
#include <string>

#include "app/application.h"
#include "base/user_message.h"
#include "keyboard/pad_map.h"

namespace ombrix {
namespace {

// Pads with zeros to at least `digits` places and never shortens a larger value: Hex(10, 2) gives
// "0x0A", Hex(300, 2) gives "0x12C".
std::string Hex(int value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// The word NONE stands for a mapping to no key, both in the messages and as the value written to a
// map file.
std::string MapValueOf(Fm77avKey key) {
    return key == fmkey::NONE ? "NONE" : Fm77avKeyNameOf(key);
}

}  // namespace

// Asking for the mode already set does nothing, so LearnMapping can call this without a second
// message or a restart of the recording.
void Application::SetLearning(bool on) {
    if (on == learning.IsOn()) return;
    learning.SetOn(on);
    if (services.input.recordKeyCodes) services.input.recordKeyCodes(on);
    if (on) {
        Report(MessageId::LearnKeysOn);
        return;
    }
    // Keys still held from learn mode are not pressed until let go.
    IgnoreKeysHeldNow();
    Report(MessageId::LearnKeysOff);
}

RequestOutcome Application::LearnMapping(Fm77avKey key) {
    // The next press may be a key or a pad button, so both map files must be there before learn
    // mode is touched.
    if (keyMapFile.Path().empty() || padMapFile.Path().empty() || !services.saveMapEntry)
        return RequestOutcome::Refused(MessageId::LearnBindNotKept);
    SetLearning(true);
    learning.MapNextTo(key);
    Report(MessageId::LearnBindNext, {{"key", MapValueOf(key)}});
    return RequestOutcome::Done();
}

void Application::LearnKeyPresses() {
    if (!services.input.nextKeyCodes) return;
    TavnKeyCodes codes;
    while (services.input.nextKeyCodes(&codes)) {
        const std::string vk = Hex(codes.virtualKey, 2);
        const std::string scan = Hex(codes.scanCode, 2);
        // Tested before the number is used for a name or a target. A press without a name does not
        // use up a wanted mapping, which waits for the next one.
        if (codes.hostKey <= 0 || codes.hostKey >= kHostKeyCount) {
            Report(MessageId::LearnedKeyWithoutName, {{"vk", vk}, {"scan", scan}});
            continue;
        }
        const std::string name = HostKeyNameOf(codes.hostKey);
        // The write ends the want, so when several presses are queued, the first with a name is
        // mapped and the rest are only named.
        if (learning.MappingWanted()) {
            WriteLearntMapping(keyMapFile.Path(), name);
            continue;
        }
        // Looks in the map in use now; an entry just written shows only once the file has been
        // read again.
        const Fm77avKey key = controller.KeyMap().TargetFor(codes.hostKey);
        if (key == fmkey::NONE) {
            Report(MessageId::LearnedKeyUnmapped, {{"name", name}, {"vk", vk}, {"scan", scan}});
        } else {
            Report(MessageId::LearnedKey,
                   {{"name", name}, {"vk", vk}, {"scan", scan}, {"key", Fm77avKeyNameOf(key)}});
        }
    }
}

void Application::LearnPadButtons(std::size_t slot, const std::optional<PadState>& state) {
    for (PadButton button : learning.NewlyPressed(slot, state)) {
        const std::size_t control = PadControlIndex(button);
        const std::string name = PadControlName(control);
        // Keys and pads share one wanted mapping: whichever press is handled first takes it, and
        // the file written follows from that.
        if (learning.MappingWanted()) {
            WriteLearntMapping(padMapFile.Path(), name);
            continue;
        }
        const Fm77avKey key = controller.Pads().Map().Binding(control).key;
        if (key == fmkey::NONE) {
            Report(MessageId::LearnedPadButtonUnmapped, {{"button", name}});
        } else {
            Report(MessageId::LearnedPadButton, {{"button", name}, {"key", Fm77avKeyNameOf(key)}});
        }
    }
}

void Application::WriteLearntMapping(const std::string& path, const std::string& name) {
    // Callers must have checked that a mapping is wanted, since the optional is dereferenced here.
    // The value is taken before MappingDone ends the want.
    const std::string value = MapValueOf(*learning.MappingWanted());
    learning.MappingDone();
    std::string reason;
    // Needs no null check, because LearnMapping accepts no mapping without saveMapEntry. After a
    // failed write the want is already over, so the mapping must be asked for again.
    if (!services.saveMapEntry(path, name, value, &reason)) {
        Report(MessageId::LearnBindNotWritten, {{"file", path}, {"reason", reason}});
        return;
    }
    Report(MessageId::LearnBindWritten, {{"file", path}, {"name", name}, {"key", value}});
    mapsLooked = false;  // read at once, not at the next look
}

}  // namespace ombrix

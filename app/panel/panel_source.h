/*
 * Read-only view of the keyboard and link that PanelMirror polls on every refresh, so
 * implementations should answer cheaply and without side effects. Nothing is pushed to the panel;
 * it detects changes by comparing answers.
 */
#pragma once

#include <cstdint>
#include <string>

#include "irlink/infrared_link.h"
#include "keyboard/arrow_mapping.h"
#include "keyboard/auto_typer.h"

namespace ombrix {

// What the panel shows of the keyboard: the link, the mode and options, and
// the text being typed.
class PanelSource {
public:
    virtual LinkState GetLinkState() const = 0;
    virtual LinkCondition GetLinkCondition() const = 0;
    virtual std::string GetDeviceModel() const = 0;
    virtual std::string GetDeviceVersion() const = 0;
    virtual std::int32_t GetInputMode() const = 0;
    virtual std::string GetPendingRomaji() const = 0;
    virtual bool IsKanaLockOn() const = 0;
    virtual bool AnyPadConnected() const = 0;
    virtual bool IsPaused() const = 0;
    virtual bool IsAutoStop() const = 0;
    virtual bool IsAutoFire() const = 0;
    virtual bool HasZxcSpaces() const = 0;
    virtual ArrowMapping GetArrowMapping() const = 0;
    virtual bool IsAutoTyping() const = 0;
    virtual bool IsAutoTypeWaiting() const = 0;
    // A running count, not a flag: the reader compares it with the count it last saw, so nobody
    // has to reset it.
    virtual std::uint32_t AutoTypeRefusals() const = 0;
    virtual AutoTypeProgress GetAutoTypeProgress() const = 0;

protected:
    // Protected and non-virtual, so nothing can be deleted through this interface.
    ~PanelSource() = default;
};

}  // namespace ombrix

#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "irlink/infrared_link.h"

namespace ombrix {

// Reaches the link's internals for the tests of its helpers and bounds.
struct InfraredLinkTestAccess {
    static void ChangeState(InfraredLink& link, LinkState next) { link.ChangeState(next); }
    static void LookForOk(InfraredLink& link, const std::vector<std::uint8_t>& chunk, LinkState next) {
        link.LookForOk(chunk, next);
    }
    static void DumpBytes(const std::vector<std::uint8_t>& bytes) {
        InfraredLink::DumpBytes(static_cast<std::int32_t>(bytes.size()), bytes.data());
    }
    static void ForceState(InfraredLink& link, std::int32_t value) {
        link.state_ = static_cast<LinkState>(value);
    }
    static void SetDevice(InfraredLink& link, std::string model, std::string version) {
        link.deviceModel_ = std::move(model);
        link.deviceVersion_ = std::move(version);
        link.PickProfile();
    }
    // The personalities the link chooses from.
    static void UseProfiles(InfraredLink& link, std::span<const DeviceProfile> profiles) {
        link.profiles_ = profiles;
        link.PickProfile();
    }
    static std::size_t ReplyBufferSize(const InfraredLink& link) { return link.replyBuffer_.size(); }
    static void SetTransmitBuffer(InfraredLink& link, std::vector<std::uint8_t> bytes) {
        link.transmitBuffer_ = std::move(bytes);
    }
    // Everything a step may change that is not in the port's traffic.
    static auto Progress(const InfraredLink& link) {
        return std::make_tuple(link.state_, link.condition_, link.stepCount_, link.commandSent_,
                               link.deadline_);
    }
};

}  // namespace ombrix

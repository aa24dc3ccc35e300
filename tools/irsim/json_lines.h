#pragma once

#include <string>

#include "tools/irsim/virtual_transmitter.h"

// One JSON object per line for the simulator's log.
namespace ombrix::irsim {

std::string JsonQuote(const std::string& text);
std::string EventJson(const SimEvent& event);    // {"t":..,"key":"A","pressed":true,"form":"packed"}
std::string StepJson(const SimNote& note);       // {"t":..,"step":"handshake"}
std::string ViolationJson(const SimNote& note);  // {"t":..,"violation":"..."}

}  // namespace ombrix::irsim

/*
 * Turns a host key code into the FM77AV key it stands for, through two arrays indexed by host key.
 * The base array holds the default table with the user's entries laid over it; the target array is
 * the one lookups read. The Z/X/C and arrow options write to the target array alone, so switching
 * one off copies the base value back, user entry included. Setting the default or new user entries
 * copies the whole base over the targets, so such options have to be applied again afterwards.
 */
#include "keyboard/host_key_map.h"

namespace ombrix {

namespace {

// Several host keys may share a target: F11 and HENKAN both give LEFT_SPACE. A host key listed
// twice would take its later row, since the rows are written in order.
struct MapRow {
    HostKey host;
    Fm77avKey target;
};

// Host keys not listed have no target.
constexpr MapRow kDefaultMap[] = {
    {hostkey::SPACE, fmkey::MID_SPACE},
    {hostkey::K0, fmkey::K0},
    {hostkey::K1, fmkey::K1},
    {hostkey::K2, fmkey::K2},
    {hostkey::K3, fmkey::K3},
    {hostkey::K4, fmkey::K4},
    {hostkey::K5, fmkey::K5},
    {hostkey::K6, fmkey::K6},
    {hostkey::K7, fmkey::K7},
    {hostkey::K8, fmkey::K8},
    {hostkey::K9, fmkey::K9},
    {hostkey::A, fmkey::A},
    {hostkey::B, fmkey::B},
    {hostkey::C, fmkey::C},
    {hostkey::D, fmkey::D},
    {hostkey::E, fmkey::E},
    {hostkey::F, fmkey::F},
    {hostkey::G, fmkey::G},
    {hostkey::H, fmkey::H},
    {hostkey::I, fmkey::I},
    {hostkey::J, fmkey::J},
    {hostkey::K, fmkey::K},
    {hostkey::L, fmkey::L},
    {hostkey::M, fmkey::M},
    {hostkey::N, fmkey::N},
    {hostkey::O, fmkey::O},
    {hostkey::P, fmkey::P},
    {hostkey::Q, fmkey::Q},
    {hostkey::R, fmkey::R},
    {hostkey::S, fmkey::S},
    {hostkey::T, fmkey::T},
    {hostkey::U, fmkey::U},
    {hostkey::V, fmkey::V},
    {hostkey::W, fmkey::W},
    {hostkey::X, fmkey::X},
    {hostkey::Y, fmkey::Y},
    {hostkey::Z, fmkey::Z},
    {hostkey::ESC, fmkey::BREAK},
    {hostkey::F1, fmkey::PF1},
    {hostkey::F2, fmkey::PF2},
    {hostkey::F3, fmkey::PF3},
    {hostkey::F4, fmkey::PF4},
    {hostkey::F5, fmkey::PF5},
    {hostkey::F6, fmkey::PF6},
    {hostkey::F7, fmkey::PF7},
    {hostkey::F8, fmkey::PF8},
    {hostkey::F9, fmkey::PF9},
    {hostkey::F10, fmkey::PF10},
    {hostkey::F11, fmkey::LEFT_SPACE},
    {hostkey::F12, fmkey::RIGHT_SPACE},
    {hostkey::CAPSLOCK, fmkey::CAPS},
    {hostkey::BS, fmkey::BACKSPACE},
    {hostkey::TAB, fmkey::TAB},
    {hostkey::ENTER, fmkey::RETURN},
    {hostkey::INS, fmkey::INS},
    {hostkey::DEL, fmkey::DEL},
    {hostkey::HOME, fmkey::HOME},
    {hostkey::END, fmkey::DUP},
    {hostkey::UP, fmkey::UP},
    {hostkey::DOWN, fmkey::DOWN},
    {hostkey::LEFT, fmkey::LEFT},
    {hostkey::RIGHT, fmkey::RIGHT},
    {hostkey::TILDA, fmkey::ESC},
    {hostkey::MINUS, fmkey::MINUS},
    {hostkey::PLUS, fmkey::HAT},
    {hostkey::LBRACKET, fmkey::AT},
    {hostkey::RBRACKET, fmkey::LEFT_SQUARE_BRACKET},
    {hostkey::BACKSLASH, fmkey::YEN},
    {hostkey::SEMICOLON, fmkey::SEMICOLON},
    {hostkey::SINGLEQUOTE, fmkey::COLON},
    {hostkey::COMMA, fmkey::COMMA},
    {hostkey::DOT, fmkey::DOT},
    {hostkey::SLASH, fmkey::SLASH},
    {hostkey::TEN0, fmkey::NUM_0},
    {hostkey::TEN1, fmkey::NUM_1},
    {hostkey::TEN2, fmkey::NUM_2},
    {hostkey::TEN3, fmkey::NUM_3},
    {hostkey::TEN4, fmkey::NUM_4},
    {hostkey::TEN5, fmkey::NUM_5},
    {hostkey::TEN6, fmkey::NUM_6},
    {hostkey::TEN7, fmkey::NUM_7},
    {hostkey::TEN8, fmkey::NUM_8},
    {hostkey::TEN9, fmkey::NUM_9},
    {hostkey::TENDOT, fmkey::NUM_DOT},
    {hostkey::TENSLASH, fmkey::NUM_SLASH},
    {hostkey::TENSTAR, fmkey::NUM_STAR},
    {hostkey::TENMINUS, fmkey::NUM_MINUS},
    {hostkey::TENPLUS, fmkey::NUM_PLUS},
    {hostkey::TENENTER, fmkey::NUM_RETURN},
    {hostkey::HENKAN, fmkey::LEFT_SPACE},
    {hostkey::MUHENKAN, fmkey::RIGHT_SPACE},
    {hostkey::LEFT_CTRL, fmkey::CTRL},
    {hostkey::RIGHT_CTRL, fmkey::GRAPH},
    {hostkey::LEFT_SHIFT, fmkey::LEFT_SHIFT},
    {hostkey::RIGHT_SHIFT, fmkey::RIGHT_SHIFT},
    {hostkey::RO, fmkey::DOUBLE_QUOTE},  // the FM77AV's ろ key, at the same place
};

}  // namespace

// Drops the Z/X/C and arrow options but keeps the user's entries, because they are part of the
// base.
void HostKeyMap::SetDefault() {
    targets_ = base_;
}

void HostKeyMap::SetUserEntries(std::span<const Entry> entries) {
    // Without this, keys mapped by an earlier call's entries and absent from the default table
    // would keep their targets.
    base_.fill(fmkey::NONE);
    // The host code indexes the array unchecked, so each table row needs one below kHostKeyCount.
    for (const MapRow& row : kDefaultMap) base_[row.host] = row.target;
    for (const Entry& e : entries) {
        // An entry outside the ranges is skipped and the default stays: target 100 is accepted,
        // 101 is not. Of two entries for one host key the later wins.
        if (e.host > hostkey::NONE && e.host < kHostKeyCount && e.target >= fmkey::NONE &&
            e.target < kFm77avKeyCount)
            base_[e.host] = e.target;
    }
    targets_ = base_;
}

// The range check comes first because the key is used directly as an array index.
Fm77avKey HostKeyMap::TargetFor(HostKey key) const {
    if (key < 0 || key >= kHostKeyCount) return fmkey::NONE;
    return targets_[key];
}

// With a user entry Z to A, on gives Z code 79 (LEFT_SPACE) and off gives 52 (A), not the letter
// Z.
void HostKeyMap::SetZxcSpaces(bool on) {
    targets_[hostkey::Z] = on ? fmkey::LEFT_SPACE : base_[hostkey::Z];
    targets_[hostkey::X] = on ? fmkey::MID_SPACE : base_[hostkey::X];
    targets_[hostkey::C] = on ? fmkey::RIGHT_SPACE : base_[hostkey::C];
}

void HostKeyMap::SetArrowsToCursor() {
    SetArrows(base_[hostkey::UP], base_[hostkey::DOWN], base_[hostkey::LEFT], base_[hostkey::RIGHT]);
}

// Overrides user entries for the arrows too, until SetArrowsToCursor brings them back.
void HostKeyMap::SetArrowsToNumpad() {
    SetArrows(fmkey::NUM_8, fmkey::NUM_2, fmkey::NUM_4, fmkey::NUM_6);
}

void HostKeyMap::ClearArrows() {
    SetArrows(fmkey::NONE, fmkey::NONE, fmkey::NONE, fmkey::NONE);
}

// Leaves the base alone, or SetArrowsToCursor would have nothing to restore.
void HostKeyMap::SetArrows(Fm77avKey up, Fm77avKey down, Fm77avKey left, Fm77avKey right) {
    targets_[hostkey::UP] = up;
    targets_[hostkey::DOWN] = down;
    targets_[hostkey::LEFT] = left;
    targets_[hostkey::RIGHT] = right;
}

}  // namespace ombrix

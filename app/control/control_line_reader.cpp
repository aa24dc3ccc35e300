/*
 * Turns byte chunks, cut anywhere, into a queue of lines. Feed gathers a line's pieces in partial_
 * across calls, and EndLine queues the line at its LF. TakeLine hands out the oldest.
 */
#include "app/control/control_line_reader.h"

#include <utility>

namespace ombrix {

void ControlLineReader::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, lf);
        if (!skipping_) {
            // One byte beyond the limit is kept for a CR that may end the line.
            const std::size_t room = kMaxLineBytes + 1 - partial_.size();
            // partial_ never holds more than kMaxLineBytes + 1 bytes, so room cannot wrap below
            // zero.
            if (piece.size() > room) {
                partial_.clear();
                lines_.push_back({{}, true});
                skipping_ = true;
            } else {
                partial_.append(piece);
            }
        }
        if (lf == std::string_view::npos) return;
        EndLine();
        bytes.remove_prefix(lf + 1);
    }
}

void ControlLineReader::EndLine() {
    if (skipping_) {
        skipping_ = false;
        return;
    }
    if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
    if (partial_.size() > kMaxLineBytes) {
        lines_.push_back({{}, true});
    } else {
        waitingBytes_ += partial_.size();
        lines_.push_back({std::move(partial_), false});
    }
    // A moved-from string has no promised value, so it is emptied for the next line.
    partial_.clear();
}

ControlLineReader::Line ControlLineReader::TakeLine() {
    Line line = std::move(lines_.front());
    lines_.pop_front();
    waitingBytes_ -= line.text.size();
    return line;
}

}  // namespace ombrix

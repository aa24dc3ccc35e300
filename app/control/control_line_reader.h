#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace ombrix {

// Cuts a client's byte stream into lines: LF ends a line, a CR before it is
// dropped. A line longer than kMaxLineBytes is not kept: it is given once as
// too long and the rest of it, up to its LF, is skipped.
class ControlLineReader {
public:
    static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

    struct Line {
        std::string text;
        bool tooLong = false;
    };

    void Feed(std::string_view bytes);
    bool HasLine() const { return !lines_.empty(); }
    // The oldest complete line; call only while HasLine().
    Line TakeLine();
    // Bytes of a line not yet ended by LF (a skipped one counts none).
    std::size_t PartialBytes() const { return partial_.size(); }
    // The bytes of complete lines waiting to be taken.
    std::size_t WaitingBytes() const { return waitingBytes_; }

private:
    void EndLine();

    std::string partial_;
    bool skipping_ = false;
    std::deque<Line> lines_;
    std::size_t waitingBytes_ = 0;
};

}  // namespace ombrix

/*
 * Reads and sets a terminal's speed as a plain number through the kernel's termios2 calls.
 */
#include "irlink/serial_port_posix_termios2.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace ombrix {

std::uint32_t TermiosReadBitRate(int fd) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return 0;
    return t.c_ospeed;
}

bool TermiosWriteBitRate(int fd, std::uint32_t rate) {
    struct termios2 t {};
    // Fetching the current settings first leaves all but the speed unchanged.
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    // BOTHER selects the numeric speeds below; shifted by IBSHIFT, it does so for input.
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = rate;
    t.c_ispeed = rate;
    return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace ombrix

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "irlink/port_names.h"
#include "tests/support/temp_ports_folder_posix.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

void ExpectDefaults() {
    const struct {
        std::int32_t port;
        const char* path;
    } rows[] = {
        {1, "/dev/ttyS0"},
        {4, "/dev/ttyS3"},
        {5, "/dev/ttyUSB0"},
        {12, "/dev/ttyUSB7"},
        {13, "/dev/ttyACM0"},
        {20, "/dev/ttyACM7"},
        {21, ""},
        {31, ""},
        {0, ""},
        {32, ""},
    };
    for (const auto& row : rows) EXPECT_EQ(PortDevicePath(row.port), row.path) << row.port;
}

TEST(PortNames, FolderFollowsXdgConfigHome) {
    TempPortsFolder folder;
    EXPECT_EQ(PortsFolder(), folder.Ports());
    const char* home = getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("XDG_CONFIG_HOME", "relative/path", 1);  // to be ignored
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(PortsFolder(), "/home/someone/.config/ombrix/ports");
    if (home) {
        setenv("HOME", savedHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

TEST(PortNames, DefaultsWhenFolderMissingOrWithoutEntries) {
    TempPortsFolder folder;
    ExpectDefaults();  // empty folder
    std::ofstream(folder.Ports() + "/README") << "not a port";
    fs::create_symlink("/dev/null", folder.Ports() + "/com32");
    fs::create_symlink("/dev/null", folder.Ports() + "/com0");
    ExpectDefaults();  // no comN entry with N in 1..31
    fs::remove_all(folder.Ports());
    ExpectDefaults();  // no folder at all
}

TEST(PortNames, EntriesAloneNameThePorts) {
    TempPortsFolder folder;
    fs::create_symlink("/dev/pts/77", folder.Entry(31));
    fs::create_symlink("/nowhere", folder.Entry(2));  // dangling: still an entry
    EXPECT_EQ(PortDevicePath(31), folder.Entry(31));
    EXPECT_EQ(PortDevicePath(2), folder.Entry(2));
    EXPECT_EQ(PortDevicePath(1), "");
    EXPECT_EQ(PortDevicePath(5), "");
    // What each maps to, as the port listing shows it.
    EXPECT_EQ(DescribePort(31), folder.Entry(31) + " -> /dev/pts/77");
    EXPECT_EQ(DescribePort(1), "no device");

    // The last entry gone (the device unplugged): still no built-in device,
    // or the look would write to a port the user never named.
    fs::remove(folder.Entry(31));
    fs::remove(folder.Entry(2));
    EXPECT_EQ(PortDevicePath(1), "");
    EXPECT_EQ(PortDevicePath(5), "");
}

}  // namespace
}  // namespace ombrix

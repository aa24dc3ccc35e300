#include "app/settings/data_folders.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(DataFolders, BesideTheProgramOnlyWhenItsFolderIsWritableAndNoSystemFolder) {
    const struct {
        const char* what;
        // In order: the program's folder, whether it is writable, whether it is a system folder,
        // whether all data may go beside the program, then the user's settings and state folders.
        PlatformFolders platform;
        // Expected settings, log and COM log folders. In the Linux build folder only the third is
        // beside the program; in a read-only folder with "/c" and "/s" they are "/c", "/s" and
        // "/s".
        DataFolders folders;
    } cases[] = {
        {"Linux, a build folder: comlog.bin beside the program, the rest in the XDG folders",
         {"/home/u/ombrix/build", true, false, false, "/home/u/.config/ombrix",
          "/home/u/.local/state/ombrix"},
         {"/home/u/.config/ombrix", "/home/u/.local/state/ombrix", "/home/u/ombrix/build"}},
        {"Linux, the package run as root: /usr/bin is writable but a system folder",
         {"/usr/bin", true, true, false, "/root/.config/ombrix", "/root/.local/state/ombrix"},
         {"/root/.config/ombrix", "/root/.local/state/ombrix", "/root/.local/state/ombrix"}},
        {"Linux, a read-only folder", {"/srv/tools", false, false, false, "/c", "/s"}, {"/c", "/s", "/s"}},
        {"Windows, a portable folder: everything beside the program",
         {"D:\\Tools\\Ombrix", true, false, true, "C:\\AppData\\Roaming\\Ombrix",
          "C:\\AppData\\Local\\Ombrix"},
         {"D:\\Tools\\Ombrix", "D:\\Tools\\Ombrix", "D:\\Tools\\Ombrix"}},
        {"Windows, Program Files run by an administrator",
         {"C:\\Program Files\\Ombrix", true, true, true, "C:\\Roaming\\Ombrix", "C:\\Local\\Ombrix"},
         {"C:\\Roaming\\Ombrix", "C:\\Local\\Ombrix", "C:\\Local\\Ombrix"}},
        {"Windows, a folder the user may not write",
         {"E:\\Shared", false, false, true, "C:\\Roaming\\Ombrix", "C:\\Local\\Ombrix"},
         {"C:\\Roaming\\Ombrix", "C:\\Local\\Ombrix", "C:\\Local\\Ombrix"}},
        {"the program's folder unknown", {"", true, false, true, "/c", "/s"}, {"/c", "/s", "/s"}},
    };
    for (const auto& c : cases) {
        // An empty program folder must fall back to the user's folders even when it is flagged
        // writable.
        const DataFolders got = ChooseDataFolders(c.platform);
        EXPECT_EQ(got.settings, c.folders.settings) << c.what;
        EXPECT_EQ(got.log, c.folders.log) << c.what;
        EXPECT_EQ(got.comLog, c.folders.comLog) << c.what;
    }
}

}  // namespace
}  // namespace ombrix

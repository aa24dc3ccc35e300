// The version resource of the built ombrix.exe, read as Explorer's file
// properties read it.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/version.h"

namespace ombrix {
namespace {

std::string StringValue(const std::vector<char>& block, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    // The eight hex digits pick one string table, language first and code page second. Strings
    // stored under another pair are not found and come back as "<missing>".
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return "<missing>";
    // VerQueryValueA hands out a pointer into the block, so the text is copied to outlive it.
    return std::string(value);
}

TEST(VersionResource, FilePropertiesShowTheProjectVersion) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(OMBRIX_EXE, &ignored);
    // An ASSERT, since a size of 0 leaves no block to query below.
    ASSERT_GT(size, 0u) << "no version resource in " << OMBRIX_EXE;
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(OMBRIX_EXE, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    char numbers[64];
    // Each DWORD packs two 16-bit numbers: 0x00010002 in MS and 0x00030000 in LS print as "1.2.3".
    // The low word of LS is left out of the text.
    std::snprintf(numbers, sizeof numbers, "%lu.%lu.%lu",
                  static_cast<unsigned long>(HIWORD(fixed->dwFileVersionMS)),
                  static_cast<unsigned long>(LOWORD(fixed->dwFileVersionMS)),
                  static_cast<unsigned long>(HIWORD(fixed->dwFileVersionLS)));
    EXPECT_EQ(numbers, std::string(OmbrixVersion()));
    // Comparing whole DWORDs also covers the fourth number, which the text above skips.
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);

    EXPECT_EQ(StringValue(block, "FileVersion"), OmbrixVersion());
    // The same text as --version, commit included.
    EXPECT_EQ(StringValue(block, "ProductVersion"), OmbrixVersionText());
    EXPECT_EQ(StringValue(block, "ProductName"), "Ombrix");
    EXPECT_EQ(StringValue(block, "OriginalFilename"), "ombrix.exe");
}

}  // namespace
}  // namespace ombrix

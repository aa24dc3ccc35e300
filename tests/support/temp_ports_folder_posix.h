#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace ombrix {

// A fresh XDG_CONFIG_HOME with an ombrix/ports folder in it, so that no test
// ever reaches the built-in default devices (a real UART among them).
class TempPortsFolder {
public:
    TempPortsFolder() {
        char pattern[] = "/tmp/ombrix-ports.XXXXXX";
        root_ = mkdtemp(pattern);
        if (const char* old = getenv("XDG_CONFIG_HOME")) previous_ = old;
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        std::filesystem::create_directories(Ports());
    }
    ~TempPortsFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        if (previous_) {
            setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }
    TempPortsFolder(const TempPortsFolder&) = delete;
    TempPortsFolder& operator=(const TempPortsFolder&) = delete;

    std::string Root() const { return root_; }
    std::string Ports() const { return root_ + "/ombrix/ports"; }
    std::string Entry(int port) const { return Ports() + "/com" + std::to_string(port); }

private:
    std::string root_;
    std::optional<std::string> previous_;
};

}  // namespace ombrix

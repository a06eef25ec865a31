#include "flixel/system/FlxSettings.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/FileRead.h"
#include "platform/Log.h"

namespace flixel {

namespace {

// A settings file is a few lines; anything much larger is not one.
constexpr uint64_t MAX_BYTES = 64 * 1024;

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) {
        return "";
    }
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool readBool(const std::string& v, bool* out) {
    if (v == "true") {
        *out = true;
        return true;
    }
    if (v == "false") {
        *out = false;
        return true;
    }
    return false;
}

// Writes all of `text` to `fd`; the temporary file is flushed to disk before it is renamed.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string FlxSettings::defaultPath(const std::string& appName) {
    std::string folder;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        folder = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.config";
    } else {
        return "";
    }
    return folder + "/" + appName + "/settings.txt";
}

std::string FlxSettings::text() const {
    std::ostringstream out;
    out << "# The game writes this file whenever one of these changes.\n";
    out << "volume = " << std::lround(volume * 10) / 10.0 << "\n";
    out << "muted = " << (muted ? "true" : "false") << "\n";
    out << "fullscreen = " << (fullscreen ? "true" : "false") << "\n";
    out << "integer_scale = " << (integerScale ? "true" : "false") << "\n";
    for (const auto& [key, value] : extra) {
        out << key << " = " << value << "\n";
    }
    return out.str();
}

std::optional<FlxSettings> FlxSettings::parse(const std::string& text, std::string* error) {
    FlxSettings s;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) -> std::optional<FlxSettings> {
        if (error != nullptr) {
            *error = "line " + std::to_string(number) + ": " + why;
        }
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            return fail("expected 'key = value'");
        }
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "volume") {
            char* end = nullptr;
            const double v = std::strtod(value.c_str(), &end);
            if (value.empty() || end == nullptr || *end != '\0' || !(v >= 0.0 && v <= 1.0)) {
                return fail("volume '" + value + "' is not a number from 0 to 1");
            }
            s.volume = std::lround(v * 10) / 10.0;
        } else if (key == "muted" || key == "fullscreen" || key == "integer_scale") {
            bool b = false;
            if (!readBool(value, &b)) {
                return fail(key + " '" + value + "' is not true or false");
            }
            (key == "muted" ? s.muted : key == "fullscreen" ? s.fullscreen : s.integerScale) = b;
        } else if (!key.empty()) {
            // The program's own keys, kept for it to read and written back as they were.
            s.set(key, value);
        }
    }
    return s;
}

std::optional<std::string> FlxSettings::get(const std::string& key) const {
    for (const auto& [k, v] : extra) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

void FlxSettings::set(const std::string& key, const std::string& value) {
    for (auto& [k, v] : extra) {
        if (k == key) {
            v = value;
            return;
        }
    }
    extra.emplace_back(key, value);
}

FlxSettings FlxSettings::load(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::string why;
    // Only a regular file is opened, without blocking, and read under the cap.
    const std::optional<std::string> text =
        platform::readRegularFile(path, MAX_BYTES, "a settings file", &why);
    if (!text) {
        if (why != "file not found") {
            platform::logWarning(path + ": cannot read the settings (" + why +
                                 "); using the defaults");
        }
        return {};
    }
    std::optional<FlxSettings> s = parse(*text, &why);
    if (!s) {
        platform::logWarning(path + ": " + why + "; using the default settings");
        return {};
    }
    return *s;
}

bool FlxSettings::save(const std::string& path, std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = path + ": cannot save the settings (" + why + ")";
        }
        return false;
    };
    const std::filesystem::path file(path);
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            return fail(ec.message());
        }
    }
    // The temporary file beside the real one, so that the rename stays on one file system and
    // a reader only ever sees the old file or the whole new one.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    const bool written = writeAll(fd, text()) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return fail(std::strerror(written ? errno : writeErrno));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        ::unlink(temp.c_str());
        return fail(std::strerror(renameErrno));
    }
    return true;
}

}  // namespace flixel

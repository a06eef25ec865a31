/*
 * Reads a whole file into a string under a byte cap, and turns each failure into a short reason
 * without the path. Both public readers go through readFile and differ only in whether pipes and
 * character devices are let in. There the path is looked at with stat(), opened and looked at
 * again by openChecked, then drained by readAll. The helpers hand their reason back through a
 * local string, which readFile copies to the caller's *error if one was given.
 */
#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::string systemReason(const char* what, int err) {
    return std::string(what) + " (" + std::strerror(err) + ")";
}

// The reason for a path stat() could not look at.
std::string statFailure(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return "file not found";
        case ELOOP:
            return "is a loop of links";
        default:
            return systemReason("cannot be reached", err);
    }
}

// Only meaningful for a mode already refused: it would call a regular file "not a regular file"
// too.
std::string kindProblem(mode_t mode) {
    return S_ISDIR(mode) ? "is a directory" : "is not a regular file";
}

std::string tooLarge(uint64_t maxBytes, std::string_view what) {
    return "is larger than the " + formatByteCap(maxBytes) + " " + std::string(what) + " may be";
}

// Sole owner of a descriptor, closing it on every way out of readFile. It may hold -1 from a
// failed open, which is never closed. A copy would close the same number twice, the second time
// perhaps hitting a file opened since.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Opens without blocking and looks at what was opened; `streams` lets pipes and character
// devices through. Returns the descriptor or -1 with *why set.
int openChecked(const std::string& path, bool streams, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before any string is built, since allocating could change it. EACCES is
        // split off because statFailure would word it as "cannot be reached".
        const int err = errno;
        *why = err == EACCES ? systemReason("cannot be read", err) : statFailure(err);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *why = systemReason("cannot be read", errno);
        ::close(fd);
        return -1;
    }
    const bool stream = S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
    if (!S_ISREG(info.st_mode) && !(streams && stream)) {
        *why = kindProblem(info.st_mode);
        ::close(fd);
        return -1;
    }
    // Only streams need this: O_NONBLOCK left on would make a read of a still empty pipe fail with
    // EAGAIN instead of waiting.
    if (stream) {
        // Opened: from here on a pipe's reader waits for its writer's data like any reader.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            *why = systemReason("cannot be read", errno);
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

// Reads to the end, or fails as soon as more than maxBytes have come.
std::optional<std::string> readAll(int fd, uint64_t maxBytes, std::string_view what,
                                   std::string* why) {
    std::string data;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal arrived before any data: nothing was lost, so the read is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            *why = errno == EISDIR ? "is a directory" : systemReason("cannot be read", errno);
            return std::nullopt;
        }
        if (n == 0) {
            return data;
        }
        // data never grows past maxBytes, so the subtraction cannot wrap, as adding n to the size
        // could. With a cap of 100 and 90 bytes held, 10 more are accepted and 11 are refused.
        if (static_cast<uint64_t>(n) > maxBytes - data.size()) {
            *why = tooLarge(maxBytes, what);
            return std::nullopt;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
}

std::optional<std::string> readFile(const std::string& path, uint64_t maxBytes,
                                    std::string_view what, bool streams, std::string* error) {
    std::string why;
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        if (error != nullptr) {
            *error = reason;
        }
        return std::nullopt;
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return fail(statFailure(errno));
    }
    const bool stream = S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
    if (!S_ISREG(info.st_mode) && !(streams && stream)) {
        return fail(kindProblem(info.st_mode));
    }
    // Only a regular file's size is compared; a stream's st_size does not tell how much will come,
    // so readAll alone holds it to the cap.
    if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > maxBytes) {
        return fail(tooLarge(maxBytes, what));
    }
    const Descriptor fd(openChecked(path, streams, &why));
    if (fd.get() < 0) {
        return fail(why);
    }
    std::optional<std::string> data = readAll(fd.get(), maxBytes, what, &why);
    if (!data) {
        return fail(why);
    }
    return data;
}

}  // namespace

std::optional<std::string> notRegularFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return statFailure(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return kindProblem(info.st_mode);
    }
    return std::nullopt;
}

std::string formatByteCap(uint64_t bytes) {
    // A larger unit is used only when it divides evenly, so a message never rounds the cap:
    // 1048576 gives "1 MB", 1572864 gives "1536 KB" and 1500 gives "1500 bytes". Zero falls
    // through to "0 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) {
        return std::to_string(bytes >> 20) + " MB";
    }
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) {
        return std::to_string(bytes >> 10) + " KB";
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::optional<std::string> readRegularFile(const std::string& path, uint64_t maxBytes,
                                           std::string_view what, std::string* error) {
    return readFile(path, maxBytes, what, false, error);
}

std::optional<std::string> readNamedFile(const std::string& path, uint64_t maxBytes,
                                         std::string_view what, std::string* error) {
    return readFile(path, maxBytes, what, true, error);
}

}  // namespace platform

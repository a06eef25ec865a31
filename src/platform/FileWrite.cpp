#include "platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

OutputFile::~OutputFile() {
    close();
}

bool OutputFile::open(const std::string& path, std::string* error) {
    close();
    // Only a plain file is cut back to nothing: a device has nothing to cut, and the browser's
    // standard output refuses to be.
    struct stat st {};
    const bool plain = ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
    // Opened without waiting: a FIFO that nobody reads is refused (ENXIO) instead of hanging the
    // game; one with a reader is then written like a file.
    fd_ = ::open(path.c_str(),
                 O_WRONLY | O_CREAT | (plain ? O_TRUNC : 0) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0666);
    const int flags = fd_ < 0 ? -1 : ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        if (error) {
            *error = std::strerror(errno);
        }
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        return false;
    }
    written_ = 0;
    failure_.clear();
    return true;
}

bool OutputFile::write(std::string_view piece) {
    if (fd_ < 0 || failed()) {
        return false;
    }
    size_t done = 0;
    while (done < piece.size()) {
        const ssize_t n = ::write(fd_, piece.data() + done, piece.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failure_ = n < 0 ? std::strerror(errno) : "nothing could be written";
            if (done > 0) {
                // Half a line would read as a broken one: what did fit goes again, where it
                // can (a pipe or a device cannot be cut back; those keep what went out).
                (void)::ftruncate(fd_, static_cast<off_t>(written_));
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    written_ += done;
    return true;
}

bool OutputFile::close(std::string* error) {
    if (fd_ < 0) {
        return true;
    }
    if (::close(fd_) != 0 && !failed()) {
        failure_ = std::strerror(errno);
    }
    fd_ = -1;
    if (failed() && error) {
        *error = failure_;
    }
    return !failed();
}

bool writeWholeFile(const std::string& path, std::string_view data, std::string* error) {
    OutputFile file;
    if (!file.open(path, error)) {
        return false;
    }
    file.write(data);
    return file.close(error);
}

}  // namespace platform

#include "platform/FileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/FileRead.h"

namespace platform {

namespace {

// Deeper than any real chain of links; a loop ends here too.
constexpr int MAX_LINKS = 32;
// A save takes milliseconds: a temporary file this old was left by one that was killed.
constexpr time_t STALE_SECONDS = 60;
// How long a save waits for another game's save of the same folder before it goes ahead alone.
constexpr auto LOCK_WAIT = std::chrono::seconds(2);

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_;
};

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string nameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The file a save of `path` replaces: `path` itself, or where its chain of links ends. A name
// that does not exist yet is where the file will be made.
bool followLinks(const std::string& path, std::string* target, std::string* error) {
    std::string at = path;
    for (int hop = 0; hop <= MAX_LINKS; ++hop) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0) {
            if (errno == ENOENT) {
                *target = at;
                return true;
            }
            *error = std::strerror(errno);
            return false;
        }
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISREG(info.st_mode)) {
                *error = S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file";
                return false;
            }
            *target = at;
            return true;
        }
        char link[4096];
        const ssize_t n = ::readlink(at.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof link) {
            *error = n < 0 ? std::strerror(errno) : "is a link that leads nowhere";
            return false;
        }
        const std::string next(link, static_cast<size_t>(n));
        at = next[0] == '/' ? next : folderOf(at) + "/" + next;
    }
    *error = "is a loop of links";
    return false;
}

// Whether `entry` is one of our temporary files for `name`: `name.` and the six letters or
// digits that mkstemp() puts in place of its XXXXXX.
bool isTemporaryOf(const std::string& entry, const std::string& name) {
    if (entry.size() != name.size() + 7 || entry.compare(0, name.size(), name) != 0 ||
        entry[name.size()] != '.') {
        return false;
    }
    for (size_t i = name.size() + 1; i < entry.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(entry[i]))) {
            return false;
        }
    }
    return true;
}

// Removes what killed saves of `name` left in the folder. A live save holds a lock on its
// temporary file from the moment it is made and is never a minute old; a file of another user
// or of another kind is not ours to remove.
void removeStaleTemporaries(int folder, const std::string& name) {
    const int listing = ::dup(folder);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (dir == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;
    }
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
            now - info.st_mtime < STALE_SECONDS) {
            continue;
        }
        Descriptor file(::openat(folder, entry->d_name,
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (file.get() < 0 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 ||
            ::fstat(file.get(), &opened) != 0 || opened.st_ino != info.st_ino ||
            opened.st_dev != info.st_dev) {
            continue;
        }
        (void)::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Takes the folder's lock, waiting a little for another game's save; a lock that stays taken
// (or a file system without locks) is gone around rather than waited for.
void lockFolder(int folder) {
    const auto until = std::chrono::steady_clock::now() + LOCK_WAIT;
    while (::flock(folder, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool writeAll(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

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

bool replaceFile(const std::string& path, std::string_view contents, std::string* error) {
    return updateFile(
        path, 0, [&](const std::optional<std::string>&) { return std::string(contents); }, error);
}

bool updateFile(const std::string& path, uint64_t maxBytes,
                const std::function<std::string(const std::optional<std::string>& current)>& merge,
                std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(folderOf(path), ec);
    if (ec) {
        return fail(ec.message());
    }
    std::string target;
    std::string why;
    if (!followLinks(path, &target, &why)) {
        return fail(why);
    }
    const std::string folderPath = folderOf(target);
    const std::string name = nameOf(target);
    Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        return fail(std::strerror(errno));
    }
    lockFolder(folder.get());
    removeStaleTemporaries(folder.get(), name);

    std::optional<std::string> current;
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (existed && maxBytes > 0) {
        current = readRegularFile(target, maxBytes, "the file", &why);
    }
    const std::string contents = merge(current);

    std::string temp = folderPath + "/" + name + ".XXXXXX";
    Descriptor file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0) {
        return fail(std::strerror(errno));
    }
    // Held until the rename: the next save's clean-up leaves a live save's file alone.
    (void)::flock(file.get(), LOCK_EX | LOCK_NB);
    const bool written = (!existed || ::fchmod(file.get(), old.st_mode & 07777) == 0) &&
                         writeAll(file.get(), contents) && ::fsync(file.get()) == 0;
    const int writeErrno = errno;
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = written ? errno : writeErrno;
        ::unlink(temp.c_str());
        return fail(std::strerror(err));
    }
    // The rename itself lasts once the folder is on disk too.
    (void)::fsync(folder.get());
    return true;
}

void reportFileSizeLimitAsError() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform

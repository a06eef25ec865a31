#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reading outside files without ever blocking on them or reading without end. Every reason is
// one line without the path, for "<path>: <reason>" messages.
namespace platform {

// Why `path` cannot be read as a regular file, found with stat() alone: it follows links and
// never opens, so a FIFO or a device cannot block here. Nothing for a regular file; otherwise
// "file not found", "is a directory", "is a loop of links", "is not a regular file" or
// "cannot be reached (<system reason>)".
std::optional<std::string> notRegularFile(const std::string& path);

// A byte count as a cap reads in messages: "16 MB", "512 KB", "100 bytes".
std::string formatByteCap(uint64_t bytes);

// The whole of a file the game found for itself (its manifest, a controller mapping file, an
// image). Only a regular file is read: it is looked at with stat() before it is opened, opened
// with O_NONBLOCK (a FIFO put in its place meanwhile cannot block the open) and looked at again
// on the open descriptor. More than `maxBytes` is refused before reading when the size says so,
// and while reading when the file grows. On failure returns nothing and sets *error to one of
// notRegularFile's reasons, "is larger than the <cap> <what> may be" (`what`: "an input script",
// "the asset manifest" ...) or "cannot be read (<system reason>)".
std::optional<std::string> readRegularFile(const std::string& path, uint64_t maxBytes,
                                           std::string_view what, std::string* error);

// The whole of a file the player named on the command line: a regular file, or a stream such as
// a pipe (`--input <(...)`, /dev/stdin) or a character device, read until its end or until it
// passes `maxBytes`, whichever comes first (so /dev/zero ends at once with the cap). A named FIFO
// is opened without waiting for a writer. Folders and other kinds are refused with
// notRegularFile's reasons; the failures and messages are otherwise those of readRegularFile.
std::optional<std::string> readNamedFile(const std::string& path, uint64_t maxBytes,
                                         std::string_view what, std::string* error);

}  // namespace platform

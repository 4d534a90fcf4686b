// A file written beside its target and renamed over it only after a complete, flushed write: a reader never
// sees a partial file, and a failure part-way (full disk, file size limit) leaves the old target as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace MainJob {

// "cannot write <target>: <the system's reason>".
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReplacingFile {
public:
    // Creates the temporary file in the target's folder (a symbolic link is followed to the file it names).
    // Throws OutputError when the target is a folder or another non-regular file, names no file (empty, or
    // ending in '/'), or its folder is missing or not writable.
    explicit ReplacingFile(const std::string& target);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Removes the temporary file unless committed.
    ~ReplacingFile();

    // Throws OutputError.
    void write(const void* data, std::size_t bytes);
    // Overwrites bytes already written, such as a count in a header known only at the end. Throws
    // OutputError.
    void writeAt(std::uint64_t offset, const void* data, std::size_t bytes);
    // Starts writing to disk what write() added since the last call, without waiting, so that commit has
    // less to wait for.
    void startWriteback();
    // Flushes the temporary file to disk and renames it over the target. Throws OutputError.
    void commit();

private:
    // Closes and removes the temporary file, if any.
    void discard();
    [[noreturn]] void fail(const std::string& reason) const;

    std::string target_; // as the user named it, for messages
    std::string destination_;
    std::string temporary_;
    int descriptor_ = -1;
    std::uint64_t appended_ = 0;    // bytes written by write()
    std::uint64_t writtenBack_ = 0; // of those, handed to startWriteback
};

// Whether the target could be replaced, tried with a temporary file that is removed again. Throws
// OutputError with the reason when not.
void checkOutputPath(const std::string& target);

} // namespace MainJob

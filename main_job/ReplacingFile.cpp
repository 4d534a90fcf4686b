/*
 * Writes output to a hidden temporary file in the destination's folder and puts it in place by
 * rename. The constructor settles the destination and permissions, write and writeAt fill the file
 * by explicit offsets, and commit flushes, closes and renames. Until that rename succeeds, discard
 * removes the temporary file, whether the constructor or the destructor calls it.
 */
#include "ReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace MainJob {

namespace {

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// What a new file gets from open(): read and write for all, less the process's umask.
mode_t newFileMode() {
    // The umask can only be read by setting it, so it is put back at once. A umask of 022 gives
    // mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

ReplacingFile::ReplacingFile(const std::string& target) : target_(target), destination_(target) {
    mode_t mode = newFileMode();
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            fail(std::strerror(EISDIR));
        }
        if (!S_ISREG(existing.st_mode)) {
            fail("not a regular file");
        }
        // Replace the file a link names, not the link; and keep the old file's permissions.
        if (char* resolved = ::realpath(target.c_str(), nullptr)) {
            destination_ = resolved;
            std::free(resolved);
        }
        mode = existing.st_mode & 07777;
    }
    // Catches an empty target and one ending in '/' that does not exist yet.
    if (std::filesystem::path(destination_).filename().empty()) {
        fail("the path names no file");
    }
    const std::string folder = folderOf(destination_);
    // For "out/part.stl" the pattern is "out/.part.stl.XXXXXX". Sharing the folder keeps both
    // names on one file system, which rename needs.
    std::string pattern = folder + "/." + std::filesystem::path(destination_).filename().string() + ".XXXXXX";
    // mkostemp writes the chosen name into its argument, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
        fail("folder '" + folder + "': " + std::strerror(errno));
    }
    temporary_ = name.data();
    // mkostemp creates the file readable and writable by its owner alone, so the intended mode is
    // set here.
    if (::fchmod(descriptor_, mode) != 0) {
        // Saved first, because close and unlink in discard may change errno.
        const int error = errno;
        discard(); // no destructor runs for a constructor that throws
        fail(std::strerror(error));
    }
}

ReplacingFile::~ReplacingFile() {
    discard();
}

// Can be called repeatedly: each part is reset once released, and after a commit there is nothing
// left to do.
void ReplacingFile::discard() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void ReplacingFile::fail(const std::string& reason) const {
    throw OutputError("cannot write " + (target_.empty() ? std::string("''") : target_) + ": " + reason);
}

void ReplacingFile::write(const void* data, std::size_t bytes) {
    writeAt(appended_, data, bytes);
    // Advances only after the whole write succeeded; writeAt alone leaves the append position
    // where it was.
    appended_ += bytes;
}

void ReplacingFile::writeAt(std::uint64_t offset, const void* data, std::size_t bytes) {
    const char* next = static_cast<const char*>(data);
    while (bytes > 0) {
        // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t written = ::pwrite(descriptor_, next, bytes, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(std::strerror(errno));
        }
        next += written;
        offset += static_cast<std::uint64_t>(written);
        bytes -= static_cast<std::size_t>(written);
    }
}

void ReplacingFile::startWriteback() {
    // A hint: commit's fsync reports what fails.
    ::sync_file_range(descriptor_, static_cast<off_t>(writtenBack_),
                      static_cast<off_t>(appended_ - writtenBack_), SYNC_FILE_RANGE_WRITE);
    writtenBack_ = appended_;
}

void ReplacingFile::commit() {
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on an incomplete file.
    if (::fsync(descriptor_) != 0) {
        fail(std::strerror(errno));
    }
    const int descriptor = descriptor_;
    // Forgotten before closing, because a descriptor must not be closed again even when close
    // fails.
    descriptor_ = -1;
    if (::close(descriptor) != 0) {
        fail(std::strerror(errno));
    }
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        fail(std::strerror(errno));
    }
    // The temporary name no longer exists, so the destructor must not try to unlink it.
    temporary_.clear();
    // The rename itself reaches the disk with the folder; a failure here leaves a complete file in place.
    const int folder = ::open(folderOf(destination_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void checkOutputPath(const std::string& target) {
    // The constructor does all the checking, and the destructor removes the temporary file,
    // leaving the target untouched.
    const ReplacingFile probe(target);
}

} // namespace MainJob

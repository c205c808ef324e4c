/*
 * Implements CheckedFile on raw POSIX descriptors. Create opens the file exclusively after Restart
 * has reset every field. Write copies small pieces into gather_, and once a piece no longer fits
 * it sends the gathered bytes and that piece together through WriteAll's two-piece writev; Flush,
 * Truncate and Close drain the buffer the same way. flushed_ counts bytes the kernel took and
 * pending_ the ones still gathered, and their sum is the write position. Failures go through Fail,
 * which keeps only the first message, and Outcome turns it into a Status.
 */
#include "CheckedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>

namespace orbicap {

namespace {

// Retries while a signal interrupts the open; the 0644 mode only matters when O_CREAT makes the
// file.
int OpenRetrying(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// lstat, not stat: a link to a device is not a device here.
bool IsCharacterDevice(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

} // namespace

// Closes the descriptor only; gathered bytes are not written, so writers call Close to keep them.
CheckedFile::~CheckedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Every per-file field is reset, the sticky error included, so one file's failure never carries
// into the next; gather_ itself is left as is because pending_ = 0 marks it empty.
void CheckedFile::Restart(const std::string& path) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    path_ = path;
    error_.clear();
    failed_ = false;
    nameTaken_ = false;
    created_ = false;
    flushed_ = 0;
    pending_ = 0;
}

bool CheckedFile::Create(const std::string& path) {
    Restart(path);
    // The name is taken only by an exclusive create that follows no link: two
    // recordings can never share a file, and a link planted under the next
    // name never sends the frames elsewhere.
    fd_ = OpenRetrying(path, O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC);
    // errno is saved at once, before IsCharacterDevice's lstat can overwrite it.
    int error = errno;
    // Only the exclusive create sets created_, so Discard never unlinks a device opened below.
    created_ = fd_ >= 0;
    if (fd_ < 0 && error == EEXIST && IsCharacterDevice(path)) {
        // A device named on purpose (/dev/null for a dry run) is written to,
        // never emptied or removed. No recording can make one, so no race
        // between two recordings ends here.
        fd_ = OpenRetrying(path, O_NOFOLLOW | O_WRONLY | O_CLOEXEC);
        error = errno;
    }
    if (fd_ < 0) {
        // Only EEXIST marks the name taken; Outcome then answers NameTaken instead of a plain
        // failure.
        nameTaken_ = error == EEXIST;
        return FailErrno("create", error);
    }
    return true;
}

bool CheckedFile::Write(const void* data, std::size_t n) {
    if (fd_ < 0) {
        return FailErrno("write", EBADF);
    }
    if (n == 0) {
        return true; // data may be null then
    }
    // Written as a subtraction so a huge n cannot overflow a sum. With pending_ at 16000, 384
    // bytes are left: a 300-byte card is copied, a 400-byte one is not.
    if (n <= kGatherBytes - pending_) {
        std::memcpy(gather_.data() + pending_, data, n);
        pending_ += n;
        return true;
    }
    // pending_ is zeroed before the write, so the buffer counts as drained whether or not WriteAll
    // succeeds.
    const std::size_t head = pending_;
    pending_ = 0;
    return WriteAll(gather_.data(), head, data, n);
}

bool CheckedFile::Flush() {
    const std::size_t head = pending_;
    pending_ = 0;
    // Nothing gathered costs no system call; otherwise the body is empty and skipDone drops it.
    return head == 0 || WriteAll(gather_.data(), head, nullptr, 0);
}

bool CheckedFile::WriteAll(const void* head, std::size_t headBytes, const void* body,
                           std::size_t bodyBytes) {
    if (fd_ < 0) {
        return FailErrno("write", EBADF);
    }
    // writev takes non-const bases; the pieces are only read.
    iovec pieces[2] = {{const_cast<void*>(head), headBytes}, {const_cast<void*>(body), bodyBytes}};
    iovec* next = pieces;
    int count = 2;
    // Drops leading empty pieces, so writev never starts on a zero-length piece and nothing left
    // ends the loop.
    auto skipDone = [&] {
        while (count > 0 && next->iov_len == 0) {
            ++next;
            --count;
        }
    };
    skipDone();
    while (count > 0) {
        const ssize_t done = ::writev(fd_, next, count);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return FailErrno("write", errno);
        }
        if (done == 0) {
            // No progress without an error: the device takes nothing more.
            return FailErrno("write", ENOSPC);
        }
        // flushed_ grows by what the kernel took even if a later call fails, so Position matches
        // the file.
        flushed_ += static_cast<std::uint64_t>(done);
        std::size_t left = static_cast<std::size_t>(done);
        // Partial write, e.g. head 100, body 5000, done 3000: the head is used up (left 2900),
        // next moves to the body, which is advanced 2900 bytes with 2100 still to go.
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<std::uint8_t*>(next->iov_base) + left;
            next->iov_len -= left;
        }
        skipDone();
    }
    return true;
}

// pwrite leaves the descriptor offset, flushed_ and pending_ alone; gathered bytes are not flushed
// first, so only bytes flushed already are patched.
bool CheckedFile::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
    if (fd_ < 0) {
        return FailErrno("write", EBADF);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        const ssize_t done = ::pwrite(fd_, bytes, n, static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return FailErrno("write", errno);
        }
        if (done == 0) {
            // No progress without an error is taken as a full device, as in WriteAll.
            return FailErrno("write", ENOSPC);
        }
        bytes += done;
        n -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return true;
}

bool CheckedFile::Truncate(std::uint64_t size) {
    // A failed flush is kept in ok, but the cut still runs so a writer can go back to a known good
    // size.
    bool ok = Flush();
    if (fd_ < 0) {
        return FailErrno("truncate", EBADF);
    }
    int result;
    do {
        result = ::ftruncate(fd_, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        return FailErrno("truncate", errno);
    }
    // ftruncate does not move the offset; without the seek the next write would land past the new
    // end.
    if (::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
        return FailErrno("seek in", errno);
    }
    // The file now ends at size, so Position() reports size.
    flushed_ = size;
    return ok;
}

bool CheckedFile::Close() {
    if (fd_ < 0) {
        return !failed_;
    }
    // The flush result is not checked here: a failure sets failed_, which the return reports.
    Flush();
    // Linux releases the descriptor even when close reports EINTR, so it is
    // never retried; any error still means the data may not have landed.
    if (::close(fd_) != 0) {
        FailErrno("close", errno);
    }
    // Cleared even after a failed close, so neither a second Close nor the destructor closes the
    // number again.
    fd_ = -1;
    return !failed_;
}

// Gathered bytes are dropped unwritten; only a file this object created is unlinked, and failed_
// and error_ stay readable.
void CheckedFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    pending_ = 0;
    if (created_) {
        ::unlink(path_.c_str());
        created_ = false;
    }
}

// Turns a POSIX errno into its standard message text.
bool CheckedFile::FailErrno(const char* action, int error) {
    return Fail(action, std::generic_category().message(error));
}

bool CheckedFile::Fail(const char* action, const std::string& reason) {
    // Only the first failure is kept, so calls made while cleaning up cannot hide the cause.
    if (!failed_) {
        failed_ = true;
        error_ = std::string("Cannot ") + action + " " + path_ + ": " + reason;
    }
    return false;
}

Status CheckedFile::Outcome() const {
    if (!failed_)
        return Status();
    return nameTaken_ ? Status::NameTaken(error_) : Status::Failure(error_);
}

// Restart first, so the message names the refused path and no earlier error takes its place.
bool CheckedFile::Refuse(const std::string& path, const std::string& reason) {
    Restart(path);
    return Fail("create", reason);
}

} // namespace orbicap

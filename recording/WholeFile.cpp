#include "WholeFile.h"

#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbicap {

namespace {

// rename() without replacing: the kernel's no-replace rename where the file
// system has it, else a hard link (which never replaces either), and on file
// systems with neither (FAT on a memory card) a rename after a last look.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP)
        return errno;
    struct stat info;
    if (::lstat(to.c_str(), &info) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

Status WriteWholeNewFile(const std::string& path, const std::string& text, const char* what) {
    const std::string failure = std::string("Cannot write ") + what + " " + path + ": ";
    QTemporaryFile file(QString::fromStdString(path) + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return Status::Failure(failure + file.errorString().toStdString());
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size || !file.flush())
        return Status::Failure(failure + file.errorString().toStdString());
    if (::fsync(file.handle()) != 0)
        return Status::Failure(failure + std::strerror(errno));
    // Readable like any file the program writes; a temporary file is 0600.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const int error = RenameWithoutReplacing(file.fileName().toStdString(), path);
    if (error == EEXIST)
        return Status::NameTaken(failure + std::strerror(error));
    if (error != 0)
        return Status::Failure(failure + std::strerror(error));
    file.setAutoRemove(false); // it has its final name now
    return Status();
}

} // namespace orbicap

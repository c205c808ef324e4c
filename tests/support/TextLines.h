#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace orbicap::test {

// The lines of a text file without their line ends; none when it cannot be read.
inline QStringList TextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace orbicap::test

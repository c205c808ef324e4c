#pragma once

#include <QString>

namespace orbicap {

// String settings under one organisation in the user's configuration
// (QSettings, native format; the folder follows XDG_CONFIG_HOME). Every
// failure reads as the default or writes nothing. A settings file that is not
// a regular file (a FIFO, a device, a folder) would block or fail the program
// at its start: it counts as absent, is never written, and the terminal is
// told so once.
class SettingsStore {
public:
    // With no application name the store is one file per organisation,
    // $XDG_CONFIG_HOME/<organisation>.conf.
    explicit SettingsStore(QString organisation, QString application = {});

    QString ReadSetting(const QString& name, const QString& defaultValue) const;
    void WriteSetting(const QString& name, const QString& value) const;

    // The file behind the store.
    QString FilePath() const;

private:
    // False (with the message, once) when the file exists and is not a
    // regular file or a link to one.
    bool FileUsable() const;

    QString organisation_;
    QString application_;
    mutable bool warned_ = false;
};

} // namespace orbicap

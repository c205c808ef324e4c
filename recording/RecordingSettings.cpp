/*
 * Reads and writes the three Capture Files flags through the settings store as the text TRUE or
 * FALSE, under fixed keys, one writer per flag.
 */
#include "RecordingSettings.h"

namespace orbicap {

namespace {

const QString kCaptureLog = QStringLiteral("CAPTURELOG");
const QString kFitsKeywords = QStringLiteral("FITSKEYS");
const QString kQualityFile = QStringLiteral("QUALITYFILE");

QString Flag(bool on) {
    return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace

RecordingSettings ReadRecordingSettings(const SettingsStore& store) {
    RecordingSettings s;
    // Only the exact text TRUE counts as on, so any other stored value reads as off. The second
    // argument matches the struct's defaults: on for the capture log, off for the other two.
    s.CaptureLog = store.ReadSetting(kCaptureLog, Flag(true)) == QStringLiteral("TRUE");
    s.FitsKeywords = store.ReadSetting(kFitsKeywords, Flag(false)) == QStringLiteral("TRUE");
    s.QualityFile = store.ReadSetting(kQualityFile, Flag(false)) == QStringLiteral("TRUE");
    return s;
}

void WriteCaptureLogSetting(const SettingsStore& store, bool on) {
    store.WriteSetting(kCaptureLog, Flag(on));
}

void WriteFitsKeywordsSetting(const SettingsStore& store, bool on) {
    store.WriteSetting(kFitsKeywords, Flag(on));
}

void WriteQualityFileSetting(const SettingsStore& store, bool on) {
    store.WriteSetting(kQualityFile, Flag(on));
}

} // namespace orbicap

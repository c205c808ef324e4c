/*
 * Reads the three recording settings once, hands them to the recorder, and adds a checkable item
 * for each to the menu after a separator. Choosing an item sets the recorder's flag and stores the
 * setting in one step.
 */
#include "RecordingSettingsItems.h"

#include "recording/RecordingSettings.h"

#include <functional>

namespace orbicap {

namespace {

void AddItem(QMenu* menu, const QString& caption, const QString& name, bool checked,
             std::function<void(bool)> chosen) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setCheckable(true);
    item->setChecked(checked);
    // The menu is the connection's context, so the connection ends with it; the lambdas hold
    // references to recorder and store, which must outlive the menu.
    QObject::connect(item, &QAction::triggered, menu, std::move(chosen));
}

} // namespace

void AddRecordingSettingsItems(QMenu* menu, TAVIExport& recorder, const SettingsStore& store) {
    const RecordingSettings settings = ReadRecordingSettings(store);
    // The recorder gets the stored state before the items exist, so it agrees with their check
    // marks from the start.
    recorder.WriteCaptureLog = settings.CaptureLog;
    recorder.FitsObservationKeywords = settings.FitsKeywords;
    recorder.WriteQualityFile = settings.QualityFile;
    menu->addSeparator();
    AddItem(menu, QStringLiteral("Write Capture Log"), QStringLiteral("WriteCaptureLog1"),
            settings.CaptureLog, [&recorder, &store](bool on) {
                recorder.WriteCaptureLog = on;
                WriteCaptureLogSetting(store, on);
            });
    AddItem(menu, QStringLiteral("FITS Observation Keywords"),
            QStringLiteral("FitsObservationKeywords1"), settings.FitsKeywords,
            [&recorder, &store](bool on) {
                recorder.FitsObservationKeywords = on;
                WriteFitsKeywordsSetting(store, on);
            });
    AddItem(menu, QStringLiteral("Write Frame Quality File"), QStringLiteral("WriteQualityFile1"),
            settings.QualityFile, [&recorder, &store](bool on) {
                recorder.WriteQualityFile = on;
                WriteQualityFileSetting(store, on);
            });
}

} // namespace orbicap

/*
 * Fills the recorder's view with Qt widgets and handles the recording controls. The owner sets the
 * widget pointers and the ShowMessage and ChooseFolder hooks before Bind connects the buttons.
 * Start and cancel clicks go to ctx_.Control with the camera's exposure and Count. The
 * RecorderView methods swap the buttons and fill the status panels while a recording runs.
 * UpdateFormatButtons picks ButCapture for SER and AVI and Button3 for other formats.
 * CaptureFileName holds the output name, which naming_ and the Form5 window set.
 */
#include "ui/RecordingPanel.h"

#include "capture/CameraControls.h"
#include "recording/RecordFormat.h"
#include "ui/CameraPanel.h"
#include "ui/OutputNames.h"
#include "ui/Version.h"
#include "ui/WaitUntilHidden.h"
#include "widgets/GlassButton.h"
#include "widgets/HtmlLabel.h"
#include "widgets/UnitEdit.h"

#include <QMessageBox>

namespace orbicap {

RecordingPanel::RecordingPanel(AppContext& context, const CameraPanel& camera)
    : ctx_(context), camera_(camera) {}

void RecordingPanel::Bind(QObject* owner) {
    // With owner as the context object, each connection ends when owner is destroyed.
    QObject::connect(ButCapture, &QPushButton::clicked, owner, [this] { butCaptureClick(); });
    QObject::connect(Button3, &QPushButton::clicked, owner, [this] { Button3Click(); });
    QObject::connect(CancelButton, &QPushButton::clicked, owner, [this] { CancelButtonClick(); });
}

void RecordingPanel::SetFormat(int format, QAction* popupItem) {
    if (!ctx_.Control.SetRecordFormat(format)) {
        // The running recording keeps its format; put the marks back.
        FormatItems[ctx_.Recorder.RecordFormat]->setChecked(true);
        return;
    }
    // FormatItems is indexed by format code, so format must lie within its five entries; popupItem
    // may be null when there is no second mark to set.
    FormatItems[format]->setChecked(true);
    if (popupItem)
        popupItem->setChecked(true);
    UpdateFormatButtons();
}

void RecordingPanel::UpdateFormatButtons() {
    const int format = ctx_.Recorder.RecordFormat;
    // For SER, ButCapture is shown with the caption "SER" and Button3 hidden; for FIT it is the
    // other way round, with the caption "FIT". Any code but SER, AVI and FIT is captioned "BMP".
    const bool stream = format == kFormatSER || format == kFormatAVI;
    GlassButton* shown = stream ? ButCapture : Button3;
    GlassButton* hidden = stream ? Button3 : ButCapture;
    const char* caption = format == kFormatSER   ? "SER"
                          : format == kFormatAVI ? "AVI"
                          : format == kFormatFIT ? "FIT"
                                                 : "BMP";
    shown->setText(QString::fromLatin1(caption));
    hidden->hide();
    // While recording, both start buttons stay hidden; RecordingEnded calls this again to bring
    // the right one back.
    if (!ctx_.Control.Recording()) {
        shown->show();
        shown->raise();
    }
}

CountSetting RecordingPanel::Count() const {
    // The count field's text, and whether its unit is index 1.
    return CountSetting{Expos->Text(), Expos->Unit() == 1};
}

void RecordingPanel::butCaptureClick() {
    // Only a failed start is reported here; a started recording shows itself through the view
    // methods below.
    if (const Status started =
            ctx_.Control.StartVideo(CaptureFileName, camera_.ExposureMs(), Count());
        started.Failed())
        ShowMessage(QString::fromStdString(started.Message()));
}

void RecordingPanel::Button3Click() {
    if (const Status started =
            ctx_.Control.StartStills(CaptureFileName, camera_.ExposureMs(), Count());
        started.Failed())
        ShowMessage(QString::fromStdString(started.Message()));
}

void RecordingPanel::CancelButtonClick() {
    ctx_.Control.Cancel();
}

void RecordingPanel::N12Click(QAction* item) {
    // The chosen item's caption, less its accelerator mark, goes into the count field.
    Expos->SetText(WithoutAccelerator(item->text()));
}

void RecordingPanel::RestoreCaptureName(const QString& name) {
    CaptureFileName = name;
    // An empty name leaves both start buttons disabled until a name is set.
    ButCapture->setEnabled(!name.isEmpty());
    Button3->setEnabled(!name.isEmpty());
    // naming_ works out the base name from the stored name, and Form5 starts from it.
    naming_.PrepareNameWindow(name.toStdString());
    Form5->BaseName = QString::fromStdString(naming_.BaseName);
}

void RecordingPanel::ApplyCaptureName(const std::optional<std::string>& name) {
    // No name from naming_ leaves CaptureFileName, the saved name and the buttons as they were.
    if (!name)
        return;
    CaptureFileName = QString::fromStdString(*name);
    // Also stored as the saved file name.
    ctx_.Saved.SavedFileName = CaptureFileName;
    ButCapture->setEnabled(true);
    Button3->setEnabled(true);
}

void RecordingPanel::SetCaptureLocation1Click() {
    const QString folder = ChooseFolder();
    // An empty string means no folder was chosen; nothing changes.
    if (folder.isEmpty())
        return;
    ApplyCaptureName(naming_.SetCaptureLocation(folder.toStdString()));
}

void RecordingPanel::SetCaptureFilename1Click() {
    naming_.PrepareNameWindow(CaptureFileName.toStdString());
    Form5->BaseName = QString::fromStdString(naming_.BaseName);
    const QRect main = Window->frameGeometry();
    // Centred across Window, 70 pixels below its top: a window at left 100 and 800 wide with a
    // 400-wide form puts the form at x = 100 + (800 - 400) / 2 = 300.
    Form5->move(main.left() + (main.width() - Form5->width()) / 2, main.top() + 70);
    Form5->show();
    // Waits until the user hides the window, then reads back the base name typed there.
    WaitUntilHidden(Form5);
    naming_.BaseName = Form5->BaseName.toStdString();
    ApplyCaptureName(naming_.ApplyCaptureName());
}

void RecordingPanel::SetProgressText(const QString& text) {
    // The panels are used by index: 0 progress, 2 info, 3 readout; 1 is left alone.
    StatusPanels[0]->setText(text);
}

void RecordingPanel::SetInfoText(const QString& text) {
    StatusPanels[2]->setText(text);
}

void RecordingPanel::SetRecordingReadout(const RecordingReadout& readout) {
    StatusPanels[3]->setText(readout.Short);
    StatusPanels[3]->setToolTip(readout.Full);
}

void RecordingPanel::RecordingStarted() {
    ButCapture->hide();
    Button3->hide();
    CancelButton->show();
    CancelButton->raise();
    HtmlLabel1->hide();
    CaptureFormatMenu->setEnabled(false);
    SerAvi->setEnabled(false);
}

void RecordingPanel::RecordingEnded() {
    CancelButton->hide();
    CaptureFormatMenu->setEnabled(true);
    SerAvi->setEnabled(true);
    StatusPanels[2]->clear();
    StatusPanels[3]->clear();
    StatusPanels[3]->setToolTip(QString());
    UpdateFormatButtons();
}

void RecordingPanel::ShowLastCapture(double seconds, double rate, int) {
    HtmlLabel1->ClearLines();
    // HtmlLabel1's hint text serves as the printf format and must take two doubles, seconds then
    // rate; the frame count is not used.
    HtmlLabel1->AddLine(QString::asprintf(HtmlLabel1->Hint().toUtf8().constData(), seconds, rate));
    Panel10->show();
    HtmlLabel1->show();
}

void RecordingPanel::ReportError(const QString& message) {
    ShowMessage(message);
}

void RecordingPanel::ReportWarning(const QString& message) {
    // The recording goes on: a modal box would run its own event loop inside
    // the recording step that raised the warning, and would keep the Cancel
    // button out of reach.
    auto* box =
        new QMessageBox(QMessageBox::Warning, kApplicationTitle, message, QMessageBox::Ok, Window);
    // The box deletes itself when closed and belongs to Window meanwhile.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace orbicap

#include "Main.h"
#include "session/Session.h"

#include "capture/CameraControls.h"
#include "capture/CameraModel.h"
#include "capture/Messages.h"
#include "pipeline/Histogram.h"
#include "pipeline/LevelSliders.h"
#include "pipeline/View.h"
#include "recording/RecordFormat.h"
#include "ui/About.h"
#include "ui/ConfigOverlay.h"
#include "ui/FilterMenu.h"
#include "ui/FocusAidWindow.h"
#include "ui/ImageView.h"
#include "ui/NightVision.h"
#include "ui/OutputNames.h"
#include "ui/SensorWindowItems.h"
#include "ui/SplashScreen.h"
#include "ui/ToolsController.h"
#include "ui/Version.h"
#include "ui/VirtualKeyboard.h"
#include "ui/WaitUntilHidden.h"
#include "widgets/GlassButton.h"
#include "widgets/HtmlLabel.h"
#include "widgets/TrackBar.h"
#include "widgets/UnitEdit.h"
#include "widgets/XYChart.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QScrollBar>
#include <QThread>

namespace orbicap {

// Panels are built in their declared order. recording_ takes camera_, which is declared before it,
// so camera_ already exists.
TForm1::TForm1(AppContext& context, StartupOptions options, SplashScreen* splash)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      ctx_(context), options_(std::move(options)), splash_(splash), camera_(context),
      display_(context), histogram_(context), recording_(context, camera_) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ORBICAP 3.0"));
    resize(1024, 776);
    setMinimumSize(1024, 570);
    setMaximumSize(9999, 9999);
    // Defaults are filled only where the caller left the callback empty.
    if (!options_.ShowMessage)
        options_.ShowMessage = [this](const QString& text) {
            // The box gets the window as parent only once the window is visible. Before that,
            // during start-up, it has no parent.
            QMessageBox::critical(isVisible() ? this : nullptr, kApplicationTitle, text);
        };
    if (!options_.ChooseFolder)
        options_.ChooseFolder = [this] {
            return QFileDialog::getExistingDirectory(this, QStringLiteral("Select save directory"),
                                                     QString(), QFileDialog::ShowDirsOnly);
        };
    night_ = options_.Night;
    // Without a caller-supplied theme the window owns one in ownNight_, and night_ points at
    // whichever is in use.
    if (!night_) {
        ownNight_ = std::make_unique<NightVision>();
        ownNight_->SetOn(ReadNightSetting(ctx_.Settings));
        night_ = ownNight_.get();
    }
    recording_.ShowMessage = [this](const QString& text) { Message(text); };
    recording_.ChooseFolder = [this] { return options_.ChooseFolder(); };
    recording_.Window = this;
    display_.Window = this;
    BuildLayout();
    BuildMenus();
    // These items are found by object name among the widgets that BuildLayout and BuildMenus
    // created, so this must come after both.
    sensorItems_ =
        new SensorWindowItems(ctx_,
                              {findChild<QMenu*>(QStringLiteral("Resolution1")),
                               findChild<QMenu*>(QStringLiteral("CameraSetup1")), camera_.TenBit1,
                               camera_.AdvGlassButton1, display_.Image1, display_.Canvas},
                              this);
    display_.FrameSizeNote = [this] { return sensorItems_->FrameSizeNote(); };
    camera_.Bind(this);
    display_.Bind(this);
    histogram_.Bind(this);
    recording_.Bind(this);
    // The view directs its output to the recording panel, and the destructor clears this pointer.
    ctx_.View.Target = &recording_;
}

TForm1::~TForm1() {
    // This stops first, and does nothing if it already ran, then detaches every callback that
    // captured this window.
    SaveAndStop();
    // The context outlives the window: nothing it runs later may call back
    // into the window, its panels or its tools.
    ctx_.View.Target = nullptr;
    if (ctx_.Flow) {
        ctx_.Flow->Inputs = nullptr;
        ctx_.Flow->Paint = nullptr;
        ctx_.Flow->Histogram = nullptr;
        ctx_.Flow->CaptureFailed = nullptr;
    }
    if (ctx_.Display)
        ctx_.Display->Hooks = DisplayHooks{};
    ctx_.Control.EndMeasurement = nullptr;
}

void TForm1::Message(const QString& text) {
    options_.ShowMessage(text);
}

// This keeps handling events in slices of at most 20 ms, so the splash and window repaint while
// waiting. Zero or a negative ms returns at once.
void TForm1::Pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void TForm1::ABOUT1Click() {
    about_->ShowAndWait();
}

TForm1::StartResult TForm1::Startup() {
    TVideoCapture& capture = ctx_.CaptureThread;
    camera_.ExposureScale = 1;
    about_ = new About(this);
    // When the driver fails, no callbacks are installed yet. With stopped_ set, the later
    // SaveAndStop from close or the destructor skips Shutdown entirely.
    if (!BindDriver(ctx_, options_.DriverPath)) {
        std::fprintf(stderr, "%s\n", ctx_.Camera.Error().c_str());
        Message(QStringLiteral("Error loading QHY5VDLL.DLL... Program Ending"));
        stopped_ = true; // nothing was read, so nothing is saved
        return StartResult::LibraryFailed;
    }
    FrameFlow& flow = *ctx_.Flow;
    flow.Inputs = [this] { return CurrentInputs(); };
    flow.Paint = [this] { display_.RefreshDisplay(); };
    flow.Histogram = [this](const std::uint8_t* px, int w, int h) {
        histogram_.Update(px, w, h, display_.Black->Position(), display_.White->Position());
    };
    flow.CaptureFailed = [this](const std::string& reason) { ctx_.Control.CaptureStopped(reason); };
    DisplayRenderer& display = *ctx_.Display;
    display.Hooks.OverlayText = [this] { return ctx_.Overlay.Text(); };
    display.Hooks.Repaint = [this] { display_.Image1->PictureChanged(); };
    // tools_ exists before the hooks below call it, and each hook reads tools_ at the moment it is
    // called.
    tools_ = new ToolsController(ctx_,
                                 {display_.Image1, cshape_, rshape_, display_.ScrollBox1,
                                  recording_.StatusPanels[2], findChild<QMenu*>("Tools1"),
                                  findChild<QMenu*>("ZOOM1")},
                                 options_.ShowTools, this);
    // The aids are drawn into the display picture itself, which Image1 paints in place.
    display.Hooks.DrawAids = [this](QImage& picture, bool fresh) {
        tools_->DrawAids(picture, fresh);
    };
    display.Hooks.AfterRefresh = [this] { tools_->AfterRefresh(); };
    ctx_.Control.EndMeasurement = [this] { tools_->EndMeasurement(); };

    display_.ConfText = new TConfText(ctx_.Overlay, this);
    // Each overlay style change goes to both the display renderer and the recorder, so preview and
    // recorded frames carry the same overlay.
    display_.ConfText->StyleChanged = [this](const OverlayStyle& style) {
        ctx_.Display->Overlay = style;
        ctx_.Recorder.Style = style;
    };
    recording_.Form5 = new TForm5(this);

    resize(width(), 570);
    // Levels start at the full 0–255 range, with the sliders set to match.
    display.BlackLevel = 0;
    display.WhiteLevel = 255;
    display.SolarShade = 255;
    display.SolarLimit = 255;
    display_.Black->SetPosition(0);
    display_.White->SetPosition(255);

    ctx_.Recorder.Avi().Layer().UseAGRY(0);
    // The raw codec item is shown and enabled only when the layer reports raw grey available.
    const bool rawAvailable = ctx_.Recorder.Avi().Layer().RawGreyAvailable();
    rawCodec_->setEnabled(rawAvailable);
    rawCodec_->setVisible(rawAvailable);

    setWindowTitle(kProductString + kVersionString);
    display_.Image1->ShowPicture(
        &ctx_.Display->DisplayBitmap); // 752 x 480 grey until the first frame
    capture.ExposureMs = 100;
    camera_.Gain->SetPosition(10);
    if (splash_)
        splash_->SetStatus(QStringLiteral("CONNECTING..."));
    QCoreApplication::processEvents();

    // Stored values go through the controls and their change handlers (expoChange, GAINChange), so
    // they take effect as if the user had set them.
    const StartupSettings stored = ReadStartupSettings(ctx_.Settings);
    camera_.ExpertMode1->setChecked(stored.Expert);
    camera_.ShowExpertControls(stored.Expert);
    camera_.Expot->SetPosition(stored.ExpoLength);
    camera_.expoChange();
    recording_.Expos->SetText(QString::number(stored.ExpoCount));
    ctx_.Control.SetRecordFormat(kFormatFIT);
    recording_.FormatItems[kFormatFIT]->setChecked(true);
    recording_.Button3->setText(QStringLiteral("FIT"));
    recording_.ButCapture->setText(QStringLiteral("SER"));
    recording_.RestoreCaptureName(stored.FileName);
    camera_.Gain->SetPosition(stored.Gain);
    camera_.GAINChange();

    // These are the values as restored, before the camera opens.
    ctx_.Saved.SavedFileName = recording_.CaptureFileName;
    ctx_.Saved.SavedExpoLength = QString::number(camera_.Expot->Position());
    ctx_.Saved.SavedExpoCount = recording_.Expos->Text();
    started_ = true; // from here on every way out saves the settings

    // Because started_ is already set, this SaveAndStop writes the settings back.
    if (!OpenCamera(ctx_)) {
        Message(QStringLiteral("NO CAMERA!"));
        SaveAndStop();
        return StartResult::NoCamera;
    }
    IdentifyModel();
    // The wheel is optional. A failed connection ends start-up, and filterMenu_ is created only on
    // success, so Filters() stays null without a wheel.
    if (options_.Wheel) {
        if (const Status wheel = ConnectFilterWheel(ctx_, *options_.Wheel); wheel.Failed()) {
            std::fprintf(stderr, "%s\n", wheel.Message().c_str());
            Message(QString::fromStdString(wheel.Message()));
            SaveAndStop();
            return StartResult::NoWheel;
        }
        filterMenu_ = new FilterMenu(ctx_, cameraSetup_, recording_.StatusPanels[1],
                                     [this](const QString& text) { Message(text); });
    }
    sensorItems_->Offer();

    if (splash_)
        splash_->SetStatus(QStringLiteral("CONNECTED"));
    PrepareCamera(ctx_);
    if (splash_)
        splash_->SetConnected();
    QCoreApplication::processEvents();
    Pause(options_.ConnectPauseMs);

    display_.Zoom100->setChecked(true);
    StartCapture(ctx_);
    sensorItems_->Restore();
    // The one-second tick drives Timer1Timer in the display panel.
    display_.Timer1.start(1000);

    if (splash_)
        splash_->hide();
    show();
    // Companding is sent as 1 when checked. Row noise is inverted: checked sends 0.
    ctx_.Camera.SetCompanding(camera_.Companding1->isChecked() ? 1 : 0);
    ctx_.Camera.RowNoise(camera_.RowNoise1->isChecked() ? 0 : 1);
    QCoreApplication::processEvents();
    // One keyboard window is shared by the overlay settings and Form5.
    auto* keyboard = new TForm4(SettingsStore(kKeyboardSettings), this); // created hidden
    display_.ConfText->SetKeyboard(keyboard);
    recording_.Form5->SetKeyboard(keyboard);
    return StartResult::Running;
}

void TForm1::IdentifyModel() {
    const unsigned int id = ctx_.Camera.GetVIDPID();
    // Either id counts as MagZero for the logos, but only the first hides the colour camera item.
    const bool magZero = id == 0x299016C0u || id == 0x299116C0u;
    // A mono MagZero camera has no colour mosaic to switch on.
    camera_.ColorCamera1->setVisible(id != 0x299016C0u);
    ctx_.Recorder.Setup.Model = CameraModelName(id);
    const QString model = QString::fromStdString(ctx_.Recorder.Setup.Model);
    // The part in brackets says which driver answered, so a user with more
    // than one camera library can tell them apart.
    setWindowTitle(windowTitle() + QStringLiteral(" [") + model + QStringLiteral(" (") +
                   QString::fromStdString(ctx_.Camera.Description()) + QStringLiteral(")]"));
    if (splash_)
        splash_->ShowMagZeroLogo(magZero);
    about_->ShowMagZeroLogo(magZero);
}

void TForm1::SaveAndStop() {
    if (stopped_)
        return;
    stopped_ = true;
    display_.Timer1.stop();
    // Shutdown takes a closure that writes the settings only when start-up got past reading them.
    // It also hides the focus aid and overlay settings windows, whichever exist.
    Shutdown(ctx_, [this] {
        if (started_)
            WriteExitSettings(ctx_.Settings, ctx_.Saved);
        if (tools_ && tools_->FocusForm())
            tools_->FocusForm()->hide();
        if (display_.ConfText)
            display_.ConfText->hide();
    });
}

void TForm1::closeEvent(QCloseEvent* event) {
    SaveAndStop();
    event->accept();
}

void TForm1::changeEvent(QEvent* event) {
    // The window has no minimise command; undo one the window manager sends.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QMainWindow::changeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The image is placed again whenever the scroll area changes size.
    if (watched == display_.ScrollBox1 && event->type() == QEvent::Resize)
        display_.positionImage();
    return QMainWindow::eventFilter(watched, event);
}

// A fresh snapshot is built on every flow.Inputs call, so menu changes apply from the next frame.
IntakeInputs TForm1::CurrentInputs() const {
    IntakeInputs in;
    in.PreviewDuringCapture = previewDuringCapture1_->isChecked();
    in.HistogramChecked = histogram_.HGram->isChecked();
    in.FocusAidVisible = ctx_.CaptureThread.FocusAidVisible;
    return in;
}

} // namespace orbicap

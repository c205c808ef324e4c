/*
 * A gtest fixture that builds a fresh AppContext and main window (TForm1) on the simulator driver
 * for each test. Message boxes are collected into messages, and folder prompts get chosenFolder.
 * SetUp wipes the program's stored settings and applies the simulator knobs before anything
 * launches. Launch must run before Find, Action or NameCaptures, because each of them dereferences
 * window. showTools and wheel are read only at Launch, so they must be set before it. chosenFolder
 * is read each time the window asks for a folder. TearDown destroys the window before the context
 * it was constructed from.
 */
#pragma once

#include "session/AppContext.h"
#include "tests/support/RunUntil.h"
#include "tests/support/SimCamera.h"
#include "ui/Main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>

#include <memory>

namespace orbicap::test {

// The real main window on the real simulator, offscreen, with message boxes
// collected instead of shown and no start-up pause.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing first means each test starts from default settings, and only what the test
        // itself Stores afterwards is seen at Launch.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, kProgramSettings).clear();
        knobs.Apply();
    }
    void TearDown() override {
        // The window was built from *context, so it goes first, and the context outlives it.
        window.reset();
        context.reset();
    }

    TForm1::StartResult Launch(std::string driver = SimulatorPath()) {
        // Each launch gets a new context, so a test that resets and launches again starts over.
        context = std::make_unique<AppContext>();
        StartupOptions options;
        options.DriverPath = std::move(driver);
        options.ConnectPauseMs = 0;
        // The lambdas capture this, so the fixture must outlive the window that calls them.
        options.ShowMessage = [this](const QString& m) { messages.push_back(m); };
        options.ChooseFolder = [this] { return chosenFolder; };
        options.ShowTools = showTools;
        options.Wheel = wheel;
        window = std::make_unique<TForm1>(*context, options);
        // The result is handed back so a test can expect Running, or a failure such as NoWheel.
        return window->Startup();
    }

    // Launches and waits until full-size frames reach the window.
    TForm1::StartResult LaunchWithFrames() {
        const TForm1::StartResult result = Launch();
        if (result == TForm1::StartResult::Running) {
            context->CaptureThread.ExposureMs = 20;
            // 752 is the full frame width; the wait gives up after 10 s, records a failure and
            // still returns the start result.
            EXPECT_TRUE(RunUntil([&] { return context->Flow->Intake.FrameWidth == 752; }, 10000));
        }
        return result;
    }

    template <typename T> T* Find(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        // A missing child is a non-fatal failure naming the object, and the caller still receives
        // nullptr.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }

    static bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
        return test::RunUntil(done, timeoutMs);
    }

    // Sets folder and base name through the two "Capture Files" commands.
    void NameCaptures(const QString& baseName) {
        window->Recording().SetCaptureLocation1Click();
        // The timer is queued before the filename command runs, so it fires 50 ms later in the
        // event loop while that command is in progress. It then answers Edit1 by setting the text
        // and emitting returnPressed.
        QTimer::singleShot(50, window.get(), [this, baseName] {
            auto* edit = window->findChild<QLineEdit*>("Edit1");
            edit->setText(baseName);
            emit edit->returnPressed();
        });
        window->Recording().SetCaptureFilename1Click();
    }

    static QString Stored(const char* name) {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, kProgramSettings)
            .value(QString::fromLatin1(name))
            .toString();
    }
    static void Store(const char* name, const QString& value) {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, kProgramSettings);
        s.setValue(QString::fromLatin1(name), value);
        // sync writes the value at once, so a window launched right after reads it.
        s.sync();
    }

    SimKnobs knobs;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TForm1> window;
    std::vector<QString> messages;
    QString chosenFolder;
    bool showTools = false;           // --tools
    std::optional<WheelTarget> wheel; // --wheel
};

} // namespace orbicap::test

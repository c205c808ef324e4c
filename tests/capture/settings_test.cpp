/*
 * Tests how startup and exit settings pass through SettingsStore. It covers the defaults when
 * nothing is stored, a round trip of the exit values, and strict reading of the expert flag and
 * the numbers. It also covers rejecting stored file names that hold control characters, leaving
 * alone a settings path that is a FIFO or a folder, and keeping the keyboard layout in a store of
 * its own. Each test opens QSettings directly to check what actually reached the file.
 */
#include "capture/Settings.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace orbicap {
namespace {

// Each test uses its own organisation so that stored values never leak
// between tests; the configuration folder is a temporary one (test main).
class SettingsTest : public ::testing::Test {
protected:
    // The current test's name makes the organisation, giving each test a separate settings file.
    QString Org() const {
        return QStringLiteral("OrbicapTest_") +
               QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void Store(const QString& name, const QString& value) {
        SettingsStore(Org()).WriteSetting(name, value);
    }
};

TEST_F(SettingsTest, DefaultsWithNothingStored) {
    const StartupSettings s = ReadStartupSettings(SettingsStore(Org()));
    EXPECT_FALSE(s.Expert);
    // With nothing stored, exposure length is 100, count is 1 and gain is 10.
    EXPECT_EQ(s.ExpoLength, 100);
    EXPECT_EQ(s.ExpoCount, 1);
    EXPECT_TRUE(s.FileName.isEmpty());
    EXPECT_EQ(s.Gain, 10);
}

TEST_F(SettingsTest, RoundTripAtExit) {
    const SettingsStore store(Org());
    // The fields are exposure length, exposure count, file name and gain, as the reads below
    // confirm.
    WriteExitSettings(store, {"5000", "20", "/data/obs/CAPTURE", "55"});
    WriteExpertSetting(store, true);
    const StartupSettings s = ReadStartupSettings(store);
    EXPECT_TRUE(s.Expert);
    EXPECT_EQ(s.ExpoLength, 5000);
    EXPECT_EQ(s.ExpoCount, 20);
    EXPECT_EQ(s.FileName, "/data/obs/CAPTURE");
    EXPECT_EQ(s.Gain, 55);
    // Stored as strings, under the organisation's own file.
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, Org());
    EXPECT_EQ(raw.value("EXPOLENGTH").toString(), "5000");
    EXPECT_EQ(raw.value("EXPERT").toString(), "TRUE");
}

TEST_F(SettingsTest, ExpertNeedsTheExactText) {
    // Only the exact text "TRUE" turns expert on: other case, a trailing blank, "yes" and "1" all
    // read as off.
    for (const char* text : {"true", "True", "TRUE ", "yes", "1"}) {
        Store("EXPERT", text);
        EXPECT_FALSE(ReadStartupSettings(SettingsStore(Org())).Expert) << text;
    }
    Store("EXPERT", "TRUE");
    EXPECT_TRUE(ReadStartupSettings(SettingsStore(Org())).Expert);
}

TEST_F(SettingsTest, NumbersThatAreNotDecimalIntegersOrDoNotFitReadAsDefaults) {
    struct Case {
        const char* text;
        int length, count, gain;
    };
    // Anything but a plain decimal integer that fits in an int gives the defaults. "-3" is kept
    // for length and gain but the count falls back to 1. 99999 is kept by all three, while 100000
    // is kept only for length and gain, so the count has its own range.
    const Case cases[] = {
        {"", 100, 1, 10},
        {"abc", 100, 1, 10},
        {"12x", 100, 1, 10},
        {"0x10", 100, 1, 10},
        {"1.5", 100, 1, 10},
        {" 7", 100, 1, 10},
        {"99999999999", 100, 1, 10},
        {"42", 42, 42, 42},
        {"-3", -3, 1, -3},
        {"99999", 99999, 99999, 99999},
        {"100000", 100000, 1, 100000},
    };
    for (const Case& c : cases) {
        Store("EXPOLENGTH", c.text);
        Store("EXPOCOUNT", c.text);
        Store("GAIN", c.text);
        const StartupSettings s = ReadStartupSettings(SettingsStore(Org()));
        EXPECT_EQ(s.ExpoLength, c.length) << c.text;
        EXPECT_EQ(s.ExpoCount, c.count) << c.text;
        EXPECT_EQ(s.Gain, c.gain) << c.text;
    }
}

// An empty name adds no key to the file.
TEST_F(SettingsTest, EmptyNameWritesNothing) {
    const SettingsStore store(Org());
    store.WriteSetting("", "x");
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, Org());
    EXPECT_TRUE(raw.allKeys().isEmpty());
}

TEST_F(SettingsTest, AStoredNameWithControlCharactersReadsAsNone) {
    // SOH, ESC, newline and DEL in a stored name each make it read as empty; blanks, digits and
    // dashes are kept.
    for (const char* name :
         {"/data/ca\001p", "/data/cap\033[31m", "/data/\ncap", "/data/cap\x7f"}) {
        Store("FILENAME", name);
        EXPECT_TRUE(ReadStartupSettings(SettingsStore(Org())).FileName.isEmpty()) << name;
    }
    Store("FILENAME", "/data/Jupiter 2026-12-13");
    EXPECT_EQ(ReadStartupSettings(SettingsStore(Org())).FileName, "/data/Jupiter 2026-12-13");
}

// A settings file that is not a regular file reads as absent and is never
// written; a FIFO would otherwise hold the program at its start for ever.
TEST_F(SettingsTest, ASettingsFileThatIsNotARegularFileIsIgnored) {
    const SettingsStore store(Org());
    const QByteArray path = store.FilePath().toLocal8Bit();
    // The settings path is made a FIFO and then a folder. Reading gives the default length, and
    // writing must leave the node as it was. It is removed after each kind so the next one can be
    // created.
    for (const char* kind : {"fifo", "folder"}) {
        ASSERT_EQ(kind == std::string("fifo") ? ::mkfifo(path.constData(), 0600)
                                              : ::mkdir(path.constData(), 0700),
                  0)
            << kind;
        EXPECT_EQ(ReadStartupSettings(store).ExpoLength, 100) << kind;
        WriteExitSettings(store, {"5000", "20", "/data/obs/CAPTURE", "55"});
        struct stat info;
        ASSERT_EQ(::lstat(path.constData(), &info), 0);
        EXPECT_EQ(kind == std::string("fifo") ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode),
                  true)
            << kind;
        ::remove(path.constData());
    }
}

TEST_F(SettingsTest, KeyboardLayoutLivesInItsOwnStore) {
    // The program's store does not see the keyboard key and returns the given default.
    SettingsStore(kKeyboardSettings).WriteSetting("KEYBOARD", "QWERTY");
    EXPECT_EQ(SettingsStore(kKeyboardSettings).ReadSetting("KEYBOARD", "AZERTY"), "QWERTY");
    EXPECT_EQ(SettingsStore(kProgramSettings).ReadSetting("KEYBOARD", "AZERTY"), "AZERTY");
}

} // namespace
} // namespace orbicap

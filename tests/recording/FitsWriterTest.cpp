/*
 * Checks the FITS writer byte by byte: the header cards, the sample data (16-bit words stored
 * big-endian, offset by BZERO where needed) and the zero fill that ends the file on a 2880-byte
 * block, for mono and colour frames of 8 and 16 bits. The parameterised fixture writes each case
 * to a fresh file and keeps in expected_ the samples it handed over. The tests compare the file
 * against these samples, against a stored SHA-256 digest and, when they are installed, against
 * fitsverify and astropy. Further tests cover the observation keyword cards, their quoting and UTC
 * time, the removal of a file whose write failed, and the choice of offset from a frame's native
 * bit depth.
 */
#include "WriterTestSupport.h"

#include "recording/Fits.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <fstream>
#include <ostream>
#include <unistd.h>

namespace orbicap {
namespace {

using test::ReadFileBytes;
using test::TempFolder;

// Builds one 80-character card: the keyword padded to 8, "= ", the value right-aligned to end at
// column 30, then blanks; keywords of up to 8 and values of up to 20 characters fit.
std::string Card(const std::string& keyword, const std::string& value) {
    std::string card = keyword + std::string(8 - keyword.size(), ' ') + "= ";
    card += std::string(20 - value.size(), ' ') + value;
    return card + std::string(50, ' ');
}

// A frame with a value pattern that differs in every sample and row.
ImageLst MakeFrame(int width, int height, bool is16Bit) {
    ImageLst frame;
    frame.Reshape(width, height, is16Bit);
    const std::size_t samples = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < samples; ++i) {
        if (is16Bit) {
            // Held to 10 bits and copied in host order; the data check reads expected_ as
            // little-endian words.
            const std::uint16_t v = static_cast<std::uint16_t>((i * 37 + i / width) & 0x3FF);
            std::memcpy(frame.Data.get() + 2 * i, &v, 2);
        } else {
            // The pattern wraps at 256 and adds the row index, so neighbouring rows differ.
            frame.Data[i] = static_cast<std::uint8_t>(i * 13 + i / width);
        }
    }
    return frame;
}

// What the camera library's demosaicing leaves in the buffer: three planes.
void FillPlanes(std::vector<std::uint8_t>& buffer, std::size_t samples, bool is16Bit) {
    // Fills the first samples of the buffer; here these are the three planes of a 752 x 479 colour
    // image.
    for (std::size_t i = 0; i < samples; ++i) {
        if (is16Bit) {
            const std::uint16_t v = static_cast<std::uint16_t>((i * 11 + i / 997) & 0x3FF);
            std::memcpy(buffer.data() + 2 * i, &v, 2);
        } else {
            buffer[i] = static_cast<std::uint8_t>(i * 5 + i / 751);
        }
    }
}

struct GeometryCase {
    const char* Name;
    bool Color;
    bool Is16Bit;
    std::size_t DataBytes;
    // Zero bytes after the data that bring the file to a whole number of 2880-byte blocks.
    std::size_t FillBytes;
    // SHA-256 of the file the writer made of this case before the
    // observation keywords existed: with them off, not a byte may change.
    const char* Sha256;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const GeometryCase& c, std::ostream* out) {
    *out << c.Name;
}

class FitsGeometry : public ::testing::TestWithParam<GeometryCase> {
protected:
    // Writes the case's 752 x 480 frame; Expected gets the samples as the
    // frame (or the planes) held them before writing, little-endian.
    std::string Write(const FitsObservation* observation = nullptr) {
        const GeometryCase& c = GetParam();
        frame_ = MakeFrame(752, 480, c.Is16Bit);
        buffer_.assign(kFitsBufferBytes, 0xEE);
        // Colour frames take their samples from the buffer and mono frames from the frame itself,
        // so expected_ is copied from whichever one the writer reads.
        if (c.Color) {
            FillPlanes(buffer_, 752 * 479 * 3, c.Is16Bit);
            expected_.assign(buffer_.begin(), buffer_.begin() + c.DataBytes);
        } else {
            expected_.assign(frame_.Data.get(), frame_.Data.get() + frame_.ByteCount());
        }
        // A name of its own for every file: the writer never replaces one.
        const std::string path = folder_.File(std::string(c.Name) + (observation ? "-keys" : "") +
                                              "-" + std::to_string(++files_) + ".FIT");
        // The buffer is passed for both kinds of frame; a null observation writes no keyword
        // cards.
        const Status written = WriteFitsFile(path, frame_, c.Color, buffer_.data(), observation);
        EXPECT_TRUE(written.Ok()) << written.Message();
        return path;
    }

    TempFolder folder_;
    int files_ = 0;
    ImageLst frame_;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint8_t> expected_;
};

TEST_P(FitsGeometry, HeaderCardsDataAndFillAreExact) {
    const GeometryCase& c = GetParam();
    const auto bytes = ReadFileBytes(Write());
    // A 2880-byte header, the data, then the fill.
    ASSERT_EQ(bytes.size(), 2880 + c.DataBytes + c.FillBytes);

    // Mono has 8 cards up to END, leaving 28 blank ones; colour adds NAXIS3 and has a 479-row
    // height, leaving 27; either way 36 cards of 80 bytes.
    std::vector<std::string> cards = {Card("SIMPLE", "T"), Card("BITPIX", c.Is16Bit ? "16" : "8"),
                                      Card("NAXIS", c.Color ? "3" : "2"), Card("NAXIS1", "752"),
                                      Card("NAXIS2", c.Color ? "479" : "480")};
    if (c.Color) {
        cards.push_back(Card("NAXIS3", "3"));
    }
    // BZERO 32768 lets unsigned 16-bit values be stored as signed words; 8-bit data needs no
    // offset.
    cards.push_back(Card("BZERO", c.Is16Bit ? "32768" : "0"));
    cards.push_back(Card("BSCALE", "1.0"));
    cards.push_back("END" + std::string(77, ' '));
    std::string header;
    for (const std::string& card : cards) {
        header += card;
    }
    header += std::string((c.Color ? 27 : 28) * 80, ' ');
    ASSERT_EQ(header.size(), 2880u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2880), header);

    for (std::size_t i = 0; i < c.DataBytes; i += c.Is16Bit ? 2 : 1) {
        const std::uint8_t* got = bytes.data() + 2880 + i;
        if (c.Is16Bit) {
            const unsigned v = expected_[i] | expected_[i + 1] << 8;
            // The high byte comes first with its top bit flipped, which is v - 32768 as a
            // big-endian signed word: 1023 (0x03FF) is stored as 0x83, 0xFF.
            ASSERT_EQ(got[0], (v >> 8) ^ 0x80) << i;
            ASSERT_EQ(got[1], v & 0xFF) << i;
        } else {
            ASSERT_EQ(got[0], expected_[i]) << i;
        }
    }
    // Everything after the data must be zero.
    for (std::size_t i = 2880 + c.DataBytes; i < bytes.size(); ++i) {
        ASSERT_EQ(bytes[i], 0) << i;
    }
}

// The five observation fields used by the keyword tests; Filter is left as constructed.
FitsObservation SampleObservation() {
    FitsObservation o;
    o.DateObs = "2026-12-10T21:04:05.678";
    o.ExposureSeconds = 0.025;
    o.Gain = 37;
    o.Instrument = "QHY5V Camera";
    o.Software = "Orbicap 1.3";
    return o;
}

TEST_P(FitsGeometry, WithoutKeywordsTheFileIsTodaysToTheByte) {
    const auto bytes = ReadFileBytes(Write());
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256);
    // Compared as lower-case hex with the case's stored digest.
    EXPECT_EQ(digest.toHex().toStdString(), GetParam().Sha256);
}

// The five cards go between BSCALE and END; END and the blank cards move down
// by five, everything else stays where it was.
TEST_P(FitsGeometry, KeywordsTakeThePlaceOfBlankCards) {
    const FitsObservation observation = SampleObservation();
    const auto plain = ReadFileBytes(Write());
    const auto keyed = ReadFileBytes(Write(&observation));
    ASSERT_EQ(keyed.size(), plain.size());
    // Mono headers have 7 cards before END and colour ones 8.
    const std::size_t end = (GetParam().Color ? 8 : 7) * 80; // where END stands without them
    // Five cards of exactly 80 characters: text quoted, numbers right-aligned to column 30, each
    // followed by a slash comment.
    const std::string cards =
        std::string("DATE-OBS= '2026-12-10T21:04:05.678' / UTC start of the "
                    "exposure") +
        std::string(17, ' ') + "EXPTIME =                0.025 / [s] exposure time" +
        std::string(30, ' ') + "GAIN    =                   37 / camera gain setting, 0 to 100" +
        std::string(18, ' ') + "INSTRUME= 'QHY5V Camera'       / camera" + std::string(41, ' ') +
        "SWCREATE= 'Orbicap 1.3'        / program that wrote the file" + std::string(20, ' ');
    ASSERT_EQ(cards.size(), 400u);
    std::vector<std::uint8_t> expected(plain.begin(), plain.begin() + end);
    expected.insert(expected.end(), cards.begin(), cards.end());
    // The plain header from END on, less its last five blank cards, so the header stays 2880 bytes
    // and the data does not move.
    expected.insert(expected.end(), plain.begin() + end, plain.begin() + 2880 - 400);
    expected.insert(expected.end(), plain.begin() + 2880, plain.end());
    EXPECT_EQ(std::string(keyed.begin(), keyed.begin() + 2880),
              std::string(expected.begin(), expected.begin() + 2880));
    // The whole file, data included, must be the plain file with only the five cards added.
    EXPECT_TRUE(keyed == expected);
}

// A filter's card follows the five, in the place of one more blank card.
TEST_P(FitsGeometry, AFilterTakesOneMoreBlankCard) {
    FitsObservation observation = SampleObservation();
    const auto keyed = ReadFileBytes(Write(&observation));
    observation.Filter = "Red";
    const std::string path = Write(&observation);
    const auto filtered = ReadFileBytes(path);
    ASSERT_EQ(filtered.size(), keyed.size());
    // Right after the five cards: 7 or 8 cards, plus 400 bytes.
    const std::size_t at = (GetParam().Color ? 8 : 7) * 80 + 400;
    // A quoted text value is padded to at least 8 characters, so Red is written with five trailing
    // blanks inside the quotes.
    const std::string card =
        "FILTER  = 'Red     '           / filter in the light path" + std::string(23, ' ');
    ASSERT_EQ(card.size(), 80u);
    std::vector<std::uint8_t> expected(keyed.begin(), keyed.begin() + at);
    expected.insert(expected.end(), card.begin(), card.end());
    // One blank card fewer at the end of the header.
    expected.insert(expected.end(), keyed.begin() + at, keyed.begin() + 2880 - 80);
    expected.insert(expected.end(), keyed.begin() + 2880, keyed.end());
    EXPECT_EQ(std::string(filtered.begin(), filtered.begin() + 2880),
              std::string(expected.begin(), expected.begin() + 2880));
    EXPECT_TRUE(filtered == expected);

    const std::string python = test::PythonWithAstropy();
    if (python.empty())
        GTEST_SKIP() << "astropy is not installed";
    // astropy must read the value back as Red, with the padding blanks dropped.
    const test::ToolRun run = test::RunTool(
        python + " -c \"import sys; from astropy.io import fits; h = fits.getheader('" + path +
        "'); print(h['FILTER']); sys.exit(0 if h['FILTER'] == 'Red' else 1)\"");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
}

TEST_P(FitsGeometry, FitsverifyFindsNoErrorsOrWarnings) {
    if (!test::ToolAvailable("fitsverify")) {
        GTEST_SKIP() << "fitsverify is not installed";
    }
    const FitsObservation observation = SampleObservation();
    const FitsObservation filtered = [] {
        FitsObservation o = SampleObservation();
        o.Filter = "H-alpha7nm";
        return o;
    }();
    // Three headers: no keywords, the five, and the five with a filter.
    for (const FitsObservation* keys :
         {static_cast<const FitsObservation*>(nullptr), &observation, &filtered}) {
        // fitsverify must exit with 0 and its summary must report no warnings and no errors.
        const test::ToolRun run = test::RunTool("fitsverify '" + Write(keys) + "'");
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        EXPECT_NE(run.Output.find("Verification found 0 warning(s) and 0 error(s)"),
                  std::string::npos)
            << run.Output;
    }
}

// astropy applies BZERO, so it must give back exactly the values written.
TEST_P(FitsGeometry, AstropyReadsBackTheSameValues) {
    const std::string python = test::PythonWithAstropy();
    if (python.empty()) {
        GTEST_SKIP() << "astropy is not installed";
    }
    const GeometryCase& c = GetParam();
    const FitsObservation observation = SampleObservation();
    const std::string path = Write();
    const std::string keyed = Write(&observation);
    // The expected samples go to a raw file in little-endian order, which the script reads with
    // numpy.
    const std::string raw = folder_.File("expected.raw");
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(expected_.data()),
               static_cast<std::streamsize>(expected_.size()));
    // numpy lists planes, rows, then columns, so the colour planes follow one another in the file.
    const std::string shape = c.Color ? "(3, 479, 752)" : "(480, 752)";
    // Casting both arrays to 64-bit integers compares values rather than dtypes, so a signed read
    // with BZERO applied still matches unsigned samples; the keyed file must hold the same data
    // and the five values, and the plain file no DATE-OBS.
    const std::string script =
        "import sys, numpy as np\n"
        "from astropy.io import fits\n"
        "d = fits.getdata('" +
        path +
        "')\n"
        "e = np.fromfile('" +
        raw + "', dtype='" + (c.Is16Bit ? "<u2" : "u1") + "').reshape(" + shape +
        ")\n"
        "print(d.dtype, d.shape)\n"
        "ok = d.shape == e.shape and np.array_equal(d.astype('i8'), e.astype('i8'))\n"
        "k, h = fits.getdata('" +
        keyed +
        "', header=True)\n"
        "ok = ok and np.array_equal(k, d)\n"
        "got = (h['DATE-OBS'], h['EXPTIME'], h['GAIN'], h['INSTRUME'], h['SWCREATE'])\n"
        "print(got)\n"
        "ok = ok and got == ('2026-12-10T21:04:05.678', 0.025, 37, 'QHY5V Camera', 'Orbicap 1.3')\n"
        "ok = ok and 'DATE-OBS' not in fits.getheader('" +
        path +
        "')\n"
        "sys.exit(0 if ok else 1)\n";
    const std::string scriptPath = folder_.File("check.py");
    std::ofstream(scriptPath) << script;
    const test::ToolRun run = test::RunTool(python + " '" + scriptPath + "'");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
}

// DataBytes is width x height x planes x bytes per sample: 752 x 480 = 360,960 for Mono8 and 752 x
// 479 x 3 = 1,080,624 for Color8; FillBytes rounds this up to whole blocks, 126 x 2880 - 360,960 =
// 1,920.
INSTANTIATE_TEST_SUITE_P(
    Frames, FitsGeometry,
    ::testing::Values(GeometryCase{"Mono8", false, false, 360'960, 1'920,
                                   "eed23320829bc3ac4c5810df535d8c87ba9c5d4adf8b9f01d6d6ad10"
                                   "886eee3f"},
                      GeometryCase{"Mono16", false, true, 721'920, 960,
                                   "dd140aec7bb380fb319b120692d36178b32898039e11077bcf61a66f"
                                   "91ec5f29"},
                      GeometryCase{"Color8", true, false, 1'080'624, 2'256,
                                   "77fbc84c2ccc5b9ca2184552a77e56dd6df4ff3c09754df0ed3f68dd"
                                   "7fcb546e"},
                      GeometryCase{"Color16", true, true, 2'161'248, 1'632,
                                   "50b3064afa2f55fd9f641448b8e5b116215d22209e113c993618655d"
                                   "d3c90b08"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(FitsKeywords, TextIsQuotedCutToItsCardAndTimeIsUtc) {
    ImageLst frame;
    // TimeStamp counts days, so 0.25 / 86,400 adds a quarter of a second.
    frame.TimeStamp = 36'526.5 + 0.25 / 86'400;       // local 2000-01-01 12:00:00.250
    // An hour is 3,600 x 10^7 in 100-nanosecond units; with this offset the written time comes out
    // one hour earlier than local.
    const std::int64_t oneHourEast = -36'000'000'000; // UTC is an hour behind local time
    // Exposure 1500 gives 1.5 s, so it is passed in milliseconds; the instrument name holds an
    // apostrophe and a control character.
    FitsObservation o = ObservationOf(frame, 1500, 5, "Bob's \001cam", oneHourEast);
    EXPECT_EQ(o.DateObs, "2000-01-01T11:00:00.250");
    EXPECT_EQ(o.ExposureSeconds, 1.5);
    EXPECT_EQ(o.Software, "Orbicap " ORBICAP_TEST_VERSION);

    std::string cards(5 * 80, ' ');
    PutObservationCards(cards.data(), o);
    // Card 3 is INSTRUME: the apostrophe is doubled, the control character becomes ?, and the
    // slash of the comment stands at column 32.
    EXPECT_EQ(cards.substr(3 * 80, 80),
              "INSTRUME= 'Bob''s ?cam'        / camera" + std::string(41, ' '));
    // More characters than the card can hold.
    o.Instrument = std::string(100, 'x');
    PutObservationCards(cards.assign(5 * 80, ' ').data(), o);
    // 68 characters fill the card up to the closing quote; no room for a comment.
    EXPECT_EQ(cards.substr(3 * 80, 80), "INSTRUME= '" + std::string(68, 'x') + "'");
}

TEST(FitsWriter, NaxisCardOfAMonoFrameIsExact) {
    TempFolder folder;
    const std::string path = folder.File("A.FIT");
    const ImageLst frame = MakeFrame(752, 480, false);
    // An 8-bit mono frame is written with no buffer at all.
    const Status written = WriteFitsFile(path, frame, false, nullptr);
    ASSERT_TRUE(written.Ok()) << written.Message();
    const auto bytes = ReadFileBytes(path);
    // 2880 + 360,960 + 1,920 bytes.
    ASSERT_EQ(bytes.size(), 365'760u);
    // Bytes 240 to 320 hold the fourth card, NAXIS1.
    EXPECT_EQ(std::string(bytes.begin() + 240, bytes.begin() + 320),
              "NAXIS1  = " + std::string(17, ' ') + "752" + std::string(50, ' '));
}

TEST(FitsWriter, SixteenBitSamplesAreOffsetAndBigEndian) {
    struct Case {
        std::uint16_t Value;
        std::uint8_t High;
        std::uint8_t Low;
    };
    const Case cases[] = {
        {0, 0x80, 0x00}, {1023, 0x83, 0xFF}, {32768, 0x00, 0x00}, {65535, 0x7F, 0xFF}};
    ImageLst frame;
    frame.Reshape(4, 1, true);
    for (int i = 0; i < 4; ++i) {
        std::memcpy(frame.Data.get() + 2 * i, &cases[i].Value, 2);
    }
    TempFolder folder;
    const std::string path = folder.File("B.FIT");
    std::vector<std::uint8_t> buffer(kFitsBufferBytes);
    const Status written = WriteFitsFile(path, frame, false, buffer.data());
    ASSERT_TRUE(written.Ok()) << written.Message();
    const auto bytes = ReadFileBytes(path);
    // One header block and one data block: the 8 data bytes, then fill.
    ASSERT_EQ(bytes.size(), 5760u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bytes[2880 + 2 * i], cases[i].High) << cases[i].Value;
        EXPECT_EQ(bytes[2881 + 2 * i], cases[i].Low) << cases[i].Value;
    }
}

TEST(FitsWriter, AFailedFileIsRemovedAndTheErrorNamesIt) {
    TempFolder folder;
    const ImageLst frame = MakeFrame(752, 480, true);
    std::vector<std::uint8_t> buffer(kFitsBufferBytes);

    const std::string missing = folder.File("gone/C.FIT");
    // A missing folder fails at create, and the message names the path and the system's reason.
    const Status refused = WriteFitsFile(missing, frame, false, buffer.data());
    EXPECT_TRUE(refused.Failed());
    EXPECT_EQ(refused.Message(), "Cannot create " + missing + ": No such file or directory");

    // The disk fills in the middle of the data.
    const std::string path = folder.File("CAPTURE_00007.FIT");
    // 16-bit 752 x 480 data is 721,920 bytes, so the file passes the 100,000-byte limit part-way
    // through the data; the outcome comes back as the report string.
    const test::LimitedRun run = test::RunWithFileSizeLimit(100'000, [&] {
        const Status written = WriteFitsFile(path, frame, false, buffer.data());
        return (written.Ok() ? "ok|" : "failed|") + written.Message();
    });
    ASSERT_TRUE(run.Exited) << run.Report;
    EXPECT_EQ(run.Report, "failed|Cannot write " + path + ": File too large");
    // The file made before the failed write must be gone.
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "a partial FITS file was left behind";
}

} // namespace
} // namespace orbicap

namespace orbicap {
namespace {

// Words of the camera's own bits: BZERO 32768 only where a sample can pass
// 32767, and every sample read back as its true value by astropy. Large
// frames grow the conversion buffer; a buffer too small is refused.
TEST(FitsWriter, WordsOfTheCamerasOwnBitsKeepTheirTrueValues) {
    TempFolder folder;
    struct Case {
        int bits;
        const char* bzero;
        std::uint16_t top;
    };
    // 12 and 15-bit samples stay within 32767 and fit a signed word without offset; only full
    // 16-bit samples need BZERO 32768.
    for (const Case& c : {Case{12, "0", 4095}, Case{15, "0", 32767}, Case{16, "32768", 65535}}) {
        ImageLst frame;
        frame.Reshape(1936, 1096, true);
        frame.NativeBits = c.bits;
        const std::size_t samples = 1936u * 1096u;
        for (std::size_t i = 0; i < samples; ++i) {
            // Samples count up from 0 to top and start again, so every value in the range occurs.
            const auto v = static_cast<std::uint16_t>(i % (std::size_t(c.top) + 1));
            std::memcpy(frame.Data.get() + 2 * i, &v, 2);
        }
        // A buffer of the default size is too small for 1936 x 1096 16-bit samples, so this write
        // must fail.
        std::vector<std::uint8_t> small(kFitsBufferBytes);
        const std::string path = folder.File("N" + std::to_string(c.bits) + ".FIT");
        EXPECT_TRUE(
            WriteFitsFile(path, frame, false, small.data(), small.size(), nullptr).Failed());
        std::vector<std::uint8_t> buffer(FitsBufferBytesFor(frame, false));
        // Two bytes per sample: 2 x 1936 x 1096 = 4,243,712.
        ASSERT_EQ(buffer.size(), 2 * samples);
        ASSERT_TRUE(WriteFitsFile(path, frame, false, buffer.data(), buffer.size(), nullptr).Ok());
        const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
        // For a mono frame BZERO is the sixth card.
        EXPECT_EQ(std::string(bytes.begin() + 5 * 80, bytes.begin() + 6 * 80),
                  Card("BZERO", c.bzero));
        const std::string python = test::PythonWithAstropy();
        // Without astropy only the byte checks run; the checks after the loop still run.
        if (python.empty())
            continue;
        const std::string script = folder.File("check.py");
        std::ofstream(script) << "import numpy as np\n"
                                 "from astropy.io import fits\n"
                                 "d = fits.getdata('"
                              << path
                              << "').astype('i8').ravel()\n"
                                 "e = np.arange(d.size) % "
                              << (int(c.top) + 1)
                              << "\nprint('wrong', int(np.count_nonzero(d != e)))\n";
        const test::ToolRun run = test::RunTool(python + " '" + script + "'");
        // The script prints how many samples differ from the expected cycle.
        EXPECT_NE(run.Output.find("wrong 0"), std::string::npos) << c.bits << ": " << run.Output;
    }
    // A 10-bit frame is stored as it always was.
    EXPECT_TRUE(FitsNeedsOffset(MakeFrame(8, 8, true)));
    EXPECT_FALSE(FitsNeedsOffset(MakeFrame(8, 8, false)));
}

} // namespace
} // namespace orbicap

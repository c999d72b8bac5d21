// SPDX-License-Identifier: GPL-3.0-or-later
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMovie>
#include <QResource>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The pictures shown in windows come with @2x files of twice the pixels.
const QStringList kFileNames = {
    u"app16.png"_s,
    u"app16_invert.png"_s,
    u"app96.png"_s,
    u"app96@2x.png"_s,
    u"mac.qss"_s,
    u"mac_dark.qss"_s,
    u"wait_indicator.gif"_s,
    u"wait_indicator@2x.gif"_s,
    u"wait_indicator_dark.gif"_s,
    u"wait_indicator_dark@2x.gif"_s,
    u"warning.png"_s,
    u"warning@2x.png"_s,
};

// Side of the 1x movie in pixels; the tests multiply it by the row's scale, so the @2x files must
// measure 64.
constexpr int kIndicatorSize = 32;
// One frame per head position, one bar every 30 degrees.
constexpr int kBarCount = 12;

// An unreadable path gives an empty array, which the callers' first checks turn into a failure.
QByteArray resourceBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Does no bounds check: the caller must know that two bytes are there. The bytes 20 00 (hex) give
// 32.
quint16 littleEndian16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// One image with the control extension that came before it. The -1 values mean that no such
// extension was read, and no stored value can equal them.
struct GifFrame
{
    bool hasControlExtension = false;
    int delay = -1;
    int disposal = -1;
    bool hasTransparency = false;
    int transparentIndex = -1;
    QRect rect;
    bool hasLocalPalette = false;
    bool interlaced = false;
};

struct GifFile
{
    QByteArray signature;
    QSize screen;
    int globalPaletteSize = 0;
    QList<QColor> palette;
    // Empty when the loop extension is absent, which is not the same as a stored count of 0.
    std::optional<int> netscapeLoopCount;
    QList<GifFrame> frames;
};

// Reads the block structure itself: a decoder hides disposal, palette flags
// and the loop extension. std::nullopt means the stream is cut short or holds
// a block that GIF89a does not define.
class GifReader
{
public:
    explicit GifReader(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {}

    // Goes through the stream once, from header to trailer. Use a new reader for each file: the
    // first length check counts from m_at, which an earlier call leaves further on.
    std::optional<GifFile> read()
    {
        GifFile gif;
        // Six bytes of signature and version, then seven of screen descriptor; all the fixed
        // offsets below lie within these 13.
        if (!has(13))
            return std::nullopt;
        gif.signature = m_bytes.left(6);
        gif.screen = QSize(littleEndian16(m_bytes, 6), littleEndian16(m_bytes, 8));
        const auto screenFlags = byteAt(10);
        m_at = 13;
        if (screenFlags & 0x80) {
            // The low three bits hold the size as a power of two: 3 gives 2 << 3 = 16 colours,
            // which take 48 bytes.
            gif.globalPaletteSize = 2 << (screenFlags & 0x07);
            if (!has(3 * gif.globalPaletteSize))
                return std::nullopt;
            for (int i = 0; i < gif.globalPaletteSize; ++i)
                gif.palette.append(QColor(byteAt(m_at + 3 * i), byteAt(m_at + 3 * i + 1), byteAt(m_at + 3 * i + 2)));
            m_at += 3 * gif.globalPaletteSize;
        }
        // A control extension precedes its image, so its fields wait here until the image
        // descriptor completes the frame. The reset after the append keeps one frame's delay or
        // disposal from leaking into the next.
        GifFrame pending;
        while (has(1)) {
            const auto introducer = byteAt(m_at++);
            // The trailer is the only way to succeed; running out of bytes before it ends in
            // std::nullopt.
            if (introducer == 0x3B)
                return gif;
            if (introducer == 0x21 && has(1)) {
                const auto label = byteAt(m_at++);
                // Read before the label is looked at, so that extensions of no interest here are
                // stepped over too.
                const auto data = subBlocks();
                if (!data)
                    return std::nullopt;
                if (label == 0xF9 && data->size() == 4) {
                    pending.hasControlExtension = true;
                    // Disposal sits in bits 2 to 4 and the transparency flag in bit 0: a byte of
                    // 0x09 gives disposal 2 with transparency.
                    pending.disposal = (data->at(0) >> 2) & 0x07;
                    pending.hasTransparency = data->at(0) & 0x01;
                    // In hundredths of a second, so 10 is a tenth of a second.
                    pending.delay = littleEndian16(*data, 1);
                    pending.transparentIndex = static_cast<quint8>(data->at(3));
                } else if (label == 0xFF && data->startsWith("NETSCAPE2.0\x01") && data->size() == 14) {
                    // The joined data is 11 bytes of identifier, a sub-block id of 1 and the count
                    // in two bytes: 14 in all, the count at offset 12.
                    gif.netscapeLoopCount = littleEndian16(*data, 12);
                }
            } else if (introducer == 0x2C && has(10)) {
                // The check for ten bytes covers the nine of the descriptor after its introducer
                // and the code size that follows when there is no local palette.
                pending.rect = QRect(littleEndian16(m_bytes, m_at), littleEndian16(m_bytes, m_at + 2),
                                     littleEndian16(m_bytes, m_at + 4), littleEndian16(m_bytes, m_at + 6));
                const auto imageFlags = byteAt(m_at + 8);
                pending.hasLocalPalette = imageFlags & 0x80;
                pending.interlaced = imageFlags & 0x40;
                m_at += 9;
                // A local palette is skipped without a length check. If this moves past the end,
                // subBlocks() finds no byte to read and the whole read fails.
                if (pending.hasLocalPalette)
                    m_at += 3 * (2 << (imageFlags & 0x07));
                // The LZW minimum code size comes before the image data.
                ++m_at;
                // The compressed pixels are not decoded; reading them moves m_at to the next block
                // and shows that they are complete.
                if (!subBlocks())
                    return std::nullopt;
                gif.frames.append(pending);
                pending = GifFrame();
            } else {
                // Reached by an unknown introducer, and also by a known one with too few bytes
                // behind it.
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    // Counts from m_at, while byteAt() takes a position from the start of the file.
    bool has(qsizetype count) const { return m_at + count <= m_bytes.size(); }
    // The cast matters where char is signed: 0xF9 would otherwise come out negative and match no
    // label.
    quint8 byteAt(qsizetype at) const { return static_cast<quint8>(m_bytes.at(at)); }

    // The extensions read here are short, so their fields can be taken from
    // the joined sub-blocks.
    std::optional<QByteArray> subBlocks()
    {
        // Each sub-block is a length byte and that many bytes, and a length of 0 ends the list.
        // For 02 41 42 00 the result is two bytes and m_at moves on by four, past the terminator.
        QByteArray joined;
        while (has(1)) {
            const auto length = byteAt(m_at++);
            if (length == 0)
                return joined;
            if (!has(length))
                return std::nullopt;
            joined += m_bytes.mid(m_at, length);
            m_at += length;
        }
        return std::nullopt;
    }

    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// Sum of the channel differences, from 0 to 765, without alpha. White against (34, 34, 34) gives 3
// * 221 = 663.
int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Measures from the middle of the picture to the middle of the pixel, so dx and dy are never both
// 0 for an even side. Passing dx and -dy to atan2 puts 0 degrees at the top and makes angles grow
// clockwise.
int sectorOf(int x, int y, int side)
{
    const double dx = x + 0.5 - side / 2.0;
    const double dy = y + 0.5 - side / 2.0;
    constexpr double sectorDegrees = 360.0 / kBarCount;
    // The half sector centres sector 0 on the top, from -15 to 15 degrees, and the 360 keeps
    // fmod's argument positive. On a side of 32, pixel (31, 16) lies at about 91.8 degrees; with
    // 15 added that is 106.8, and divided by 30 it falls in sector 3.
    const double fromSectorStart = std::fmod(qRadiansToDegrees(std::atan2(dx, -dy)) + 360.0 + sectorDegrees / 2, 360.0);
    return static_cast<int>(fromSectorStart / sectorDegrees);
}

// The strongest colour of each bar's sector, sector 0 centred on the top and
// counting clockwise, measured as the distance from the background.
QList<int> sectorStrengths(const QImage& frame, QRgb background)
{
    // A sector without a visible pixel keeps 0, which the movie test takes as a missing bar.
    QList<int> strengths(kBarCount, 0);
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            // The width stands for both sides, so the frame must be square.
            auto& strongest = strengths[sectorOf(x, y, frame.width())];
            strongest = std::max(strongest, colourDistance(pixel, background));
        }
    }
    return strengths;
}

// Looks for a clear pixel in the middle 8 by 8 that has an opaque one somewhere to its left,
// right, top and bottom. The fixed range fits the 16-pixel glyphs, and the width serves as the
// limit for rows and columns alike.
bool hasEnclosedHoleNearCentre(const QImage& glyph)
{
    // Half-transparent edge pixels count neither as wall nor as hole.
    const auto opaque = [&glyph](int x, int y) { return qAlpha(glyph.pixel(x, y)) == 255; };
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x) {
            if (qAlpha(glyph.pixel(x, y)) != 0)
                continue;
            bool left = false, right = false, up = false, down = false;
            for (int i = 0; i < glyph.width(); ++i) {
                left = left || (i < x && opaque(i, y));
                right = right || (i > x && opaque(i, y));
                up = up || (i < y && opaque(x, i));
                down = down || (i > y && opaque(x, i));
            }
            if (left && right && up && down)
                return true;
        }
    }
    return false;
}

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data first supplies the rows for
// the one it is named after.
class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void rootHoldsEveryFile();
    void fileIsStoredUncompressed_data();
    void fileIsStoredUncompressed();
    void pngHeader_data();
    void pngHeader();
    void glyphHasSoftEdgesAndAHole_data();
    void glyphHasSoftEdgesAndAHole();
    void glyphDarkensTowardsTheBottom();
    void invertedGlyphIsTheSameShapeInOppositeTones();
    void pictureIsInColourOnATransparentGround();
    void waitIndicatorStructure_data();
    void waitIndicatorStructure();
    void waitIndicatorMovie_data();
    void waitIndicatorMovie();
    void styleSheetText_data();
    void styleSheetText();

private:
    // Not a slot, or QTest would run it as a test of its own. Both wait indicator tests take their
    // rows from it.
    void addWaitIndicatorRows();
};

void TestResources::rootHoldsEveryFile()
{
    // No test calls Q_INIT_RESOURCE: finding the files proves the bundle
    // registers itself from the static library.
    QStringList expected = kFileNames;
    // Both lists are sorted the same way, so only the set of names counts; a file too many fails
    // as well as one too few.
    expected.sort();
    QStringList actual = QDir(u":/"_s).entryList(QDir::Files);
    actual.sort();
    QCOMPARE(actual, expected);
}

void TestResources::fileIsStoredUncompressed_data()
{
    QTest::addColumn<QString>("path");
    for (const auto& name : kFileNames)
        QTest::newRow(name.toLatin1().constData()) << u":/"_s + name;
}

void TestResources::fileIsStoredUncompressed()
{
    QFETCH(QString, path);
    // QFile would unpack a compressed file unnoticed; QResource tells how it is stored.
    const QResource resource(path);
    QVERIFY(resource.isValid());
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
}

void TestResources::pngHeader_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("colourType");
    constexpr int greyAlpha = 4;
    constexpr int rgba = 6;
    QTest::newRow("glyph") << u":/app16.png"_s << 16 << greyAlpha;
    QTest::newRow("inverted glyph") << u":/app16_invert.png"_s << 16 << greyAlpha;
    QTest::newRow("picture") << u":/app96.png"_s << 96 << rgba;
    QTest::newRow("picture, sharp") << u":/app96@2x.png"_s << 192 << rgba;
    QTest::newRow("warning") << u":/warning.png"_s << 32 << rgba;
    QTest::newRow("warning, sharp") << u":/warning@2x.png"_s << 64 << rgba;
}

void TestResources::pngHeader()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(int, colourType);
    const QByteArray bytes = resourceBytes(path);
    // Comes before the fixed offsets: an empty array fails here, and the test returns before
    // reading past its end.
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(bytes.mid(12, 4), "IHDR");
    // IHDR is the first chunk: its name is at byte 12 after the signature and chunk length, then
    // width at 16, height at 20, bit depth at 24 and colour type at 25. Numbers are big-endian, so
    // 00 00 00 60 (hex) is 96.
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + 16), quint32(size));
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + 20), quint32(size));
    QCOMPARE(int(bytes.at(24)), 8);
    QCOMPARE(int(bytes.at(25)), colourType);
    // The header alone could be right in a broken file, so Qt has to decode it too. The size is in
    // pixels, 192 for the sharp picture, not divided by its density.
    QCOMPARE(QImage(path).size(), QSize(size, size));
}

void TestResources::glyphHasSoftEdgesAndAHole_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("glyph") << u":/app16.png"_s;
    QTest::newRow("inverted glyph") << u":/app16_invert.png"_s;
}

void TestResources::glyphHasSoftEdgesAndAHole()
{
    QFETCH(QString, path);
    const QImage glyph = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(glyph.pixel(0, 0)), 0);
    bool softEdge = false;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            softEdge = softEdge || (qAlpha(glyph.pixel(x, y)) > 0 && qAlpha(glyph.pixel(x, y)) < 255);
    QVERIFY(softEdge);
    QVERIFY(hasEnclosedHoleNearCentre(glyph));
}

void TestResources::glyphDarkensTowardsTheBottom()
{
    const QImage glyph = QImage(u":/app16.png"_s).convertToFormat(QImage::Format_ARGB32);
    const auto darkestInRow = [&glyph](int y) {
        // A row without an opaque pixel stays at 255 and so fails either limit below.
        int darkest = 255;
        for (int x = 0; x < glyph.width(); ++x) {
            if (qAlpha(glyph.pixel(x, y)) == 255)
                darkest = std::min(darkest, qGray(glyph.pixel(x, y)));
        }
        return darkest;
    };
    // Rows 2 and 13 of 16, equally far from the upper and lower edge.
    const int top = darkestInRow(2);
    const int bottom = darkestInRow(glyph.height() - 3);
    QVERIFY2(bottom < 32, qPrintable(u"bottom grey %1"_s.arg(bottom)));
    // The top must be dark as well, just less so: with a bottom grey of 10, the top may be 41 to
    // 127.
    QVERIFY2(top > bottom + 30 && top < 128, qPrintable(u"top grey %1"_s.arg(top)));
}

void TestResources::invertedGlyphIsTheSameShapeInOppositeTones()
{
    const QImage glyph = QImage(u":/app16.png"_s).convertToFormat(QImage::Format_ARGB32);
    const QImage inverted = QImage(u":/app16_invert.png"_s).convertToFormat(QImage::Format_ARGB32);
    // The loop reads both pictures at the same coordinates, so equal sizes must be settled first.
    QCOMPARE(inverted.size(), glyph.size());
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            const QRgb pixel = inverted.pixel(x, y);
            QCOMPARE(qAlpha(pixel), qAlpha(glyph.pixel(x, y)));
            // White where the glyph is dark, dark where its outline is light.
            if (qAlpha(pixel) == 255 && qGray(glyph.pixel(x, y)) < 96)
                QVERIFY(qGray(pixel) > 160);
            // Greys from 96 to 200 and pixels that are not fully opaque are held to no tone, only
            // to equal alpha.
            if (qAlpha(pixel) == 255 && qGray(glyph.pixel(x, y)) > 200)
                QVERIFY(qGray(pixel) < 96);
        }
    }
}

void TestResources::pictureIsInColourOnATransparentGround()
{
    const QImage picture = QImage(u":/app96.png"_s).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    // Saturation runs from 0 for any grey to 255, so a picture in greys alone would stay at 0.
    int mostSaturated = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            mostSaturated = std::max(mostSaturated, QColor(picture.pixel(x, y)).hsvSaturation());
    QVERIFY2(mostSaturated > 160, qPrintable(u"saturation %1"_s.arg(mostSaturated)));
}

// The background must equal palette entry 0 in the structure test, and the head is the colour of
// the leading bar in the movie test. A scale of 2 goes with the @2x files.
void TestResources::addWaitIndicatorRows()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("head");
    QTest::addColumn<int>("scale");
    QTest::newRow("classic") << u":/wait_indicator.gif"_s << QColor(255, 255, 255) << QColor(34, 34, 34) << 1;
    QTest::newRow("dark") << u":/wait_indicator_dark.gif"_s << QColor(51, 51, 51) << QColor(250, 250, 250) << 1;
    QTest::newRow("classic, sharp") << u":/wait_indicator@2x.gif"_s << QColor(255, 255, 255) << QColor(34, 34, 34) << 2;
    QTest::newRow("dark, sharp") << u":/wait_indicator_dark@2x.gif"_s << QColor(51, 51, 51) << QColor(250, 250, 250)
                                 << 2;
}

void TestResources::waitIndicatorStructure_data()
{
    addWaitIndicatorRows();
}

void TestResources::waitIndicatorStructure()
{
    QFETCH(QString, path);
    QFETCH(QColor, background);
    QFETCH(int, scale);
    const int side = kIndicatorSize * scale;
    const auto gif = GifReader(resourceBytes(path)).read();
    // Must come before the accesses below, which are undefined on an empty optional.
    QVERIFY(gif);
    QCOMPARE(gif->signature, "GIF89a");
    QCOMPARE(gif->screen, QSize(side, side));
    QCOMPARE(gif->globalPaletteSize, 16);
    // Entry 0 is also the transparent index checked for each frame, so this colour is stored but
    // not painted.
    QCOMPARE(gif->palette.at(0), background);
    QVERIFY(gif->netscapeLoopCount);
    // A count of 0 means repeating without end, which QMovie reports as -1.
    QCOMPARE(*gif->netscapeLoopCount, 0);
    QCOMPARE(gif->frames.size(), kBarCount);
    for (const auto& frame : gif->frames) {
        QVERIFY(frame.hasControlExtension);
        QCOMPARE(frame.delay, 10);
        // Disposal 2 clears the frame's area before the next one is drawn. Since each frame has
        // transparent pixels, bars of the frame before would otherwise show through them.
        QCOMPARE(frame.disposal, 2);
        QVERIFY(frame.hasTransparency);
        QCOMPARE(frame.transparentIndex, 0);
        QCOMPARE(frame.rect, QRect(0, 0, side, side));
        QVERIFY(!frame.hasLocalPalette);
        QVERIFY(!frame.interlaced);
    }
}

void TestResources::waitIndicatorMovie_data()
{
    addWaitIndicatorRows();
}

// Decodes through QMovie, as the main window does: the head bar (the colour
// furthest from the background) starts at the top and steps one sector
// clockwise per frame, each sector behind it counter-clockwise fainter.
void TestResources::waitIndicatorMovie()
{
    QFETCH(QString, path);
    QFETCH(QColor, background);
    QFETCH(QColor, head);
    QFETCH(int, scale);
    QMovie movie(path);
    QVERIFY(movie.isValid());
    QCOMPARE(movie.frameCount(), kBarCount);
    QCOMPARE(movie.loopCount(), -1);
    for (int frameNumber = 0; frameNumber < kBarCount; ++frameNumber) {
        QVERIFY(movie.jumpToFrame(frameNumber));
        // The name gives the frames their density, so a label shows them at
        // the size of the 1x movie.
        QCOMPARE(movie.currentImage().devicePixelRatio(), qreal(scale));
        QCOMPARE(movie.currentImage().size(), QSize(kIndicatorSize, kIndicatorSize) * scale);
        const QImage frame = movie.currentImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(frame.pixel(0, 0)), 0);
        const QList<int> strengths = sectorStrengths(frame, background.rgb());
        // On a tie this is the first of the equals, but the strict comparison below lets no tie
        // pass.
        const auto strongest = std::max_element(strengths.cbegin(), strengths.cend());
        QCOMPARE(int(strongest - strengths.cbegin()), frameNumber);
        // The full head colour must appear undiluted: 663 for the classic rows and 3 * 199 = 597
        // for the dark ones.
        QCOMPARE(*strongest, colourDistance(head.rgb(), background.rgb()));
        for (int behind = 1; behind < kBarCount; ++behind) {
            // Adding kBarCount keeps the remainder from going negative. In frame 2 with behind = 3
            // the sector is (2 - 3 + 12) % 12 = 11, and the one ahead of it wraps round to 0.
            const int sector = (frameNumber - behind + kBarCount) % kBarCount;
            const int ahead = (sector + 1) % kBarCount;
            // Going back from the head, each bar must be weaker than the one before it, yet the
            // last must still differ from the background.
            QVERIFY2(strengths.at(sector) > 0 && strengths.at(sector) < strengths.at(ahead),
                     qPrintable(u"frame %1, sector %2"_s.arg(frameNumber).arg(sector)));
        }
    }
}

void TestResources::styleSheetText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("text");
    // The raw strings are compared byte by byte, so indentation, the spacing after a colon and the
    // final newline all count.
    QTest::newRow("classic") << u":/mac.qss"_s << QByteArray(R"qss(MainDialog, MainDialog > QLabel, #labelJustFreed {
    font-size: 12pt;
}

#labelFree, #labelJustFreed, #labelReturned {
    color:green;
}

#labelInactive {
    color:blue;
}

#labelWired {
    color:red;
}

#labelActive {
    color:#aaaa00;
}
)qss");
    QTest::newRow("dark") << u":/mac_dark.qss"_s << QByteArray(R"qss(MainDialog {
    font-size: 12pt;
    background-color: rgba(0,0,0,50%);
}

MainDialog > QLabel, #labelJustFreed {
    color:#eeeeee;
    font-size: 12pt;
}

DialogWarning QLabel, DialogStartUpInfo QLabel {
    color:black;
}

#labelFree, #labelJustFreed, #labelReturned {
    color: #00ff00;
}

#labelInactive {
    color:#6666ff;
}

#labelWired {
    color:red;
}

#labelActive {
    color:#ffff00;
}
)qss");
}

void TestResources::styleSheetText()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, text);
    // A missing file gives an empty array and fails here too.
    QCOMPARE(resourceBytes(path), text);
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTest>

#include <elf.h>

#include <cstring>

namespace {

struct Linkage
{
    bool readable = false;
    bool positionIndependent = false;
    bool hasInterpreter = false;
    bool hasBuildId = false;
};

// Notes are 4-byte aligned records: name size, descriptor size, type, then
// the padded name and descriptor.
bool NotesHoldBuildId(const QByteArray& notes)
{
    qsizetype at = 0;
    while (at + qsizetype(sizeof(Elf64_Nhdr)) <= notes.size()) {
        Elf64_Nhdr note;
        std::memcpy(&note, notes.constData() + at, sizeof note);
        if (note.n_type == NT_GNU_BUILD_ID && note.n_descsz > 0)
            return true;
        at += qsizetype(sizeof note) + ((note.n_namesz + 3) & ~3u) + ((note.n_descsz + 3) & ~3u);
    }
    return false;
}

Linkage LinkageOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray image = file.readAll();
    Elf64_Ehdr header;
    if (image.size() < qsizetype(sizeof header))
        return {};
    std::memcpy(&header, image.constData(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    Linkage linkage{true, header.e_type == ET_DYN, false, false};
    for (int index = 0; index < header.e_phnum; ++index) {
        Elf64_Phdr segment;
        const qsizetype at = qsizetype(header.e_phoff) + qsizetype(index) * header.e_phentsize;
        if (at + qsizetype(sizeof segment) > image.size())
            return {};
        std::memcpy(&segment, image.constData() + at, sizeof segment);
        if (segment.p_type == PT_INTERP)
            linkage.hasInterpreter = true;
        if (segment.p_type == PT_NOTE)
            linkage.hasBuildId = linkage.hasBuildId
                || NotesHoldBuildId(image.mid(qsizetype(segment.p_offset), qsizetype(segment.p_filesz)));
    }
    return linkage;
}

}

// The helpers started on every sample are static (a shared library loaded
// costs more than their run) yet position-independent and with a build id;
// the freeing tool takes the system's libraries. musl's compiler wrapper
// turns a static PIE request into a dynamically linked program without a
// word, so the build's own output is checked.
class LinkageTest : public QObject
{
    Q_OBJECT

private slots:
    void helpersAreLinkedAsIntended_data();
    void helpersAreLinkedAsIntended();
};

void LinkageTest::helpersAreLinkedAsIntended_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<bool>("dynamic");

    QTest::newRow("interpreter") << QStringLiteral("osascript") << false;
    QTest::newRow("memory report") << QStringLiteral("vm_stat") << false;
    QTest::newRow("freeing tool") << QStringLiteral("tarnwell") << true;
}

void LinkageTest::helpersAreLinkedAsIntended()
{
    QFETCH(QString, helper);
    QFETCH(bool, dynamic);
    const Linkage linkage = LinkageOf(QStringLiteral(KESTROVA_RESOURCES_DIR "/") + helper);
    QVERIFY2(linkage.readable, qPrintable(helper + QStringLiteral(" is no 64-bit ELF program")));
    QVERIFY(linkage.positionIndependent);
    QCOMPARE(linkage.hasInterpreter, dynamic);
    QVERIFY(linkage.hasBuildId);
}

QTEST_GUILESS_MAIN(LinkageTest)
#include "tst_linkage.moc"

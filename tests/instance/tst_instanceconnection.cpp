// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceConnection.h"
#include "instance/InstanceSocket.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Builds the four-byte big-endian length by itself, so a test can announce a length that its
// payload does not match.
QByteArray Header(quint32 length)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    return header;
}

// Whatever the running copy's end wrote back, once it has closed; with a
// mark no answer carries when the end is still open after two seconds, so
// that an end left open fails the comparison instead of holding the test.
QByteArray AnswerAfterClose(int socket)
{
    const timeval patience{2, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    QByteArray answer;
    char byte = 0;
    ssize_t got = 0;
    while ((got = ::recv(socket, &byte, 1, 0)) == 1)
        answer += byte;
    // A reset, as when the end closed with bytes unread, is an end too.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        answer += "<still open>";
    return answer;
}

}

// The running copy's end of one connection, driven through a socket pair by
// a later start's end that writes what the test says.
class TestInstanceConnection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row too, so no row sees bytes left over from
    // another.
    void init();
    void cleanup();

    void frameIsReadOrDropped_data();
    void frameIsReadOrDropped();
    void silentPeerIsDroppedAfterPatience();
    void longMessageIsCutBeforeCharacterCrossingLimit_data();
    void longMessageIsCutBeforeCharacterCrossingLimit();
    void laterStartGivesUpAtDeadline();

private:
    // Once passed to an InstanceConnection this descriptor is no longer the test's to close, which
    // is why cleanup leaves it alone.
    int ours = -1;
    int theirs = -1;
};

void TestInstanceConnection::init()
{
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ours = pair[0];
    theirs = pair[1];
    // Changes this end alone: the flag belongs to one end of the pair, and AnswerAfterClose relies
    // on the other end still blocking.
    QCOMPARE(::fcntl(ours, F_SETFL, ::fcntl(ours, F_GETFL) | O_NONBLOCK), 0);
}

void TestInstanceConnection::cleanup()
{
    // A test that closes this end itself sets it to -1, so the same number, perhaps reused by
    // then, is not closed again.
    if (theirs >= 0)
        ::close(theirs);
    theirs = -1;
}

void TestInstanceConnection::frameIsReadOrDropped_data()
{
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<bool>("closeAfterWriting");
    QTest::addColumn<QStringList>("received");

    const QByteArray hello = InstanceConnection::Frame(QStringLiteral("wake up! \u00e4\u20ac"));
    QTest::newRow("whole frame") << QByteArrayList{hello} << false
                                 << QStringList{QStringLiteral("wake up! \u00e4\u20ac")};
    QTest::newRow("empty message") << QByteArrayList{Header(0)} << false << QStringList{QString()};
    QTest::newRow("frame in pieces, header split") << QByteArrayList{hello.left(2), hello.mid(2, 3), hello.mid(5)}
                                                   << false << QStringList{QStringLiteral("wake up! \u00e4\u20ac")};
    QTest::newRow("bytes after the frame are no one's")
        << QByteArrayList{hello + InstanceConnection::Frame(QStringLiteral("again"))} << false
        << QStringList{QStringLiteral("wake up! \u00e4\u20ac")};
    QTest::newRow("largest message") << QByteArrayList{Header(InstanceConnection::MaximumMessageBytes)
                                                       + QByteArray(InstanceConnection::MaximumMessageBytes, 'x')}
                                     << false << QStringList{QString(InstanceConnection::MaximumMessageBytes, 'x')};
    QTest::newRow("length over the limit")
        << QByteArrayList{Header(InstanceConnection::MaximumMessageBytes + 1) + QByteArray(64, 'x')} << false
        << QStringList{};
    QTest::newRow("invalid UTF-8") << QByteArrayList{Header(3)
                                                     + QByteArray("a\xff"
                                                                  "b")}
                                   << false << QStringList{};
    QTest::newRow("character cut at the end")
        << QByteArrayList{Header(2) + QByteArray("a\xc3")} << false << QStringList{};
    QTest::newRow("peer gone before the frame ends") << QByteArrayList{hello.left(7)} << true << QStringList{};
    QTest::newRow("peer gone inside the header") << QByteArrayList{hello.left(3)} << true << QStringList{};
}

void TestInstanceConnection::frameIsReadOrDropped()
{
    QFETCH(QByteArrayList, writes);
    QFETCH(bool, closeAfterWriting);
    QFETCH(QStringList, received);

    QObject owner;
    QPointer<InstanceConnection> connection = new InstanceConnection(ours, &owner);
    QSignalSpy spy(connection.data(), &InstanceConnection::received);
    for (const QByteArray& piece : writes) {
        QVERIFY(InstanceSocket::SendAll(theirs, piece, QDeadlineTimer(5000)));
        QTest::qWait(20);
    }
    if (closeAfterWriting)
        QCOMPARE(::shutdown(theirs, SHUT_WR), 0);

    // Every connection ends by itself once its frame is read or refused.
    QTRY_VERIFY_WITH_TIMEOUT(connection.isNull(), 2000);
    QStringList messages;
    for (const QList<QVariant>& arguments : spy)
        messages << arguments.at(0).toString();
    QCOMPARE(messages, received);
    const QByteArray acknowledged =
        received.isEmpty() ? QByteArray() : QByteArray(1, InstanceConnection::Acknowledgement);
    QCOMPARE(AnswerAfterClose(theirs), acknowledged);
}

void TestInstanceConnection::silentPeerIsDroppedAfterPatience()
{
    QObject owner;
    QPointer<InstanceConnection> connection = new InstanceConnection(ours, &owner);
    QElapsedTimer clock;
    clock.start();
    // Three of ten announced bytes arrive and then nothing, so the frame stays unfinished while
    // the peer remains connected.
    QVERIFY(InstanceSocket::SendAll(theirs, Header(10) + "abc", QDeadlineTimer(5000)));
    QTRY_VERIFY_WITH_TIMEOUT(connection.isNull(), InstanceConnection::PatienceMilliseconds + 2000);
    // A coarse timer may fire up to a twentieth early.
    QVERIFY2(clock.elapsed() >= InstanceConnection::PatienceMilliseconds * 19 / 20 - 10,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(AnswerAfterClose(theirs), QByteArray());
}

void TestInstanceConnection::longMessageIsCutBeforeCharacterCrossingLimit_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kept");

    // The expected lengths follow the constant, with division rounding down to whole characters:
    // if the limit were 64, 64 / 3 = 21 characters would fill 63 bytes and leave one unused.
    const int limit = int(InstanceConnection::MaximumMessageBytes);
    QTest::newRow("ASCII") << QString(limit + 10, 'x') << QString(limit, 'x');
    // Two bytes a character: the last one whole ends exactly at the limit.
    QTest::newRow("two-byte characters") << QString(limit, QChar(0xe4)) << QString(limit / 2, QChar(0xe4));
    // Three bytes a character: the one crossing the limit goes whole.
    QTest::newRow("three-byte characters") << QString(limit, QChar(0x20ac)) << QString(limit / 3, QChar(0x20ac));
    QTest::newRow("short message") << QStringLiteral("a b") << QStringLiteral("a b");
}

void TestInstanceConnection::longMessageIsCutBeforeCharacterCrossingLimit()
{
    QFETCH(QString, message);
    QFETCH(QString, kept);

    QObject owner;
    QPointer<InstanceConnection> connection = new InstanceConnection(ours, &owner);
    QSignalSpy spy(connection.data(), &InstanceConnection::received);
    // Sends the result of Frame through a real connection, so the cut text and the length in its
    // header must agree for the message to arrive.
    QVERIFY(InstanceSocket::SendAll(theirs, InstanceConnection::Frame(message), QDeadlineTimer(5000)));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 2000);
    QCOMPARE(spy.at(0).at(0).toString(), kept);
    // Waits for a single byte with a deadline, so unlike AnswerAfterClose it does not depend on
    // the connection closing.
    QCOMPARE(InstanceSocket::ReceiveByte(theirs, QDeadlineTimer(2000)), InstanceConnection::Acknowledgement);
}

void TestInstanceConnection::laterStartGivesUpAtDeadline()
{
    // No connection reads our end: a later start facing a frozen copy.
    ::close(theirs);
    // Reset before the next check, because a failing QCOMPARE returns at once and cleanup would
    // then close a stale number.
    theirs = -1;
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    ::close(ours);
    // No InstanceConnection took this end over, so the test closes it here itself.
    ours = -1;
    const int laterStart = pair[0];
    theirs = pair[1];

    QElapsedTimer clock;
    clock.start();
    // The peer is open but silent, so the empty result has to come from the deadline; the check
    // after it allows 10 ms less than the 300.
    QCOMPARE(InstanceSocket::ReceiveByte(laterStart, QDeadlineTimer(300)), std::nullopt);
    QVERIFY(clock.elapsed() >= 290);
    // A frame larger than any socket buffer cannot all go to a reader that never reads.
    clock.restart();
    QVERIFY(!InstanceSocket::SendAll(laterStart, QByteArray(16 * 1024 * 1024, 'x'), QDeadlineTimer(300)));
    QVERIFY(clock.elapsed() >= 290);
    // The upper bound catches a send that starts its wait afresh whenever some bytes get through.
    QVERIFY(clock.elapsed() < 3000);
    // A peer gone away is a failure, not a SIGPIPE.
    ::close(theirs);
    theirs = -1;
    QVERIFY(!InstanceSocket::SendAll(laterStart, QByteArray("x"), QDeadlineTimer(300)));
    // A closed peer gives the same empty result as a passed deadline, so a caller cannot tell the
    // two apart by it.
    QCOMPARE(InstanceSocket::ReceiveByte(laterStart, QDeadlineTimer(300)), std::nullopt);
    ::close(laterStart);
}

// Runs the tests under a QCoreApplication, which supplies the event loop they wait in without
// needing a display.
QTEST_GUILESS_MAIN(TestInstanceConnection)
#include "tst_instanceconnection.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"

#include "ProcessProbe.h"
#include "ProgramSandbox.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

namespace {

// Asks the X display about windows by running xwininfo, xprop and xdotool through ToolOutput and
// picking ids and numbers out of their text. A window search goes from a tree listing through a
// filter on process id and map state to a list of ids, which AwaitWindow and StaysUnmapped poll.
// MapWatch works differently: it keeps one xev running and gathers its output in a buffer. Its
// Start must succeed first, and Sync must come before SawMap, which looks only at what has already
// been gathered.
constexpr int ToolLimitMilliseconds = 10000;
constexpr char ProbePrefix[] = "_KESTROVA_TEST_PROBE_";

}

QByteArray ToolOutput(const QString& tool, const QStringList& arguments, bool* succeeded)
{
    QProcess process;
    process.start(tool, arguments);
    const bool finished = process.waitForFinished(ToolLimitMilliseconds);
    if (succeeded)
        *succeeded = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Whatever was printed is returned even after a timeout or a failure, so a caller that passes
    // no succeeded sees a failed run as text in which its pattern finds nothing.
    return process.readAllStandardOutput();
}

bool DisplayReachable()
{
    bool succeeded = false;
    // With DISPLAY unset or empty no tool runs and the answer stays false.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        ToolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-root")}, &succeeded);
    return succeeded;
}

QStringList MappedWindows(qint64 processId, const QStringList& listing)
{
    // MultilineOption lets ^ match at each line of the tree, so a line such as 0x1c00007
    // "Kestrova": yields 0x1c00007 whatever its indentation.
    static const QRegularExpression titled(QStringLiteral("^\\s*(0x[0-9a-f]+) \"Kestrova\":"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression owner(QStringLiteral("_NET_WM_PID\\(CARDINAL\\) = (\\d+)"));
    const QString tree = QString::fromLocal8Bit(ToolOutput(QStringLiteral("xwininfo"), listing));
    QStringList windows;
    for (const QRegularExpressionMatch& window : titled.globalMatch(tree)) {
        const QString id = window.captured(1);
        const QByteArray properties =
            ToolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_PID")});
        const QRegularExpressionMatch pid = owner.match(QString::fromLocal8Bit(properties));
        // A window without a recorded process id cannot be told apart from another copy's, so it
        // is left out.
        if (!pid.hasMatch() || pid.captured(1).toLongLong() != processId)
            continue;
        // The tree lists unmapped windows as well. IsViewable also requires every ancestor to be
        // mapped, so a mapped window inside a hidden parent does not count.
        if (ToolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains("Map State: IsViewable"))
            windows << id;
    }
    return windows;
}

bool HasMappedWindow(qint64 processId)
{
    return MappedWindow(processId) != 0;
}

QStringList OnScreenWindows(qint64 processId)
{
    QStringList windows = MappedWindows(processId, {QStringLiteral("-root"), QStringLiteral("-tree")});
    // The root's tree reaches into the panel too, so embedded icons are in this list and are taken
    // out again by a second search below the panel. An empty list needs no second search.
    if (!windows.isEmpty()) {
        for (const QString& icon :
             MappedWindows(processId, {QStringLiteral("-name"), TrayPanelName, QStringLiteral("-tree")}))
            windows.removeAll(icon);
    }
    return windows;
}

quint64 MappedWindow(qint64 processId)
{
    const QStringList windows = OnScreenWindows(processId);
    // Base 16 accepts the 0x prefix: 0x1c00007 becomes 29360135.
    return windows.isEmpty() ? 0 : windows.first().toULongLong(nullptr, 16);
}

quint64 WindowNamed(const QString& title)
{
    static const QRegularExpression id(QStringLiteral("Window id: (0x[0-9a-f]+)"));
    const QRegularExpressionMatch match =
        id.match(QString::fromLocal8Bit(ToolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title})));
    return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
}

QList<int> FrameExtents(quint64 window)
{
    const QString answer = QString::fromLocal8Bit(
        ToolOutput(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_FRAME_EXTENTS")}));
    const qsizetype equals = answer.indexOf(QLatin1Char('='));
    QList<int> widths;
    // For a property that is not set xprop prints a message without an equals sign, which gives
    // the empty list.
    if (equals < 0)
        return widths;
    // An answer ending in "= 1, 1, 24, 1" becomes 1, 1, 24, 1; trimming removes the spaces and the
    // final newline.
    for (const QString& width : answer.mid(equals + 1).split(QLatin1Char(',')))
        widths << width.trimmed().toInt();
    return widths;
}

QList<quint64> StackingOrder()
{
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    const QString answer = QString::fromLocal8Bit(
        ToolOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
    QList<quint64> windows;
    for (const QRegularExpressionMatch& match : id.globalMatch(answer))
        windows << match.captured().toULongLong(nullptr, 16);
    return windows;
}

namespace {

// Where xwininfo, given these arguments, says the window is.
QRect WindowBox(const QStringList& arguments)
{
    // The [\s\S]* part skips the lines between the position and the size, which a plain dot would
    // not cross.
    static const QRegularExpression box(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)\\s+"
                                                       "Absolute upper-left Y:\\s+(-?\\d+)[\\s\\S]*"
                                                       "Width:\\s+(\\d+)\\s+Height:\\s+(\\d+)"));
    const QRegularExpressionMatch match =
        box.match(QString::fromLocal8Bit(ToolOutput(QStringLiteral("xwininfo"), arguments)));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt()};
}

// Takes the first hexadecimal number in the answer. A property that holds 0x0 and one that is not
// set both give 0.
quint64 WindowProperty(const QStringList& arguments)
{
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    const QRegularExpressionMatch match =
        id.match(QString::fromLocal8Bit(ToolOutput(QStringLiteral("xprop"), arguments)));
    return match.hasMatch() ? match.captured().toULongLong(nullptr, 16) : 0;
}

}

QRect FrameGeometry(quint64 window)
{
    const QRect client = WindowBox({QStringLiteral("-id"), QString::number(window)});
    const QList<int> extents = FrameExtents(window);
    // The extents come as left, right, top, bottom, while adjusted takes left, top, right, bottom.
    // A client at 100,100 of 800x600 with extents 1, 1, 24, 1 gives a frame at 99,76 of 802x625.
    return extents.size() == 4 && client.isValid() ? client.adjusted(-extents[0], -extents[2], extents[1], extents[3])
                                                   : client;
}

QPoint FramePosition(quint64 window)
{
    return FrameGeometry(window).topLeft();
}

QRect ScreenGeometry()
{
    return WindowBox({QStringLiteral("-root")});
}

quint64 ActiveWindow()
{
    return WindowProperty({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
}

// The tool prints a decimal id, so no base is given here; output that is no number gives 0.
quint64 InputFocus()
{
    // xdotool names the client window that holds the focus, not a child of it.
    return ToolOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong();
}

QString AwaitWindow(QProcess* copy)
{
    const qint64 processId = copy->processId();
    const QDeadlineTimer deadline(StartLimitMilliseconds);
    while (!HasMappedWindow(processId)) {
        if (copy->state() == QProcess::NotRunning)
            return EndOf(copy);
        if (deadline.hasExpired())
            return QStringLiteral("no window");
        // This is the pause between two looks, and it also lets QProcess notice the copy's end
        // without an event loop, which the state check above relies on.
        copy->waitForFinished(50);
    }
    return WindowMapped;
}

bool StaysUnmapped(qint64 processId, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (HasMappedWindow(processId))
            return false;
        QThread::msleep(50);
    }
    // One last look catches a window mapped after the loop's final one. A process id of 0, which
    // QProcess gives when nothing runs, fails the test.
    return processId > 0 && !HasMappedWindow(processId) && !HasEnded(processId);
}

MapWatch::~MapWatch()
{
    monitor.kill();
    monitor.waitForFinished(ToolLimitMilliseconds);
}

bool MapWatch::Start()
{
    // Substructure events of the root report every top-level window's map;
    // property events let the probes below show how far the record goes.
    monitor.start(QStringLiteral("xev"),
                  {QStringLiteral("-root"), QStringLiteral("-event"), QStringLiteral("substructure"),
                   QStringLiteral("-event"), QStringLiteral("property")});
    if (!monitor.waitForStarted(ToolLimitMilliseconds))
        return false;
    // xev listens only some time after it started; probes are sent until
    // one comes back, which on a busy machine may be an earlier one.
    const QDeadlineTimer deadline(ToolLimitMilliseconds);
    while (!deadline.hasExpired()) {
        if (Probe(200) || events.contains(QByteArray("(") + ProbePrefix))
            return true;
    }
    return false;
}

bool MapWatch::Sync()
{
    return Probe(ToolLimitMilliseconds);
}

bool MapWatch::SawMap() const
{
    // The record is never cleared, so one map makes this true for the rest of the watch's life.
    return events.contains("MapNotify event");
}

bool MapWatch::Probe(int milliseconds)
{
    // The server reports events in order, so once the monitor has printed
    // this property change it has printed every map made before it.
    const QString atom = QLatin1String(ProbePrefix) + QString::number(++probes);
    // The new atom has no format known to xprop, so -f declares it as an 8-bit string.
    ToolOutput(QStringLiteral("xprop"),
               {QStringLiteral("-root"), QStringLiteral("-f"), atom, QStringLiteral("8s"), QStringLiteral("-set"), atom,
                QStringLiteral("1")});
    // The closing bracket keeps probe 1 from being found in the text of probe 12.
    const QByteArray seen = '(' + atom.toLatin1() + ')';
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        // Output may arrive in pieces, so it is appended and the whole buffer searched; a name
        // split between two reads is still found.
        events += monitor.readAllStandardOutput();
        if (events.contains(seen))
            return true;
        if (!monitor.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
}

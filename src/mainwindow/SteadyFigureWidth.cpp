// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/SteadyFigureWidth.h"

#include "stats/FormatSizeString.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLocale>

#include <algorithm>

namespace {

// Below each unit's next one the count has its most digits; past a
// thousand terabytes the figure may widen the window, as no machine has.
constexpr qint64 LongestCounts[] = {
    (qint64(1) << 10) - 1, (qint64(1) << 20) - 1, (qint64(1) << 30) - 1, (qint64(1) << 40) - 1, (qint64(1) << 50) - 1,
};

// As the label measures its text.
QSize TextSize(const QFontMetrics& metrics, const QString& text)
{
    return metrics.boundingRect(QRect(0, 0, 4096, 4096), Qt::AlignLeft, text).size();
}

}

SteadyFigureWidth::SteadyFigureWidth(QLabel* watched)
    : QObject(watched)
    , label(watched)
{
    label->installEventFilter(this);
    if (label->testAttribute(Qt::WA_WState_Polished))
        Apply();
}

QSize SteadyFigureWidth::WidestFigure(const QFont& font)
{
    // Every figure of a window shares one font, and start-up applies the
    // style sheet twice: each width is worked out once.
    static QHash<QString, QSize> sizes;
    const QLocale locale;
    const QString key = font.key() + QLatin1Char('|') + locale.name() + QLatin1Char('|') + FormatSizeString(0);
    if (const auto known = sizes.constFind(key); known != sizes.constEnd())
        return *known;

    // Digits of a proportional font differ in width: every digit of the
    // longest texts is taken as the widest of them. A line of text is as
    // wide as its characters' advances.
    const QFontMetrics metrics(font);
    QString widestDigit;
    int widestAdvance = -1;
    for (int digit = 0; digit <= 9; ++digit) {
        const QString shown = locale.toString(digit);
        if (const int advance = metrics.horizontalAdvance(shown); advance > widestAdvance) {
            widestDigit = shown;
            widestAdvance = advance;
        }
    }

    QSize widest;
    for (const qint64 count : LongestCounts) {
        const QString longest = FormatSizeString(count);
        QString widened;
        for (const QChar c : longest)
            widened += c.isDigit() ? widestDigit : QString(c);
        widest = widest.expandedTo(TextSize(metrics, widened)).expandedTo(TextSize(metrics, longest));
    }
    sizes.insert(key, widest);
    return widest;
}

bool SteadyFigureWidth::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish: {
        // The font the label is shown in is only known once its style has
        // polished it, just before its window is first laid out; measuring
        // any earlier would load a font nobody sees. The label is polished
        // here, first, and the event goes no further.
        const bool handled = static_cast<QObject*>(label)->event(event);
        Apply();
        return handled;
    }
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LanguageChange:
    case QEvent::LocaleChange:
        if (label->testAttribute(Qt::WA_WState_Polished))
            Apply();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SteadyFigureWidth::Apply()
{
    // A label of fixed size asks for no new layout when its text changes.
    // The label itself may not have taken in a new font yet: its own size
    // hint is no guide here.
    const QMargins margins = label->contentsMargins();
    const QSize text = WidestFigure(label->font());
    label->setFixedSize(text.width() + margins.left() + margins.right() + 2 * label->margin(),
                        text.height() + margins.top() + margins.bottom() + 2 * label->margin());
}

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

int TextWidth(const QFontMetrics& metrics, const QString& text)
{
    return metrics.boundingRect(QRect(0, 0, 4096, 4096), Qt::AlignLeft, text).width();
}

}

SteadyFigureWidth::SteadyFigureWidth(QLabel* watched)
    : QObject(watched)
    , label(watched)
{
    label->installEventFilter(this);
    Apply();
}

int SteadyFigureWidth::WidestFigure(const QFont& font)
{
    // Every figure of a window shares one font, and start-up applies the
    // style sheet twice: each width is worked out once.
    static QHash<QString, int> widths;
    const QLocale locale;
    const QString key = font.key() + QLatin1Char('|') + locale.name() + QLatin1Char('|') + FormatSizeString(0);
    if (const auto known = widths.constFind(key); known != widths.constEnd())
        return *known;

    // Digits of a proportional font differ in width: every digit of the
    // longest texts is taken as the widest of them.
    const QFontMetrics metrics(font);
    QString widestDigit;
    for (int digit = 0; digit <= 9; ++digit) {
        const QString shown = locale.toString(digit);
        if (widestDigit.isEmpty() || TextWidth(metrics, shown) > TextWidth(metrics, widestDigit))
            widestDigit = shown;
    }

    int widest = 0;
    for (const qint64 count : LongestCounts) {
        const QString longest = FormatSizeString(count);
        QString widened;
        for (const QChar c : longest)
            widened += c.isDigit() ? widestDigit : QString(c);
        widest = std::max({widest, TextWidth(metrics, widened), TextWidth(metrics, longest)});
    }
    widths.insert(key, widest);
    return widest;
}

bool SteadyFigureWidth::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LanguageChange:
    case QEvent::LocaleChange:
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
    const QMargins margins = label->contentsMargins();
    label->setFixedSize(WidestFigure(label->font()) + margins.left() + margins.right() + 2 * label->margin(),
                        label->sizeHint().height());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTranslator>

// The program's catalogue and locale of one language, from the bundle's
// Resources, for as long as it lives; American English, the program's own,
// again after.
class InLanguage
{
public:
    explicit InLanguage(const QString& language);
    ~InLanguage();
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;

    // The catalogue was found, or none is needed.
    bool loaded = false;

private:
    QTranslator translator;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "InLanguage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

// Installs one language's translator and default locale, and undoes both on destruction; a nested
// object would leave the outer one with the en_US locale.
InLanguage::InLanguage(const QString& language)
{
    const QString resources =
        QFileInfo(QStringLiteral(KESTROVA_BUNDLE_EXECUTABLE)).path() + QStringLiteral("/../Resources");
    // For en_US the load is skipped and the translator stays empty.
    loaded = language == QLatin1String("en_US") || translator.load(QStringLiteral("my_") + language, resources);
    QCoreApplication::installTranslator(&translator);
    QLocale::setDefault(QLocale(language));
}

InLanguage::~InLanguage()
{
    QCoreApplication::removeTranslator(&translator);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}
